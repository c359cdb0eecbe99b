/*
 * Coordinates edits of a parameter set with an undo history, preset files, A/B states, settings,
 * value smoothers and a host parameter order. Most public methods take the controller's lock.
 * Undoable edits push a step holding the prior state before changing the manager, and pop it again
 * when nothing changed. Undo and redo take a stored step, build its inverse from the present
 * model, apply the step and store the inverse in its place. Results reach callers through the
 * abInSync and presetModified flags, the undoChanged flag, and the changeBits mask. Preset file
 * work holds either a per-file SharedFileLock or the process-wide file lock.
 */
#include "core/params/ParamController.h"

#include "core/params/GlobalParamList.h"
#include "core/params/InvalidParameter.h"
#include "core/params/ParamManager.h"
#include "core/settings/SharedFileLock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t mergeWindowMs = 50;   // changes closer than this join one step
constexpr uint32_t touchWindowMs = 1000; // the same parameter again within this refreshes its step
// setFilteredEnergyFactor writes only this index and does nothing when the manager has fewer
// parameters.
constexpr int energyFactorIndex = 16;    // "filterEnergyFactorNew"
// How many parameters a severalParameters description names before it ends in " <...>".
constexpr int maxStepDescriptionEntries = 6;

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// The plain values a stored state holds for the first count parameters, as an
// undo step keeps them.
std::vector<double> storedPlainValues (const PresetSlot& state, int count)
{
    std::vector<double> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = state.getValue (i);
    return values;
}

// Moves the preset selection with select, recording where it was as a preset
// switch step; the step is dropped again when nothing was selected.
bool selectWithSwitchStep (UndoHistory& history, ParamManager& manager, bool (ParamManager::*select)())
{
    // The switch step is pushed before select runs, so it records the preset that was current;
    // popNewestStep takes it out again when select reports no move.
    history.pushPresetSwitch (manager.getCurrentPreset());
    const bool selected = (manager.*select)();

    if (! selected)
        history.popNewestStep();

    return selected;
}

// A step may hold fewer values than there are parameters: the rest read as 0.
double stepValueOrZero (const std::vector<double>& values, int index)
{
    // Indexes past the end, including every index of an empty vector, read as 0.0.
    return index < (int) values.size() ? values[(size_t) index] : 0.0;
}
} // namespace

// editInProgress and smoothers get one entry per parameter, a negative size counting as 0.
ParamController::ParamController (ParamManager* managerToOwn, const juce::String& name)
    : manager (managerToOwn),
      fileName (name),
      settings (name),
      presetFile (name),
      editInProgress ((size_t) juce::jmax (0, manager->size()), false),
      smoothers ((size_t) juce::jmax (0, manager->size())),
      undoHistory (manager->size())
{
    filePath = settings.getFilePath();

    // The controller lock is taken first, then the process-wide file lock, the same order
    // revertCurrentPresetLocked and resetToDefaults use.
    const juce::ScopedLock controllerLock (lock);
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    presetFile.loadStoredPresets (*manager);
}

ParamController::~ParamController() = default;

//==============================================================================
int ParamController::getParameterCount() const
{
    return manager->size();
}

bool ParamController::isValidIndex (int index) const
{
    return manager->isValidIndex (index);
}

Parameter& ParamController::getParameter (int index) const
{
    return *manager->getParameter (index);
}

// One plain value per parameter index, as the manager reports it now.
std::vector<double> ParamController::currentPlainValues() const
{
    std::vector<double> values ((size_t) manager->size());
    for (int i = 0; i < manager->size(); ++i)
        values[(size_t) i] = manager->getCurrentValue (i);
    return values;
}

// Brings both cached flags back in line with the manager and the preset file after an operation
// that may have changed either.
void ParamController::recomputeFlags()
{
    abInSync = manager->isABInSync();
    presetModified = presetFile.isCurrentPresetModified (*manager);
}

