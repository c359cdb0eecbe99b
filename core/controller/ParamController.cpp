#include "core/controller/ParamController.h"

#include "core/presets/ParamManager.h"
#include "core/settings/SharedFileLock.h"

#include <algorithm>

ParamController::ParamController (std::unique_ptr<ParamManager> managerToOwn, const juce::String& name)
    : manager (std::move (managerToOwn)),
      fileName (name),
      settings (name),
      undoSteps (*manager),
      presets (name, *manager, undoSteps),
      abStates (*manager, undoSteps),
      status ((size_t) juce::jmax (0, manager->size())),
      smoothers ((size_t) juce::jmax (0, manager->size())),
      hostOrder (manager->size())
{
    const juce::ScopedLock controllerLock (lock);
    presets.loadStoredPresets();
    takeStatusReference();
}

ParamController::~ParamController() = default;

//==============================================================================
bool ParamController::isValidIndex (int index) const
{
    return manager->isValidIndex (index);
}

void ParamController::recomputeFlags()
{
    takeStatusReference();
    status.markedModified = false;
    status.markedOutOfSync = false;
}

void ParamController::markEdited() noexcept
{
    status.markedModified = true;
    status.markedOutOfSync = true;
}

void ParamController::takeStatusReference()
{
    const auto& stored = presets.getModifiedReference();
    const auto& inactive = manager->isStateBActive() ? manager->getStateA() : manager->getStateB();

    for (size_t i = 0; i < status.storedValues.size(); ++i)
    {
        status.storedValues[i] = stored.getValue ((int) i);
        status.inactiveValues[i] = inactive.getValue ((int) i);
    }

    const auto& extras = manager->getCurrentExtraAttributes();
    status.storedDiffersBesideValues = manager->getSlot (manager->getCurrentPreset()).name != stored.name
                                       || extras != stored.extraAttributes;
    status.inactiveDiffersBesideValues = extras != inactive.extraAttributes;
}

bool ParamController::isABInSync() const noexcept
{
    if (status.markedOutOfSync || status.inactiveDiffersBesideValues)
        return false;

    for (size_t i = 0; i < status.inactiveValues.size(); ++i)
        if (manager->getParameter ((int) i)->getValue() != status.inactiveValues[i].load())
            return false;

    return true;
}

bool ParamController::isPresetModified() const noexcept
{
    if (status.markedModified || status.storedDiffersBesideValues)
        return true;

    for (size_t i = 0; i < status.storedValues.size(); ++i)
        if (manager->getParameter ((int) i)->getValue() != status.storedValues[i].load())
            return true;

    return false;
}

void ParamController::setParameterWithUndo (int index, float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    undoSteps.recordEdit (index, normalisedValue);
    (*manager)[index].setValueNormalised (normalisedValue, true, ParameterChangeBits::allValueBits);

    markEdited();
    changeBits.fetch_or (ControllerChangeBits::parameterEdit);
}

void ParamController::beginParameterEdit (int index)
{
    const juce::ScopedLock sl (lock);

    if (isValidIndex (index))
        undoSteps.beginEdit (index);
}

void ParamController::endParameterEdit (int index)
{
    const juce::ScopedLock sl (lock);

    // A drag that ends where it began leaves no step and A/B as they were.
    if (isValidIndex (index) && undoSteps.endEdit (index))
        status.markedOutOfSync = false;
}

bool ParamController::applyValuesAsOneStep (const std::vector<std::pair<int, float>>& normalisedValues)
{
    const juce::ScopedLock sl (lock);

    // Values that read the same need no step (and must not cut off the redo steps).
    const bool anyDiffers = std::any_of (normalisedValues.begin(), normalisedValues.end(), [this] (const auto& entry)
    {
        const auto& p = (*manager)[entry.first];
        return isValidIndex (entry.first) && p.getTextForNormalised (entry.second) != p.getText();
    });

    if (! anyDiffers)
        return false;

    const auto before = undoSteps.currentPlainValues();
    undoSteps.recordPresetValues();

    for (const auto& [index, value] : normalisedValues)
        if (isValidIndex (index))
            (*manager)[index].setValueNormalised (value, true, ParameterChangeBits::allValueBits);

    if (undoSteps.currentPlainValues() == before)
    {
        undoSteps.dropNewestStep();
        return false;
    }

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::parameterEdit);
    return true;
}

