#pragma once

#include "core/controller/ABStates.h"
#include "core/controller/HostParameterOrder.h"
#include "core/controller/LockedPart.h"
#include "core/controller/PresetStore.h"
#include "core/params/ValueSmoother.h"
#include "core/presets/ParamManager.h"
#include "core/presets/PresetName.h"
#include "core/presets/PresetSaveResult.h"
#include "core/settings/SettingsAccess.h"
#include "core/undo/UndoOperations.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Kinds of change carried by the pending parameter changes, OR-ed into the
// controller's change bits by its operations and cleared by the processor's
// next complete flush.
namespace ControllerChangeBits
{
constexpr uint32_t presetSelected = 0x2;
constexpr uint32_t resetToDefaults = 0x8;
constexpr uint32_t parameterEdit = 0x10;
constexpr uint32_t presetReverted = 0x20;
constexpr uint32_t abSwitched = 0x40;
constexpr uint32_t undone = 0x200;
constexpr uint32_t redone = 0x400;
constexpr uint32_t constructed = 0x800;
constexpr uint32_t setWithoutUndo = 0x1000;
}

// The lock-holding front of the parameter model inside the processor: it owns
// the ParamManager (parameters, preset slots, A/B states) and one value
// smoother per parameter, and offers every operation that the editor, the host
// adapters and the product make on parameters, presets and A/B states. The
// undo work (UndoOperations), the preset-file work (PresetStore) and the A/B
// work (ABStates) live in classes of their own; the controller holds the lock,
// keeps the status flags and raises the change bits. Every operation that
// changes the model holds the controller lock (a recursive critical section)
// for its whole duration; operations that touch the user preset file take the
// process-wide preset-file lock after it.
//
// Everything runs on the message thread except the change-bit word, which the
// audio thread's flush may clear, and the parameter list, which takes no lock.
class ParamController
{
public:
    // Takes the manager, which must already hold its parameters and factory
    // presets (not null). Loads the user presets and the stored Default from
    // the product config file.
    ParamController (std::unique_ptr<ParamManager> manager, const juce::String& fileName);
    ~ParamController();

    const juce::String& getFileName() const noexcept { return fileName; }

    //==========================================================================
    // Parameters

    // The parameter list, without the controller lock (the audio thread's
    // flush reads it too): each parameter by index (the placeholder for a bad
    // one), its value, change flags, default and text conversion. Any thread.
    ParamList& getParameters() noexcept { return *manager; }
    const ParamList& getParameters() const noexcept { return *manager; }

    // An edit from the editor: records (or merges into) an undo step, sets the
    // normalised value with force and all change bits.
    void setParameterWithUndo (int index, float normalisedValue);

    // A drag gesture: one undo step with the value at the start, removed again
    // when the drag ends where it began.
    void beginParameterEdit (int index);
    void endParameterEdit (int index);

    // Sets several parameters as one edit (a pasted state): one undo step
    // that gives back every value, kept only when a value actually changed.
    // True when something changed.
    bool applyValuesAsOneStep (const std::vector<std::pair<int, float>>& normalisedValues);

    // Sets a parameter without an undo step, without force and without the
    // signal-path bit (a caller that needs the signal path to follow raises it
    // itself), as a state migration does. Nothing when the value is unchanged
    // or the index is outside the list.
    void setParameterWithoutUndo (int index, float normalisedValue);

    //==========================================================================
    // Presets and A/B states

    // The manager with the preset slots, the A/B states and the flags the
    // editor polls, under the controller lock for as long as the handle
    // lives: for questions the operations below do not answer (the current
    // slot, which slots are used, A/B state) and for reading several answers
    // as one state. Changing the slots through it is the host state restore's
    // business alone, which then calls refreshStatusFlags. Message thread.
    LockedPart<ParamManager> lockManager() { return { *manager, lock }; }
    LockedPart<const ParamManager> lockManager() const { return { *manager, lock }; }

    void setCurrentPreset (int slotIndex);
    // setCurrentPreset for a factory slot or a used user slot, and true;
    // nothing otherwise, and false.
    bool selectPresetIfAvailable (int slotIndex);
    bool selectPreviousPreset();
    bool selectNextPreset();

    void switchToA();
    void switchToB();
    void copyAToB();
    void copyBToA();

    bool renamePreset (int slotIndex, const juce::String& name);
    bool renameCurrentPreset (const juce::String& name);

    // Back to the preset's stored form (user slots and a stored Default are read
    // back from the file), with an undo step.
    void revertCurrentPreset();
    // Drops the stored Default and returns slot 0 to the factory Default. Fails
    // (fileUnusable) when the file could not be updated.
    PresetSaveResult revertDefaultPreset();

    // The file operations test false when nothing could be written and say
    // why: PresetSaveError::allUserSlotsInUse, or fileUnusable (data folder
    // cannot be created, file unparsable, write failed); nothing in memory is
    // then marked as stored.
    PresetSaveResult saveAsDefaultPreset();
    // Stores the current values as a new user preset. When the slot has been
    // taken in the file meanwhile (by another instance), the first free slot is
    // used instead, found and written under one hold of the preset-file lock.
    PresetSaveResult saveAsUserPreset (int userSlotIndex, const juce::String& name);
    // Finds a free slot and stores there.
    PresetSaveResult saveAsNewUserPreset (const juce::String& name);
    PresetSaveResult saveCurrentPreset();
    // Marks the current user preset deleted in the file and selects the one
    // before it; the slot of the deleted preset, or why the file was not changed.
    PresetSaveResult deleteCurrentUserPreset();