// Undo is recorded only when no drag is open on this parameter, the parameter allows undo and the
// value really changes; the value is set in every case.
void ParamController::setParameterWithUndo (int index, float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = getParameter (index);
    const float oldValue = parameter.getValueNormalised();

    if (! editInProgress[(size_t) index]
        && ! parameter.hasFlag (ParameterFlags::noUndo)
        && oldValue != normalisedValue)
    {
        const uint32_t now = undoHistory.now();
        const auto* newest = undoHistory.getNewestStep();

        // The unsigned subtraction keeps the window test right when the clock wraps. Two knobs
        // moved at t=100 and t=130 land in one step; a change at t=200 starts or refreshes
        // another.
        if (newest != nullptr
            && (newest->kind == UndoEntry::parameterChange || newest->kind == UndoEntry::severalParameters)
            && (uint32_t) (now - newest->time) < mergeWindowMs)
        {
            // Read before the merge, since afterwards the step covers the index either way.
            const bool grows = ! newest->coversParameter (index);
            undoHistory.mergeIntoNewestStep (index, oldValue);

            // The step's description changed: let the editor refresh its tooltips.
            if (grows)
                undoChanged = true;
        }
        else if (newest != nullptr && newest->coversParameter (index)
                 && (uint32_t) (now - newest->time) < touchWindowMs)
        {
            undoHistory.touchNewestStep();
        }
        else
        {
            undoHistory.pushParameterChange (index, oldValue);
            undoChanged = true;
        }
    }

    // Set after the undo bookkeeping, which needed the old value read above.
    parameter.setValueNormalised (normalisedValue, true, ParameterChangeBits::allValueBits);

    abInSync = false;
    presetModified = true;
    changeBits.fetch_or (ControllerChangeBits::parameterEdit);
}

// Opens a drag: the pushed step holds the starting value, and while editInProgress is set,
// setParameterWithUndo adds no steps for this parameter.
void ParamController::beginParameterEdit (int index)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = getParameter (index);

    if (! parameter.hasFlag (ParameterFlags::noUndo))
    {
        undoHistory.pushParameterChange (index, parameter.getValueNormalised());
        undoChanged = true;
    }

    editInProgress[(size_t) index] = true;
}

void ParamController::endParameterEdit (int index)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = getParameter (index);

    // Skipped while redo steps are pending, and for parameters without undo.
    if (! parameter.hasFlag (ParameterFlags::noUndo) && ! undoHistory.canRedo())
    {
        const auto* newest = undoHistory.getNewestStep();

        // A drag that ends where it began changed nothing.
        if (newest != nullptr && newest->kind == UndoEntry::parameterChange
            && newest->parameterIndex == index
            && newest->oldValue == parameter.getValueNormalised())
        {
            undoHistory.popNewestStep();
            // Dropping the step may bring the live values back to where A and B matched, so the
            // flag is recomputed rather than kept.
            abInSync = manager->isABInSync();
            undoChanged = true;
        }
    }

    editInProgress[(size_t) index] = false;
}

// Writes the energy factor with no undo step and with the signalPath bit left out of the change
// bits; an unchanged value returns before any flag is touched.
void ParamController::setFilteredEnergyFactor (float normalisedValue)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (energyFactorIndex))
        return;

    auto& parameter = getParameter (energyFactorIndex);

    if (parameter.getValueNormalised() == normalisedValue)
        return;

    parameter.setValueNormalised (normalisedValue, false,
                                  ParameterChangeBits::allValueBits & ~ParameterChangeBits::signalPath);
    abInSync = false;
    presetModified = true;
    changeBits.fetch_or (ControllerChangeBits::energyFactorMigrated);
}

int ParamController::getIntValue (int index) const
{
    return manager->getIntValue (index);
}

bool ParamController::testAndClearChangeFlags (int index, int mask)
{
    return manager->testAndClearChangeFlags (index, mask);
}

float ParamController::getFactoryDefaultNormalised (int index) const
{
    return manager->getFactoryDefaultNormalised (index);
}

bool ParamController::textToNormalised (int index, const juce::String& text, float& out) const
{
    return manager->textToNormalised (index, text, out);
}

