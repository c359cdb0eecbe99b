#include "core/controller/PresetStore.h"

#include "core/presets/ParamManager.h"
#include "core/settings/SharedFileLock.h"
#include "core/undo/UndoOperations.h"

PresetStore::PresetStore (const juce::String& fileName, ParamManager& managerToUse, UndoOperations& undoToUse)
    : manager (managerToUse), undo (undoToUse), presetFile (fileName)
{
}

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

PresetSaveResult PresetStore::fileOutcome (const WriteResult& written, int slot) const
{
    return written ? PresetSaveResult::savedIn (slot)
                   : PresetSaveResult::failed (PresetSaveError::fileUnusable, written.getProblem());
}

namespace
{
WriteResult lockedOut (const SharedFileLock& lock)
{
    return WriteResult::failed (lock.getProblem());
}
} // namespace

PresetSaveResult PresetStore::revertDefaultPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return fileOutcome (lockedOut (fileLock), 0);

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
        std::vector<double> values ((size_t) manager.size());
        for (int i = 0; i < manager.size(); ++i)
            values[(size_t) i] = slotZero.getValue (i);
        undo.recordPresetValues (slotZero.name, values, slotZero.extraAttributes);
    }

    const auto reverted = presetFile.revertDefaultToFactory (manager);

    if (! reverted)
        undo.dropNewestStep();

    return fileOutcome (reverted, 0);
}

PresetSaveResult PresetStore::saveAsDefaultPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileOutcome (fileLock.isLocked() ? presetFile.saveAsDefault (manager) : lockedOut (fileLock), 0);
}

PresetSaveResult PresetStore::saveIntoSlot (int slot, const juce::String& name)
{
    // A file that does not parse has no free slot either: say which it is.
    if (slot < 0)
        return PresetSaveResult::failed (presetFile.isUnreadable() ? PresetSaveError::fileUnusable
                                                                   : PresetSaveError::allUserSlotsInUse);

    return fileOutcome (presetFile.saveAsUserPreset (manager, slot, name.trim()), slot);
}

PresetSaveResult PresetStore::saveAsUserPreset (int userSlotIndex, const juce::String& name)
{
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return fileOutcome (lockedOut (fileLock), userSlotIndex);

    // Another instance may have stored a preset in this slot since the caller
    // looked: take the first slot that is still free instead.
    const int slot = presetFile.isUserSlotFree (manager, userSlotIndex) ? userSlotIndex
                                                                        : presetFile.findFreeUserSlot (manager);
    return saveIntoSlot (slot, name);
}

PresetSaveResult PresetStore::saveAsNewUserPreset (const juce::String& name)
{
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return fileOutcome (lockedOut (fileLock), -1);

    return saveIntoSlot (presetFile.findFreeUserSlot (manager), name);
}

PresetSaveResult PresetStore::saveCurrentPreset()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileOutcome (fileLock.isLocked() ? presetFile.saveCurrentPresetToFile (manager) : lockedOut (fileLock),
                        manager.getCurrentPreset());
}

PresetSaveResult PresetStore::markCurrentPresetDeleted()
{
    const SharedFileLock fileLock (presetFile.getFile());
    return fileOutcome (fileLock.isLocked() ? presetFile.markPresetDeletedInFile (manager, manager.getCurrentPreset())
                                            : lockedOut (fileLock),
                        manager.getCurrentPreset());
}

void PresetStore::resetSlotsToStored()
{
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    presetFile.resetSlotsToStored (manager);
}

std::optional<int> PresetStore::findFreeUserSlot() const
{
    // Only a look: the save that follows checks the slot again under the lock.
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    const int slot = presetFile.findFreeUserSlot (manager);
    return slot >= 0 ? std::optional<int> (slot) : std::nullopt;
}

std::optional<PresetSaveError> PresetStore::whyNoUserPresetCanBeSaved() const
{
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());

    if (presetFile.findFreeUserSlot (manager) >= 0)
        return std::nullopt;

    return presetFile.isUnreadable() ? PresetSaveError::fileUnusable : PresetSaveError::allUserSlotsInUse;
}

bool PresetStore::isCurrentPresetModified() const
{
    return presetFile.isCurrentPresetModified (manager);
}