void ParamController::setParameterWithoutUndo (int index, float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = (*manager)[index];

    if (parameter.getValueNormalised() == normalisedValue)
        return;

    parameter.setValueNormalised (normalisedValue, false,
                                  ParameterChangeBits::allValueBits & ~ParameterChangeBits::signalPath);
    markEdited();
    changeBits.fetch_or (ControllerChangeBits::setWithoutUndo);
}

//==============================================================================
void ParamController::setCurrentPreset (int slotIndex)
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex))
        return;

    undoSteps.recordPresetSwitch();
    manager->selectPreset (slotIndex, true);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetSelected);
}

bool ParamController::selectPresetIfAvailable (int slotIndex)
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex) || ! manager->isSlotSelectable (slotIndex))
        return false;

    setCurrentPreset (slotIndex);
    return true;
}

bool ParamController::selectWithSwitchStep (bool (ParamManager::*select)())
{
    const juce::ScopedLock sl (lock);

    const bool selected = undoSteps.presetSwitchIf ([this, select] { return ((*manager).*select)(); });

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetSelected);
    return selected;
}

bool ParamController::selectPreviousPreset()
{
    return selectWithSwitchStep (&ParamManager::selectPrevious);
}

bool ParamController::selectNextPreset()
{
    return selectWithSwitchStep (&ParamManager::selectNext);
}

void ParamController::switchToA()
{
    switchActiveState (false);
}

void ParamController::switchToB()
{
    switchActiveState (true);
}

void ParamController::switchActiveState (bool toB)
{
    const juce::ScopedLock sl (lock);

    abStates.switchTo (toB);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::abSwitched);
}

void ParamController::copyAToB()
{
    copyActiveStateOver (true);
}

void ParamController::copyBToA()
{
    copyActiveStateOver (false);
}

void ParamController::copyActiveStateOver (bool toB)
{
    const juce::ScopedLock sl (lock);

    abStates.copyOver (toB);
    takeStatusReference();
    status.markedOutOfSync = false;
}

bool ParamController::renamePreset (int slotIndex, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex))
        return false;

    const auto rename = [this, slotIndex, &name] { return manager->renamePreset (slotIndex, name); };

    // Only a rename of the current slot is an undo step.
    const bool changed = slotIndex == manager->getCurrentPreset() ? undoSteps.renameIf (rename) : rename();

    if (changed)
    {
        takeStatusReference();
        status.markedModified = true;
    }

    return changed;
}

bool ParamController::renameCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    return renamePreset (manager->getCurrentPreset(), name);
}

void ParamController::revertCurrentPreset()
{
    const juce::ScopedLock sl (lock);

    undoSteps.recordPresetValues();
    presets.revertCurrentPreset();

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetReverted);
}

PresetSaveResult ParamController::revertDefaultPreset()
{
    const juce::ScopedLock sl (lock);

    const auto result = presets.revertDefaultPreset();

    if (result)
        recomputeFlags();

    return result;
}

PresetSaveResult ParamController::saveAsDefaultPreset()
{
    const juce::ScopedLock sl (lock);

    const auto result = presets.saveAsDefaultPreset();
    recomputeFlags();
    return result;
}

PresetSaveResult ParamController::saveAsUserPreset (int userSlotIndex, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    const auto result = presets.saveAsUserPreset (userSlotIndex, name);
    recomputeFlags();
    return result;
}

PresetSaveResult ParamController::saveAsNewUserPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    const auto result = presets.saveAsNewUserPreset (name);
    recomputeFlags();
    return result;
}

PresetSaveResult ParamController::saveCurrentPreset()
{
    const juce::ScopedLock sl (lock);

    const auto result = presets.saveCurrentPreset();

    if (result)
        recomputeFlags();

    return result;
}

PresetSaveResult ParamController::deleteCurrentUserPreset()
{
    const juce::ScopedLock sl (lock);

    const int deleted = manager->getCurrentPreset();
    if (! manager->isUserSlot (deleted))
        return PresetSaveResult::failed (PresetSaveError::fileUnusable, "the current preset is no user preset");

    // One hold of the file lock from the mark to the revert that reads it back.
    const auto fileLock = presets.lockFile();

    if (! fileLock->isLocked())
        return PresetSaveResult::failed (PresetSaveError::fileUnusable, fileLock->getProblem());

    if (auto marked = presets.markCurrentPresetDeleted(); ! marked)
        return marked;

    revertCurrentPreset();

    int next = undoSteps.removeStepsOfPreset (deleted);

    if (! manager->isValidSlot (next) || ! manager->isSlotSelectable (next))
        next = 0;

    manager->selectPreset (next, true);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetReverted);
    return PresetSaveResult::savedIn (deleted);
}