//==============================================================================
void ParamController::setCurrentPreset (int slotIndex)
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex))
        return;

    // Invalid slots return before any step is pushed; a valid slot pushes a switch step even when
    // it is already current.
    undoHistory.pushPresetSwitch (manager->getCurrentPreset());
    undoChanged = true;

    manager->selectPreset (slotIndex, true);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetSelected);
}

void ParamController::selectPresetIfAvailable (int slotIndex)
{
    const juce::ScopedLock sl (lock);

    // The nested lock taken by setCurrentPreset does not block, because juce::CriticalSection is
    // re-entrant.
    if (manager->isValidSlot (slotIndex) && manager->isSlotSelectable (slotIndex))
        setCurrentPreset (slotIndex);
}

bool ParamController::selectPreviousPreset()
{
    const juce::ScopedLock sl (lock);

    // selectWithSwitchStep pushes and, on failure, pops the step itself; the flags and change bits
    // are refreshed even when nothing moved.
    const bool selected = selectWithSwitchStep (undoHistory, *manager, &ParamManager::selectPrevious);

    if (selected)
        undoChanged = true;

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetSelected);
    return selected;
}

bool ParamController::selectNextPreset()
{
    const juce::ScopedLock sl (lock);

    const bool selected = selectWithSwitchStep (undoHistory, *manager, &ParamManager::selectNext);

    if (selected)
        undoChanged = true;

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetSelected);
    return selected;
}

bool ParamController::canSelectPreviousPreset() const
{
    const juce::ScopedLock sl (lock);
    return manager->canSelectPrevious();
}

bool ParamController::canSelectNextPreset() const
{
    const juce::ScopedLock sl (lock);
    return manager->canSelectNext();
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

    // The step keeps which state was active before switchAB, so undo can return to it.
    undoHistory.pushABSwitch (manager->isStateBActive());
    undoChanged = true;
    manager->switchAB (toB);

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

    // Edits made since the last store belong to the active state; store them so
    // the step keeps what the overwritten state really holds.
    manager->storeCurrentValues();

    // target is the state about to be overwritten; its stored values, its extra attributes and the
    // link state go into the step before the copy.
    const auto& target = toB ? manager->getStateB() : manager->getStateA();
    const auto values = storedPlainValues (target, manager->size());

    if (toB)
        undoHistory.pushCopyAToB (values, target.extraAttributes, manager->isABLinked());
    else
        undoHistory.pushCopyBToA (values, target.extraAttributes, manager->isABLinked());

    undoChanged = true;

    if (toB)
        manager->copyAToB();
    else
        manager->copyBToA();

    // After a copy both states hold the same values, so the flag is set directly.
    abInSync = true;
}

bool ParamController::renamePreset (int slotIndex, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (! manager->isValidSlot (slotIndex))
        return false;

    // Only renaming the current preset is undoable; other slots are renamed with no step.
    const bool isCurrent = slotIndex == manager->getCurrentPreset();

    if (isCurrent)
        undoHistory.pushRename (manager->getSlot (slotIndex).name);

    const bool changed = manager->renamePreset (slotIndex, name);

    if (isCurrent)
    {
        // A rename that changed nothing takes its step back out.
        if (changed)
            undoChanged = true;
        else
            undoHistory.popNewestStep();
    }

    if (changed)
        presetModified = true;

    return changed;
}

bool ParamController::renameCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    // renamePreset locks again under the held lock, which the re-entrant lock allows.
    return renamePreset (manager->getCurrentPreset(), name);
}

// Called from revertCurrentPreset with the lock held; the step keeps the current preset's name,
// live values and extra attributes, so undo can give back what the revert discards.
void ParamController::recordPresetValuesStep()
{
    const int current = manager->getCurrentPreset();
    undoHistory.pushPresetValues (manager->getSlot (current).name, currentPlainValues(),
                                  manager->getCurrentExtraAttributes());
    undoChanged = true;
}

