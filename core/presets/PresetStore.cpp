/*
 * Runs the preset file's operations under the locks they need and ties reverting the Default to
 * the undo history. Loading, reloading and resetting slots take SharedFileLock's process-wide
 * lock. Storing, deleting and reverting the Default take a SharedFileLock on the preset file, and
 * give up with false or an empty optional when it is not locked. Slot indexes and values come from
 * the shared ParamManager.
 */
#include "core/presets/PresetStore.h"

#include "core/params/ParamManager.h"
#include "core/settings/SharedFileLock.h"
#include "core/undo/UndoOperations.h"

PresetStore::PresetStore (const juce::String& fileName, ParamManager& managerToUse, UndoOperations& undoToUse)
    : manager (managerToUse), undo (undoToUse), presetFile (fileName)
{
}

// Returns a fresh lock on the preset file that the caller owns, so how long it lives is the
// caller's choice.
std::unique_ptr<SharedFileLock> PresetStore::lockFile() const
{
    return std::make_unique<SharedFileLock> (presetFile.getFile());
}

void PresetStore::loadStoredPresets()
{
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    presetFile.loadStoredPresets (manager);
}

void PresetStore::revertCurrentPreset()
{
    const int current = manager.getCurrentPreset();

    // Only a user slot, or slot 0 once it holds a stored Default, has its own copy in the file to
    // reload; factory presets go back to their stored values without touching the file.
    if (manager.isUserSlot (current) || (current == 0 && manager.getSlot (0).used))
    {
        const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
        presetFile.reloadCurrentPresetFromFile (manager);
    }
    else
    {
        presetFile.revertCurrentToStored (manager);
    }
}

bool PresetStore::revertDefaultPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return false;

    // The step gives back the Default as it was before the revert (the stored
    // one, with any edits made on it), whichever preset was current.
    const auto& slotZero = manager.getSlot (0);
    const bool onDefault = manager.getCurrentPreset() == 0;

    if (onDefault)
    {
        undo.recordPresetValues();
    }
    else
    {
        // One entry per parameter, read through getValue, so an index beyond the slot's count
        // records 0.
        std::vector<double> values ((size_t) manager.size());
        for (int i = 0; i < manager.size(); ++i)
            values[(size_t) i] = slotZero.getValue (i);
        undo.recordPresetValues (slotZero.name, values, slotZero.extraAttributes);
    }

    if (! presetFile.revertDefaultToFactory (manager))
    {
        // The revert did not happen, so the step recorded above is dropped and the undo history
        // keeps matching the presets.
        undo.dropNewestStep();
        return false;
    }

    return true;
}

bool PresetStore::saveAsDefaultPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileLock.isLocked() && presetFile.saveAsDefault (manager);
}

std::optional<int> PresetStore::saveIntoSlot (int slot, const juce::String& name)
{
    // A negative slot, as findFreeUserSlot gives when no user slot is free, stores nothing; the
    // name is trimmed before it is stored.
    if (slot < 0 || ! presetFile.saveAsUserPreset (manager, slot, name.trim()))
        return std::nullopt;

    return slot;
}

std::optional<int> PresetStore::saveAsUserPreset (int userSlotIndex, const juce::String& name)
{
    const SharedFileLock fileLock (presetFile.getFile());

    // An index outside the user range is refused before the file is consulted.
    if (! fileLock.isLocked() || ! manager.isUserSlot (userSlotIndex))
        return std::nullopt;

    // Another instance may have stored a preset in this slot since the caller
    // looked: take the first slot that is still free instead.
    const int slot = presetFile.isUserSlotFree (manager, userSlotIndex) ? userSlotIndex
                                                                        : presetFile.findFreeUserSlot (manager);
    return saveIntoSlot (slot, name);
}

std::optional<int> PresetStore::saveAsNewUserPreset (const juce::String& name)
{
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return std::nullopt;

    return saveIntoSlot (presetFile.findFreeUserSlot (manager), name);
}

bool PresetStore::saveCurrentPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileLock.isLocked() && presetFile.saveCurrentPresetToFile (manager);
}

bool PresetStore::markCurrentPresetDeleted()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileLock.isLocked() && presetFile.markPresetDeletedInFile (manager, manager.getCurrentPreset());
}

void PresetStore::resetSlotsToStored()
{
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    presetFile.resetSlotsToStored (manager);
}

std::optional<int> PresetStore::findFreeUserSlot() const
{
    const SharedFileLock fileLock (presetFile.getFile());
    const int slot = presetFile.findFreeUserSlot (manager);
    // A negative slot means no user slot is free and becomes an empty optional.
    return slot >= 0 ? std::optional<int> (slot) : std::nullopt;
}

bool PresetStore::isCurrentPresetModified() const
{
    return presetFile.isCurrentPresetModified (manager);
}