void ParamController::resetToDefaults()
{
    const juce::ScopedLock sl (lock);

    presets.resetSlotsToStored();

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::resetToDefaults);
}

bool ParamController::presetNameExists (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    const auto lower = name.toLowerCase();

    for (int i = 0; i < manager->getNumSlots(); ++i)
        if (manager->getSlot (i).name.toLowerCase() == lower)
            return true;

    return false;
}

std::optional<PresetName::Problem> ParamController::checkNewPresetName (const juce::String& name) const
{
    if (const auto problem = PresetName::checkForm (name))
        return problem;

    if (presetNameExists (name.trim()))
        return PresetName::Problem::taken;

    return std::nullopt;
}

juce::String ParamController::getPresetName (int slotIndex) const
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex) || manager->getSlot (slotIndex).name.isEmpty())
        return "N/A";

    return manager->getSlot (slotIndex).name;
}

juce::String ParamController::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    return manager->getSlot (manager->getCurrentPreset()).name;
}

void ParamController::writeStateXml (juce::XmlElement& element) const
{
    const juce::ScopedLock sl (lock);
    manager->writeStateXml (element);
}

int ParamController::findFreeUserSlot() const
{
    return presets.findFreeUserSlot().value_or (-1);
}

std::optional<PresetSaveError> ParamController::whyNoUserPresetCanBeSaved() const
{
    return presets.whyNoUserPresetCanBeSaved();
}

int ParamController::getUserSlotCount() const
{
    return manager->getUserSlotCount();
}

//==============================================================================
bool ParamController::undo()
{
    return stepThroughHistory (false);
}

bool ParamController::redo()
{
    return stepThroughHistory (true);
}

bool ParamController::stepThroughHistory (bool forward)
{
    const juce::ScopedLock sl (lock);

    if (! (forward ? undoSteps.redo() : undoSteps.undo()))
        return false;

    recomputeFlags();
    changeBits.fetch_or (forward ? ControllerChangeBits::redone : ControllerChangeBits::undone);
    return true;
}

bool ParamController::takeUndoChanged()
{
    return undoSteps.takeChanged();
}

juce::String ParamController::getUndoText() const
{
    const juce::ScopedLock sl (lock);
    return undoSteps.getUndoText();
}

juce::String ParamController::getRedoText() const
{
    const juce::ScopedLock sl (lock);
    return undoSteps.getRedoText();
}

//==============================================================================
void ParamController::setSampleRate (double rate)
{
    if (rate == smootherSampleRate)
        return;

    manager->markRateDependentChanged();

    for (auto& smoother : smoothers)
        smoother.setSampleRate (rate);

    smootherSampleRate = rate;
}

void ParamController::resetSmoothers()
{
    for (auto& smoother : smoothers)
        smoother.reset();
}

ValueSmoother& ParamController::getSmoother (int index)
{
    jassert (index >= 0 && index < (int) smoothers.size());
    return smoothers[(size_t) juce::jlimit (0, (int) smoothers.size() - 1, index)];
}

//==============================================================================
void ParamController::setSnapValues (int index, const juce::String& defaultSpec)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = (*manager)[index];
    juce::String stored;

    // The user may have edited the list in the config file: it wins when it is usable.
    if (settings.getSetting ("snap", parameter.getId(), stored) && stored.isNotEmpty()
        && parameter.setSnapValues (stored))
        return;

    parameter.setSnapValues (defaultSpec);
}

void ParamController::storeSnapValuesInSettings()
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < manager->size(); ++i)
    {
        auto& parameter = (*manager)[i];
        if (parameter.getSnapValues().isEmpty())
            continue;

        juce::String stored;
        if (! settings.getSettingWithFallback ("snap", parameter.getId(), parameter.getAliasId(), stored))
            settings.setSetting ("snap", parameter.getId(), parameter.getSnapValuesText());
    }
}

//==============================================================================
bool ParamController::getSetting (const juce::String& section, const juce::String& key, juce::String& out)
{
    return settings.getSetting (section, key, out);
}

bool ParamController::getSettingWithFallback (const juce::String& section, const juce::String& key,
                                              const juce::String& fallbackKey, juce::String& out)
{
    return settings.getSettingWithFallback (section, key, fallbackKey, out);
}

bool ParamController::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return settings.setSetting (section, key, value);
}

void ParamController::reloadSettingsIfChanged()
{
    settings.reloadSettingsIfChanged();
}

bool ParamController::settingsChanged()
{
    return settings.settingsChanged();
}