bool ParamController::revertCurrentPresetLocked()
{
    const int current = manager->getCurrentPreset();

    // User presets and a used slot 0 are read back from the file under the process lock; other
    // slots are reverted through revertCurrentToStored without the file lock.
    if (manager->isUserSlot (current) || (current == 0 && manager->getSlot (0).used))
    {
        const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
        presetFile.reloadCurrentPresetFromFile (*manager);
    }
    else
    {
        presetFile.revertCurrentToStored (*manager);
    }

    // Returns true on both paths.
    return true;
}

void ParamController::revertCurrentPreset()
{
    const juce::ScopedLock sl (lock);

    recordPresetValuesStep();
    revertCurrentPresetLocked();

    abInSync = manager->isABInSync();
    // The reverted preset counts as unmodified on both revert paths.
    presetModified = false;
    changeBits.fetch_or (ControllerChangeBits::presetReverted);
}

bool ParamController::revertDefaultPreset()
{
    const juce::ScopedLock sl (lock);
    // The per-file lock is taken before anything is recorded; when it cannot be had, false comes
    // back with no step pushed.
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return false;

    // The step gives back the Default as it was before the revert (the stored
    // one, with any edits made on it), whichever preset was current.
    const auto& slotZero = manager->getSlot (0);
    const bool onDefault = manager->getCurrentPreset() == 0;
    const auto values = onDefault ? currentPlainValues() : storedPlainValues (slotZero, manager->size());

    undoHistory.pushPresetValues (slotZero.name, values,
                                  onDefault ? manager->getCurrentExtraAttributes() : slotZero.extraAttributes);
    undoChanged = true;

    // A failed factory revert pops the step again, so the history is as before.
    if (! presetFile.revertDefaultToFactory (*manager))
    {
        undoHistory.popNewestStep();
        return false;
    }

    recomputeFlags();
    return true;
}

bool ParamController::saveAsDefaultPreset()
{
    const juce::ScopedLock sl (lock);
    const SharedFileLock fileLock (presetFile.getFile());

    // isLocked is tested first, so the save runs only while the file lock is held; the flags are
    // recomputed even when nothing was saved.
    const bool saved = fileLock.isLocked() && presetFile.saveAsDefault (*manager);
    recomputeFlags();
    return saved;
}

bool ParamController::saveAsUserPreset (int userSlotIndex, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked() || ! manager->isUserSlot (userSlotIndex))
        return false;

    // Another instance may have stored a preset in this slot since the caller
    // looked: take the first slot that is still free instead.
    int slot = userSlotIndex;
    if (! presetFile.isUserSlotFree (*manager, slot))
        slot = presetFile.findFreeUserSlot (*manager);

    if (slot < 0)
        return false;

    // The name is saved trimmed, so "  Bass " is stored as "Bass".
    const bool saved = presetFile.saveAsUserPreset (*manager, slot, name.trim());
    recomputeFlags();
    return saved;
}

int ParamController::saveAsNewUserPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked())
        return -1;

    const int slot = presetFile.findFreeUserSlot (*manager);
    if (slot < 0)
        return -1;

    const bool saved = presetFile.saveAsUserPreset (*manager, slot, name.trim());
    recomputeFlags();
    // The slot used, or -1 when the file lock, a free slot or the save is missing.
    return saved ? slot : -1;
}

bool ParamController::saveCurrentPreset()
{
    const juce::ScopedLock sl (lock);
    const SharedFileLock fileLock (presetFile.getFile());

    const bool saved = fileLock.isLocked() && presetFile.saveCurrentPresetToFile (*manager);

    // Only presetModified is updated; abInSync is not recomputed here.
    if (saved)
        presetModified = false;

    return saved;
}

bool ParamController::deleteCurrentUserPreset()
{
    const juce::ScopedLock sl (lock);

    const int deleted = manager->getCurrentPreset();
    // Only user slots can be deleted; any other slot returns false before the file lock is taken.
    if (! manager->isUserSlot (deleted))
        return false;

    const SharedFileLock fileLock (presetFile.getFile());

    if (! fileLock.isLocked() || ! presetFile.markPresetDeletedInFile (*manager, deleted))
        return false;

    // The revert records a preset-values step and reloads the slot. The history is then pruned
    // with removeStepsOfPreset, whose returned slot is selected. An invalid or unselectable result
    // falls back to slot 0.
    revertCurrentPreset();

    int next = undoHistory.removeStepsOfPreset (deleted);
    undoChanged = true;

    if (! manager->isValidSlot (next) || ! manager->isSlotSelectable (next))
        next = 0;

    manager->selectPreset (next, true);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::presetReverted);
    return true;
}

