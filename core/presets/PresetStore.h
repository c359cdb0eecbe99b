#pragma once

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
// The file operations answer false when nothing could be written (data folder
// cannot be created, file unparsable, lock or write failed); nothing in memory
// is then marked as stored. Message thread.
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
    bool revertDefaultPreset();

    bool saveAsDefaultPreset();

    // Stores the current values as a user preset in userSlotIndex or, when
    // another instance took that slot meanwhile, in the first free one; the
    // slot used, or nothing.
    std::optional<int> saveAsUserPreset (int userSlotIndex, const juce::String& name);
    // In the first free user slot.
    std::optional<int> saveAsNewUserPreset (const juce::String& name);
    bool saveCurrentPreset();

    // Marks the current user slot deleted in the file.
    bool markCurrentPresetDeleted();

    // The preset-file lock, for a caller that chains several of the operations
    // above into one (they take it again, re-entrantly). Check isLocked.
    std::unique_ptr<SharedFileLock> lockFile() const;

    // Every slot back to its stored form, slot 0 current (the host state restore).
    void resetSlotsToStored();

    std::optional<int> findFreeUserSlot() const;
    bool isCurrentPresetModified() const;

    const UserPresetFile& getFile() const noexcept { return presetFile; }

private:
    std::optional<int> saveIntoSlot (int slot, const juce::String& name);

    ParamManager& manager;
    UndoOperations& undo;
    UserPresetFile presetFile;
};
