#pragma once

#include "core/presets/PresetSaveResult.h"
#include "core/presets/UserPresetFile.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

class ParamManager;
class SharedFileLock;
class UndoOperations;

// The parameter controller's preset-file work: every operation that reads or
// writes the user preset file, each under the process-wide preset-file lock
// (taken after the controller lock, which the caller holds).
//
// The saving operations tell why nothing could be written: every user slot is
// taken, or the file cannot be read or written (data folder cannot be created,
// file unparsable, lock or write failed, or the file would hold more than its
// readers take), with the file's own words; nothing in memory is then marked
// as stored. Message thread.
class PresetStore
{
public:
    PresetStore (const juce::String& fileName, ParamManager& managerToUse, UndoOperations& undoToUse);

    // Loads the user presets and the stored Default into the manager.
    void loadStoredPresets();

    // Back to the current preset's stored form: user slots and a stored
    // Default are read back from the file, others take their stored copy.
    void revertCurrentPreset();

    // Drops the stored Default and returns slot 0 to the factory Default,
    // recording the Default as it was as an undo step.
    PresetSaveResult revertDefaultPreset();

    PresetSaveResult saveAsDefaultPreset();

    // Stores the current values as a user preset in userSlotIndex or, when
    // that is no free user slot (another instance took it meanwhile), in the
    // first free one.
    PresetSaveResult saveAsUserPreset (int userSlotIndex, const juce::String& name);
    // In the first free user slot.
    PresetSaveResult saveAsNewUserPreset (const juce::String& name);
    PresetSaveResult saveCurrentPreset();

    // Marks the current user slot deleted in the file.
    PresetSaveResult markCurrentPresetDeleted();

    // The preset-file lock, for a caller that chains several of the operations
    // above into one (they take it again, re-entrantly). Check isLocked.
    std::unique_ptr<SharedFileLock> lockFile() const;

    // Every slot back to its stored form, slot 0 current (the host state restore).
    void resetSlotsToStored();

    std::optional<int> findFreeUserSlot() const;
    // Nothing when a user slot is free, else why none can be saved into.
    std::optional<PresetSaveError> whyNoUserPresetCanBeSaved() const;
    bool isCurrentPresetModified() const;
    const PresetSlot& getModifiedReference() const { return presetFile.getModifiedReference (manager); }

    const UserPresetFile& getFile() const noexcept { return presetFile; }

private:
    PresetSaveResult saveIntoSlot (int slot, const juce::String& name);
    // A save into slot 0 or the current slot: where it went, else that the file failed.
    PresetSaveResult fileOutcome (const WriteResult& written, int slot) const;

    ParamManager& manager;
    UndoOperations& undo;
    UserPresetFile presetFile;
};