void ParamController::resetToDefaults()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());

    // No undo step is pushed for the reset.
    presetFile.resetSlotsToStored (*manager);

    recomputeFlags();
    changeBits.fetch_or (ControllerChangeBits::resetToDefaults);
}

bool ParamController::presetNameExists (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    // Compared case-insensitively over all slots, used or not: "bass" matches "Bass".
    const auto lower = name.toLowerCase();

    for (int i = 0; i < manager->getNumSlots(); ++i)
        if (manager->getSlot (i).name.toLowerCase() == lower)
            return true;

    return false;
}

juce::String ParamController::getPresetName (int slotIndex) const
{
    const juce::ScopedLock sl (lock);

    // Invalid slots and empty names both read as "N/A".
    if (! manager->isValidSlot (slotIndex) || manager->getSlot (slotIndex).name.isEmpty())
        return "N/A";

    return manager->getSlot (slotIndex).name;
}

juce::String ParamController::getCurrentPresetName() const
{
    const juce::ScopedLock sl (lock);
    // Unlike getPresetName, an empty name comes back empty rather than "N/A".
    return manager->getSlot (manager->getCurrentPreset()).name;
}

int ParamController::getCurrentPresetIndex() const
{
    const juce::ScopedLock sl (lock);
    return manager->getCurrentPreset();
}

int ParamController::getNumPresetSlots() const
{
    return manager->getNumSlots();
}

int ParamController::getFactorySlotCount() const
{
    return manager->getFactorySlotCount();
}

bool ParamController::isPresetSlotUsed (int slotIndex) const
{
    const juce::ScopedLock sl (lock);
    return manager->isValidSlot (slotIndex) && manager->getSlot (slotIndex).used;
}

bool ParamController::isSlotSelectable (int slotIndex) const
{
    const juce::ScopedLock sl (lock);
    return manager->isValidSlot (slotIndex) && manager->isSlotSelectable (slotIndex);
}

bool ParamController::isStateBActive() const
{
    const juce::ScopedLock sl (lock);
    return manager->isStateBActive();
}

bool ParamController::isABLinked() const
{
    const juce::ScopedLock sl (lock);
    return manager->isABLinked();
}

void ParamController::writeStateXml (juce::XmlElement& element) const
{
    const juce::ScopedLock sl (lock);
    manager->writeStateXml (element);
}

int ParamController::findFreeUserSlot() const
{
    // Holds only the per-file lock during the search, not the controller lock.
    const SharedFileLock fileLock (presetFile.getFile());
    return presetFile.findFreeUserSlot (*manager);
}

int ParamController::getUserSlotCount() const
{
    return manager->getUserSlotCount();
}

bool ParamController::takePresetListChanged()
{
    const juce::ScopedLock sl (lock);
    return manager->takePresetListChanged();
}

bool ParamController::takePresetSelectionChanged()
{
    const juce::ScopedLock sl (lock);
    return manager->takePresetSelectionChanged();
}

