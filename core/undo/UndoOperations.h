#pragma once

#include "core/undo/UndoHistory.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

class ParamManager;

// The parameter controller's undo work on its ParamManager: recording steps
// inside the controller's operations (with the merge rules of edits made
// outside a gesture), applying them for undo and redo together with the
// reverse step, and describing them for the editor's tooltips.
//
// Message thread, under the controller lock; no lock of its own. The changed
// flag may be taken from any thread.
class UndoOperations
{
public:
    explicit UndoOperations (ParamManager& managerToUse);

    UndoHistory& getHistory() noexcept { return history; }
    const UndoHistory& getHistory() const noexcept { return history; }

    //==========================================================================
    // Recording

    // An edit of parameter index to newValue outside a gesture: nothing while
    // a gesture of that parameter runs, for a parameter kept out of undo or
    // for an unchanged value; otherwise merged into the newest step when that
    // is a recent parameter step, its time refreshed when it covers the
    // parameter and is not much older, or else a new step.
    void recordEdit (int index, float newValue);

    // A gesture: one step with the value at the start, taken back at the end
    // when the parameter ends where it began (true then).
    void beginEdit (int index);
    bool endEdit (int index);

    void recordPresetSwitch();
    // The current values, slot name and extra attributes.
    void recordPresetValues();
    void recordPresetValues (const juce::String& name, const std::vector<double>& values,
                             const UndoEntry::AttributeMap& extraAttributes);
    void recordABSwitch();
    // What copying the active state over the other one is going to overwrite.
    void recordCopy (bool toB);

    // Runs change after recording the step that undoes it (a switch away from
    // the current slot, or its old name); the step is taken back when change
    // answers false. Answers what change answered.
    bool presetSwitchIf (const std::function<bool()>& change);
    bool renameIf (const std::function<bool()>& change);

    // Takes back the step just recorded.
    void dropNewestStep();

    // Removes the steps of the deleted current slot; the slot to return to.
    int removeStepsOfPreset (int slotIndex);

    //==========================================================================
    // Undo and redo: apply the step before or at the cursor, storing its
    // reverse in its place. False when there is no step.
    bool undo();
    bool redo();

    bool canUndo() const noexcept { return history.canUndo(); }
    bool canRedo() const noexcept { return history.canRedo(); }

    juce::String getUndoText() const;
    juce::String getRedoText() const;
    juce::String describe (const UndoEntry& entry) const;

    // Set by every change of the history; the editor takes it to refresh its tooltips.
    bool takeChanged() noexcept { return changed.exchange (false); }
    void markChanged() noexcept { changed = true; }

    // The plain values of every parameter.
    std::vector<double> currentPlainValues() const;

private:
    bool stepThroughHistory (bool forward);
    UndoEntry makeInverse (const UndoEntry& entry) const;
    void apply (const UndoEntry& entry);

    ParamManager& manager;
    UndoHistory history;
    std::vector<bool> editInProgress;
    std::atomic<bool> changed { false };
};