    // Restoring the host state: factory slots return to the factory presets,
    // the Default to the stored Default when there is one, user slots to the
    // presets stored in the file (by any instance); slot 0 is current and A
    // and B are linked. The undo history is kept.
    void resetToDefaults();

    bool presetNameExists (const juce::String& name) const;
    // Why a user preset cannot be stored under name as typed (trimmed, as it
    // would be stored): its form (PresetName::checkForm) or a preset of that
    // name, ignoring case. Nothing when it can.
    std::optional<PresetName::Problem> checkNewPresetName (const juce::String& name) const;
    juce::String getPresetName (int slotIndex) const;  // "N/A" for an empty name
    juce::String getCurrentPresetName() const;

    void writeStateXml (juce::XmlElement& element) const;

    // Preset-file lock only. -1 when no user preset can be saved: every user
    // slot is in use, or the file cannot be read (whyNoUserPresetCanBeSaved
    // tells which, for the notice to show).
    int findFreeUserSlot() const;
    std::optional<PresetSaveError> whyNoUserPresetCanBeSaved() const;
    int getUserSlotCount() const;

    //==========================================================================
    // Undo and redo

    // Apply the step before / at the cursor; false when there is none.
    bool undo();
    bool redo();
    // The history changed since the last call (the editor then refreshes its tooltips).
    bool takeUndoChanged();
    // What undo / redo would do, empty when there is nothing to undo / redo.
    juce::String getUndoText() const;
    juce::String getRedoText() const;

    // The history under the controller lock for as long as the handle lives:
    // whether there is a step to undo or redo, how many, and the clock that
    // stamps the steps (tests inject their own). Message thread.
    LockedPart<UndoHistory> lockUndoHistory() { return { undoSteps.getHistory(), lock }; }
    LockedPart<const UndoHistory> lockUndoHistory() const { return { undoSteps.getHistory(), lock }; }

    //==========================================================================
    // Status for the editor

    // The current values equal the inactive A/B state / differ from the stored
    // form of the current preset. Lock-free and true to the live values at every
    // call, whoever set them (host automation included): each compares the
    // parameters with reference values the controller takes under its lock
    // whenever a preset, the A/B states or a name change. An edit through the
    // controller marks the preset modified and A/B out of sync even when it
    // changes no value; the next recomputation (preset, A/B, undo, save) drops
    // that mark. Any thread.
    bool isABInSync() const noexcept;
    bool isPresetModified() const noexcept;

    // Takes the reference values again after slots, states or names were
    // changed on the manager directly, under the controller lock (the
    // processor's state restore).
    void refreshStatusFlags() { const juce::ScopedLock sl (lock); recomputeFlags(); }

    uint32_t getChangeBits() const noexcept { return changeBits.load(); }
    void clearChangeBits() noexcept { changeBits.store (0); }

    //==========================================================================
    // Sample rate and smoothers

    // Retimes the smoothers for a new rate and raises the change bits of the
    // rate-dependent parameters; nothing when the rate is the one last seen.
    void setSampleRate (double rate);
    void resetSmoothers();
    // The smoother of a parameter (the last one for a bad index).
    ValueSmoother& getSmoother (int index);

    //==========================================================================
    // Snap values kept in the settings section "snap"

    void setSnapValues (int index, const juce::String& defaultSpec);
    void storeSnapValuesInSettings();

    //==========================================================================
    // Settings of the product config file

    bool getSetting (const juce::String& section, const juce::String& key, juce::String& out);
    bool getSettingWithFallback (const juce::String& section, const juce::String& key,
                                 const juce::String& fallbackKey, juce::String& out);
    bool setSetting (const juce::String& section, const juce::String& key, const juce::String& value);
    void reloadSettingsIfChanged();
    // True once for each new settings generation.
    bool settingsChanged();

    //==========================================================================
    // Host order and host ranges (filled by the processor's constructor)

    HostParameterOrder& getHostOrder() noexcept { return hostOrder; }
    const HostParameterOrder& getHostOrder() const noexcept { return hostOrder; }

private:
    bool isValidIndex (int index) const;
    // Takes the reference values and drops the edit marks.
    void recomputeFlags();
    void takeStatusReference();
    void markEdited() noexcept;
    bool selectWithSwitchStep (bool (ParamManager::*select)());
    void switchActiveState (bool toB);
    void copyActiveStateOver (bool toB);
    bool stepThroughHistory (bool forward);

    std::unique_ptr<ParamManager> manager;
    juce::CriticalSection lock;
    juce::String fileName;
    SettingsAccess settings;
    UndoOperations undoSteps;
    PresetStore presets;
    ABStates abStates;

    // What the two status flags compare the live values with; written under
    // the lock on the message thread, read lock-free.
    struct StatusReference
    {
        explicit StatusReference (size_t count) : storedValues (count), inactiveValues (count) {}

        std::vector<std::atomic<double>> storedValues;   // stored form of the current preset
        std::vector<std::atomic<double>> inactiveValues; // the inactive A/B state
        std::atomic<bool> storedDiffersBesideValues { false };   // name or extra attributes
        std::atomic<bool> inactiveDiffersBesideValues { false }; // extra attributes
        std::atomic<bool> markedModified { false };   // by an edit, until the next recomputation
        std::atomic<bool> markedOutOfSync { true };   // likewise; out of sync until the first one
    };
    StatusReference status;
    double smootherSampleRate = 0.0;
    std::vector<ValueSmoother> smoothers;
    std::atomic<uint32_t> changeBits { ControllerChangeBits::constructed };

    HostParameterOrder hostOrder;

    JUCE_DECLARE_NON_COPYABLE (ParamController)
};