//==============================================================================
UndoEntry ParamController::makeInverseStep (const UndoEntry& step) const
{
    // The inverse starts blank with the current time and the step's kind. It then takes, from the
    // model as it is now, the fields that applying the step will overwrite.
    UndoEntry inverse;
    inverse.reset (undoHistory.now());
    inverse.kind = step.kind;

    const int current = manager->getCurrentPreset();

    switch (step.kind)
    {
        case UndoEntry::parameterChange:
            inverse.parameterIndex = step.parameterIndex;
            // The value now set, which the step is about to replace.
            inverse.oldValue = getParameter (step.parameterIndex).getValueNormalised();
            break;

        case UndoEntry::presetSwitch:
            inverse.presetIndex = current;
            break;

        case UndoEntry::presetValues:
            inverse.values = currentPlainValues();
            inverse.name = manager->getSlot (current).name;
            inverse.extraAttributes = manager->getCurrentExtraAttributes();
            break;

        case UndoEntry::abSwitch:
            inverse.abState = manager->isStateBActive();
            break;

        case UndoEntry::copyAToB:
        case UndoEntry::copyBToA:
        {
            // A copy made while linked keeps only the link flag. Otherwise the values and
            // attributes of the state the step will write are kept too: B for A>B, A for B>A.
            inverse.initialState = manager->isABLinked();
            if (! inverse.initialState)
            {
                const auto& state = step.kind == UndoEntry::copyAToB ? manager->getStateB() : manager->getStateA();
                inverse.values = storedPlainValues (state, manager->size());
                inverse.extraAttributes = state.extraAttributes;
            }
            break;
        }

        case UndoEntry::presetName:
            inverse.name = manager->getSlot (current).name;
            break;

        case UndoEntry::severalParameters:
            // Each parameter the step names gets its present value, so a merged step inverts as a
            // whole.
            for (const auto& entry : step.parameterValues)
                inverse.parameterValues[entry.first] = getParameter (entry.first).getValueNormalised();
            break;

        // Unknown kinds invert to an empty step, which applyUndoStep ignores.
        default:
            inverse.kind = UndoEntry::empty;
            break;
    }

    return inverse;
}

void ParamController::setPlainValuesFromStep (const std::vector<double>& values)
{
    // Every parameter is set, so a short values vector sets the rest to 0 through stepValueOrZero.
    for (int i = 0; i < manager->size(); ++i)
        getParameter (i).setValue (stepValueOrZero (values, i), true);
}

void ParamController::applyUndoStep (const UndoEntry& step)
{
    const int current = manager->getCurrentPreset();
    // The name part of a step is skipped only when slot 0 is current and isPresetSelected is
    // false.
    const bool mayRename = current != 0 || manager->isPresetSelected();

    switch (step.kind)
    {
        case UndoEntry::parameterChange:
            getParameter (step.parameterIndex).setValueNormalised (step.oldValue, true, ParameterChangeBits::allValueBits);
            break;

        case UndoEntry::presetSwitch:
            manager->selectPreset (step.presetIndex, true);
            break;

        case UndoEntry::presetValues:
            setPlainValuesFromStep (step.values);
            // markPresetListChanged is called only when setName reports a change.
            if (mayRename && manager->getSlot (current).setName (step.name))
                manager->markPresetListChanged();
            manager->mergeExtraAttributes (step.extraAttributes);
            break;

        case UndoEntry::abSwitch:
            manager->switchAB (step.abState);
            break;

        case UndoEntry::copyAToB:
        case UndoEntry::copyBToA:
        {
            manager->setABLinked (step.initialState);
            if (step.initialState)
                break;

            // The state that the copy overwrote: B for A>B, A for B>A.
            const bool targetIsB = step.kind == UndoEntry::copyAToB;

            // When the overwritten state is the active one, its values go through the live
            // parameters. Otherwise they are written straight into the stored state, leaving the
            // live parameters as they are.
            if (manager->isStateBActive() == targetIsB)
            {
                setPlainValuesFromStep (step.values);
                manager->mergeExtraAttributes (step.extraAttributes);
            }
            else
            {
                auto& state = targetIsB ? manager->getStateB() : manager->getStateA();
                // The state's own count bounds the loop; values the step lacks become 0.
                for (int i = 0; i < state.getCount(); ++i)
                    state.setValue (i, stepValueOrZero (step.values, i), true);
                state.extraAttributes = step.extraAttributes;
            }
            break;
        }

        case UndoEntry::presetName:
            if (mayRename && manager->getSlot (current).setName (step.name))
                manager->markPresetListChanged();
            break;

        case UndoEntry::severalParameters:
            for (const auto& entry : step.parameterValues)
                getParameter (entry.first).setValueNormalised (entry.second, true, ParameterChangeBits::allValueBits);
            break;

        default:
            break;
    }
}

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

    UndoEntry step;
    // forward reads the redo step, otherwise the undo step; when there is none, false comes back
    // and nothing changes.
    if (! (forward ? undoHistory.getRedoStep (step) : undoHistory.getUndoStep (step)))
        return false;

    // The inverse is taken before the step changes the model, and stored where
    // the step was so the opposite direction restores what is there now.
    const auto inverse = makeInverseStep (step);
    applyUndoStep (step);

    if (forward)
        undoHistory.storeAndAdvance (inverse);
    else
        undoHistory.retreatAndStore (inverse);

    recomputeFlags();
    undoChanged = true;
    changeBits.fetch_or (forward ? ControllerChangeBits::redone : ControllerChangeBits::undone);
    return true;
}

