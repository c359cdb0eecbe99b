#pragma once

#include "core/undo/UndoEntry.h"

#include <array>
#include <cstdint>
#include <functional>

// A ring of 256 undo steps with a cursor. Steps from start up to the cursor
// can be undone, steps from the cursor up to top can be redone. Because
// cursor == start means "nothing to undo", at most 255 steps can be undone.
//
// When a step is undone or redone, the controller stores the reverse step in
// the same entry, so one entry serves for undo and, once the cursor has passed
// it, for redo.
//
// No lock of its own: the controller calls it under its lock.
class UndoHistory
{
public:
    static constexpr int capacity = 256;

    // Millisecond counter used to stamp steps. The default is JUCE's
    // monotonic millisecond counter; tests inject their own.
    using Clock = std::function<uint32_t()>;

    explicit UndoHistory (int parameterCount);

    void setClock (Clock newClock);
    uint32_t now() const;

    int getParameterCount() const noexcept { return parameterCount; }

    // Discards the redo steps and appends the step; a full ring loses its oldest step.
    void pushStep (const UndoEntry& step);

    void pushParameterChange (int parameterIndex, float normalisedValue);
    void pushPresetSwitch (int slotIndex);
    void pushPresetValues (const juce::String& name, const std::vector<double>& values,
                           const UndoEntry::AttributeMap& extraAttributes);
    void pushABSwitch (bool stateB);
    // The values and attributes of the overwritten state are kept only when
    // A and B are not linked.
    void pushCopyAToB (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked);
    void pushCopyBToA (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked);
    void pushRename (const juce::String& name);

    // Takes back the step just recorded (nothing when the history is empty).
    void popNewestStep();

    // Merges a parameter into the newest undoable step and refreshes its time:
    // a change of another parameter becomes a several-parameters step, in which
    // the value recorded first for a parameter wins. False when there is no
    // undoable step.
    bool mergeIntoNewestStep (int parameterIndex, float normalisedValue);

    // Refreshes the time of the newest undoable step; false when there is none.
    bool touchNewestStep();

    // The newest undoable step, or nullptr.
    const UndoEntry* getNewestStep() const;

    bool canUndo() const noexcept { return cursor != start; }
    bool canRedo() const noexcept { return top != cursor; }
    int getUndoCount() const noexcept { return wrap (cursor - start); }
    int getRedoCount() const noexcept { return wrap (top - cursor); }

    bool getUndoStep (UndoEntry& out) const;
    bool getRedoStep (UndoEntry& out) const;

    // Moves the cursor back and stores the step there (after an undo), or stores
    // the step at the cursor and moves it forward (after a redo). False when
    // there is no step to pass.
    bool retreatAndStore (const UndoEntry& step);
    bool storeAndAdvance (const UndoEntry& step);

    // Removes the steps that belong to a preset that is being deleted (and is
    // current), drops the switches that would lead back to it and compacts the
    // ring. Returns the slot that was current before the deleted one, or 0.
    int removeStepsOfPreset (int slotIndex);

private:
    static int wrap (int index) noexcept { return ((index % capacity) + capacity) % capacity; }
    void push (UndoStep::Any step);
    UndoEntry& newestStep() { return entries[(size_t) wrap (cursor - 1)]; }

    std::array<UndoEntry, capacity> entries;
    int parameterCount;
    int start = 0;
    int cursor = 0;
    int top = 0;
    Clock clock;
};