bool ParamController::canUndo() const
{
    const juce::ScopedLock sl (lock);
    return undoHistory.canUndo();
}

bool ParamController::canRedo() const
{
    const juce::ScopedLock sl (lock);
    return undoHistory.canRedo();
}

bool ParamController::takeUndoChanged()
{
    // Reads and clears the flag in one atomic exchange, so each setting is reported once.
    return undoChanged.exchange (false);
}

juce::String ParamController::getUndoText() const
{
    const juce::ScopedLock sl (lock);
    UndoEntry step;
    // getUndoStep runs from a const method, so building the text leaves the history position where
    // it is.
    return undoHistory.getUndoStep (step) ? getStepDescription (step) : juce::String();
}

juce::String ParamController::getRedoText() const
{
    const juce::ScopedLock sl (lock);
    UndoEntry step;
    return undoHistory.getRedoStep (step) ? getStepDescription (step) : juce::String();
}

juce::String ParamController::getStepDescription (const UndoEntry& step) const
{
    // A normalised value's text with the parameter's unit after a space: text "12.5" and unit "dB"
    // give "12.5 dB".
    auto valueText = [this] (int index, float normalised)
    {
        const auto& parameter = getParameter (index);
        auto text = parameter.getTextForNormalised (normalised);
        const auto unit = parameter.getUnit();
        if (unit.isNotEmpty())
            text << " " << unit;
        return text;
    };

    switch (step.kind)
    {
        case UndoEntry::parameterChange:
            return "Change " + quoted (getParameter (step.parameterIndex).getName())
                 + " parameter value back to " + valueText (step.parameterIndex, step.oldValue);

        case UndoEntry::presetSwitch:
        {
            // An index that is no longer a valid slot gives an empty quoted name.
            const auto name = manager->isValidSlot (step.presetIndex) ? manager->getSlot (step.presetIndex).name
                                                                      : juce::String();
            return "Change the current preset back to " + quoted (name);
        }

        case UndoEntry::presetValues:
            return "Restore " + quoted (step.name) + " preset values";

        case UndoEntry::abSwitch:
            return juce::String ("Restore A/B back to ") + (step.abState ? "B" : "A");

        case UndoEntry::copyAToB:
            return step.initialState ? "Revert A>B to initial state"
                                     : "Restore overwritten values by copy A>B operation";

        case UndoEntry::copyBToA:
            return step.initialState ? "Revert B>A to initial state"
                                     : "Restore overwritten values by copy B>A operation";

        case UndoEntry::presetName:
            return "Restore the preset name back to " + quoted (step.name);

        case UndoEntry::severalParameters:
        {
            juce::String text;
            int described = 0;

            // Entries follow parameterValues's iteration order; after the sixth name the text ends
            // in " <...>" and the rest are left out.
            for (const auto& entry : step.parameterValues)
            {
                text << (described == 0 ? "Change " : " and ")
                     << quoted (getParameter (entry.first).getName())
                     << " to " << valueText (entry.first, entry.second);

                if (++described == maxStepDescriptionEntries)
                {
                    text << " <...>";
                    break;
                }
            }

            return text;
        }

        default:
            return {};
    }
}

void ParamController::setClock (UndoHistory::Clock clock)
{
    const juce::ScopedLock sl (lock);
    undoHistory.setClock (std::move (clock));
}

//==============================================================================
void ParamController::setSampleRate (double rate)
{
    // A repeated rate returns early, leaving the manager and every smoother untouched.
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
    // Asserts in debug builds; release builds clamp, so -1 reads smoother 0 and a too-large index
    // the last one.
    jassert (index >= 0 && index < (int) smoothers.size());
    return smoothers[(size_t) juce::jlimit (0, (int) smoothers.size() - 1, index)];
}

//==============================================================================
void ParamController::setSnapValues (int index, const juce::String& defaultSpec)
{
    const juce::ScopedLock sl (lock);

    if (! isValidIndex (index))
        return;

    auto& parameter = getParameter (index);
    juce::String stored;

    // The user may have edited the list in the config file: it wins when it is usable.
    if (settings.getSetting ("snap", parameter.getId(), stored) && stored.isNotEmpty()
        && parameter.setSnapValues (stored))
        return;

    // Reached when no list is stored, the stored list is empty, or the parameter rejects it.
    parameter.setSnapValues (defaultSpec);
}

void ParamController::storeSnapValuesInSettings()
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < manager->size(); ++i)
    {
        auto& parameter = getParameter (i);
        if (parameter.getSnapValues().isEmpty())
            continue;

        juce::String stored;
        // The current list is written only when neither the id nor the alias id has an entry, so
        // an existing entry is not overwritten here.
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

//==============================================================================
void ParamController::setHostOrder (const std::vector<int>& hostOrder)
{
    const int count = manager->size();
    // An empty order turns the mapping off; both tables still get identity entries.
    hostOrderActive = ! hostOrder.empty();
    hostToInternal.assign ((size_t) count, 0);
    internalToHost.assign ((size_t) count, 0);

    for (int i = 0; i < count; ++i)
        hostToInternal[(size_t) i] = internalToHost[(size_t) i] = i;

    if (! hostOrderActive)
        return;

    // Positions past count and internal indexes out of range are skipped and keep their identity
    // entries. With count 2 and order {1,1}, host 0 and host 1 both map to internal 1, and
    // internal 1 maps to host 1.
    for (int position = 0; position < count && position < (int) hostOrder.size(); ++position)
    {
        const int internal = hostOrder[(size_t) position];
        if (internal < 0 || internal >= count)
            continue;

        hostToInternal[(size_t) position] = internal;
        internalToHost[(size_t) internal] = position;
    }
}

int ParamController::getHostPosition (int internalIndex) const
{
    // With no order set, or outside the tables, the index passes through unchanged.
    if (hostOrderActive && internalIndex >= 0 && internalIndex < (int) internalToHost.size())
        return internalToHost[(size_t) internalIndex];

    return internalIndex;
}

int ParamController::getInternalIndex (int hostPosition) const
{
    if (hostOrderActive && hostPosition >= 0 && hostPosition < (int) hostToInternal.size())
        return hostToInternal[(size_t) hostPosition];

    return hostPosition;
}

void ParamController::setHostRangeFactor (int internalIndex, float factor)
{
    // Zero, negative, infinite and NaN factors are ignored and leave any earlier factor in place.
    if (factor > 0.0f && std::isfinite (factor))
        hostRangeFactors[internalIndex] = factor;
}

bool ParamController::hasHostRangeFactor (int internalIndex) const
{
    return hostRangeFactors.count (internalIndex) != 0;
}

float ParamController::toHostValue (int internalIndex, float value) const
{
    const auto found = hostRangeFactors.find (internalIndex);
    if (found == hostRangeFactors.end())
        return value;

    // Divides and clamps to 0..1: factor 2 maps 0.8 to 0.4, and factor 0.5 maps 0.8 to 1.
    return juce::jlimit (0.0f, 1.0f, value / found->second);
}

float ParamController::fromHostValue (int internalIndex, float value) const
{
    const auto found = hostRangeFactors.find (internalIndex);
    // Multiplies without clamping: 0.4 with factor 2 gives 0.8.
    return found == hostRangeFactors.end() ? value : value * found->second;
}
