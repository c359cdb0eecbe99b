/*
 * Turns edits of the parameter manager into undo steps, and steps back into changes of the
 * manager. Edits are recorded before they take effect and merged by timing windows, and drags are
 * bracketed by beginEdit and endEdit. Each record call pushes one step and notifies through
 * markChanged. Undo and redo read a step, compute its inverse from the current model, apply the
 * step and store the inverse in its place, so the same entry can be walked in the other direction.
 * describe builds the text shown for the next undo or redo.
 */
#include "core/undo/UndoOperations.h"

#include "core/params/Parameter.h"
#include "core/presets/ParamManager.h"

namespace
{
constexpr uint32_t mergeWindowMs = 50;     // parameter changes closer than this join one step
constexpr uint32_t touchWindowMs = 1000;   // the same parameter again within this refreshes its step
constexpr int maxDescribedParameters = 6;  // a several-parameters text names at most this many

// Joins several lambdas into one callable for std::visit, with one operator() per step kind.
template <typename... Kinds>
struct Overloaded : Kinds...
{
    using Kinds::operator()...;
};

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

// The plain values a stored state holds for the first count parameters.
std::vector<double> storedPlainValues (const PresetSlot& state, int count)
{
    std::vector<double> values ((size_t) count);
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = state.getValue (i);
    return values;
}

// A step may hold fewer values than there are parameters: the rest read as 0.
double stepValueOrZero (const std::vector<double>& values, int index)
{
    // Example: a step of 3 values read at index 5 gives 0.0.
    return index < (int) values.size() ? values[(size_t) index] : 0.0;
}

void setNormalised (ParamManager& manager, int index, float value)
{
    manager.getParameter (index)->setValueNormalised (value, true, ParameterChangeBits::allValueBits);
}

void setPlainValues (ParamManager& manager, const std::vector<double>& values)
{
    // This walks every parameter of the manager, not the step's length, so parameters missing from
    // the step are set to 0.
    for (int i = 0; i < manager.size(); ++i)
        manager.getParameter (i)->setValue (stepValueOrZero (values, i), true);
}

// Renames the current slot, unless it is the Default before any preset was selected.
void restoreCurrentName (ParamManager& manager, const juce::String& name)
{
    const int current = manager.getCurrentPreset();
    // Slot 0 is renamed only once a preset has been selected. The list is marked changed only when
    // setName returns true.
    const bool mayRename = current != 0 || manager.isPresetSelected();

    if (mayRename && manager.getSlot (current).setName (name))
        manager.markPresetListChanged();
}

// Undoing a copy: relink A and B, or give the overwritten state its values back.
void restoreCopiedOver (ParamManager& manager, const UndoStep::StateCopy& copy, bool targetIsB)
{
    // The link is restored first. When A and B were linked before the copy, that is all there is
    // to undo.
    manager.setABLinked (copy.initialState);
    if (copy.initialState)
        return;

    // When the overwritten state is the active one, its values go through the live parameters and
    // its attributes are merged. Otherwise the stored state is written directly and its attributes
    // are replaced whole.
    if (manager.isStateBActive() == targetIsB)
    {
        setPlainValues (manager, copy.values);
        manager.mergeExtraAttributes (copy.extraAttributes);
        return;
    }

    auto& state = targetIsB ? manager.getStateB() : manager.getStateA();
    for (int i = 0; i < state.getCount(); ++i)
        state.setValue (i, stepValueOrZero (copy.values, i), true);
    state.extraAttributes = copy.extraAttributes;
}

UndoStep::StateCopy captureState (const ParamManager& manager, bool ofB)
{
    // Builds the inverse of a copy. Linked A and B are recorded only as a flag, with no values.
    if (manager.isABLinked())
        return { true, {}, {} };

    const auto& state = ofB ? manager.getStateB() : manager.getStateA();
    return { false, storedPlainValues (state, manager.size()), state.extraAttributes };
}

// A parameter's value text for a normalised value, as shown beside its unit.
juce::String valueText (const ParamManager& manager, int index, float normalised)
{
    const auto& parameter = *manager.getParameter (index);
    auto text = parameter.getDisplayTextForNormalised (normalised);
    const auto unit = parameter.getUnit();
    // Example: a display text 440 with unit Hz gives 440 Hz, and an empty unit adds nothing.
    if (unit.isNotEmpty())
        text << " " << unit;
    return text;
}

juce::String describeSeveral (const ParamManager& manager, const UndoStep::SeveralParameters& step)
{
    juce::String text;
    int described = 0;

    // The map iterates by ascending parameter index. Once six are named, " <...>" is appended and
    // the rest are skipped.
    for (const auto& [index, value] : step.parameterValues)
    {
        text << (described == 0 ? "Change " : " and ") << quoted (manager.getParameter (index)->getName())
             << " to " << valueText (manager, index, value);

        if (++described == maxDescribedParameters)
        {
            text << " <...>";
            break;
        }
    }

    return text;
}
} // namespace

UndoOperations::UndoOperations (ParamManager& managerToUse)
    : manager (managerToUse),
      history (managerToUse.size()),
      editInProgress ((size_t) juce::jmax (0, managerToUse.size()), false)
{
}

std::vector<double> UndoOperations::currentPlainValues() const
{
    std::vector<double> values ((size_t) manager.size());
    for (int i = 0; i < manager.size(); ++i)
        values[(size_t) i] = manager.getCurrentValue (i);
    return values;
}

//==============================================================================
void UndoOperations::recordEdit (int index, float newValue)
{
    const auto& parameter = *manager.getParameter (index);

    // Edits are ignored while a drag of this parameter is open (beginEdit already recorded its
    // start), for noUndo parameters, and when the value would not change.
    if (editInProgress[(size_t) index] || parameter.hasFlag (ParameterFlags::noUndo)
        || parameter.getValueNormalised() == newValue)
        return;

    // The value before the edit is what the step restores.
    const float oldValue = parameter.getValueNormalised();
    const uint32_t now = history.now();
    const auto* newest = history.getNewestStep();
    // Unsigned subtraction gives the right age even across a wrap of the 32-bit counter.
    const auto age = newest != nullptr ? (uint32_t) (now - newest->time) : 0u;

    // Example: parameter 3 moves at 0 ms and gets a new step {3}. Parameter 5 moves at 20 ms and
    // is merged into {3, 5}. Parameter 3 moves again at 600 ms, past the merge window but covered
    // and under 1000 ms, so the step is only touched. Each merge or touch restamps the step, so a
    // steady stream of moves keeps one step.
    if (newest != nullptr && age < mergeWindowMs
        && (newest->is<UndoStep::ParameterChange>() || newest->is<UndoStep::SeveralParameters>()))
    {
        const bool grows = ! newest->coversParameter (index);
        // For a parameter the step already holds, its first recorded value is kept.
        history.mergeIntoNewestStep (index, oldValue);

        // The step's description changed: let the editor refresh its tooltips.
        if (grows)
            markChanged();
    }
    else if (newest != nullptr && newest->coversParameter (index) && age < touchWindowMs)
    {
        // The step keeps its old value, so one undo goes back to before the whole series of moves.
        history.touchNewestStep();
    }
    else
    {
        history.pushParameterChange (index, oldValue);
        markChanged();
    }
}

void UndoOperations::beginEdit (int index)
{
    const auto& parameter = *manager.getParameter (index);

    if (! parameter.hasFlag (ParameterFlags::noUndo))
    {
        // The step is pushed at the start of the drag with the value before it. recordEdit then
        // ignores this parameter until endEdit.
        history.pushParameterChange (index, parameter.getValueNormalised());
        markChanged();
    }

    // The flag is set even for noUndo parameters, so recordEdit ignores their moves during the
    // drag too.
    editInProgress[(size_t) index] = true;
}

bool UndoOperations::endEdit (int index)
{
    editInProgress[(size_t) index] = false;
    const auto& parameter = *manager.getParameter (index);

    // Nothing is removed while there are redo steps, because popNewestStep works from top.
    if (parameter.hasFlag (ParameterFlags::noUndo) || history.canRedo())
        return false;

    const auto* newest = history.getNewestStep();
    const auto* change = newest != nullptr ? newest->getIf<UndoStep::ParameterChange>() : nullptr;

    // A drag that ends where it began changed nothing.
    if (change == nullptr || change->parameterIndex != index || change->oldValue != parameter.getValueNormalised())
        return false;

    history.popNewestStep();
    markChanged();
    return true;
}

void UndoOperations::recordPresetSwitch()
{
    // Call this before the switch: the step holds the slot current now, which undo selects again.
    history.pushPresetSwitch (manager.getCurrentPreset());
    markChanged();
}

void UndoOperations::recordPresetValues()
{
    // Captures the current slot's name, values and extra attributes. Call this before they are
    // replaced.
    recordPresetValues (manager.getSlot (manager.getCurrentPreset()).name, currentPlainValues(),
                        manager.getCurrentExtraAttributes());
}

void UndoOperations::recordPresetValues (const juce::String& name, const std::vector<double>& values,
                                         const UndoEntry::AttributeMap& extraAttributes)
{
    history.pushPresetValues (name, values, extraAttributes);
    markChanged();
}

void UndoOperations::recordABSwitch()
{
    // Records the A/B state before the switch, which undo switches back to.
    history.pushABSwitch (manager.isStateBActive());
    markChanged();
}

void UndoOperations::recordCopy (bool toB)
{
    // target is the state about to be overwritten, for example B for a copy A to B.
    const auto& target = toB ? manager.getStateB() : manager.getStateA();
    const auto values = storedPlainValues (target, manager.size());

    if (toB)
        history.pushCopyAToB (values, target.extraAttributes, manager.isABLinked());
    else
        history.pushCopyBToA (values, target.extraAttributes, manager.isABLinked());

    markChanged();
}

bool UndoOperations::presetSwitchIf (const std::function<bool()>& change)
{
    // The step is pushed before change() runs, because it must hold the slot current beforehand. A
    // failed change pops it and returns false without markChanged.
    history.pushPresetSwitch (manager.getCurrentPreset());

    if (! change())
    {
        history.popNewestStep();
        return false;
    }

    markChanged();
    return true;
}

bool UndoOperations::renameIf (const std::function<bool()>& change)
{
    // Same order as presetSwitchIf: the name before the rename is captured, then popped if
    // change() fails.
    history.pushRename (manager.getSlot (manager.getCurrentPreset()).name);

    if (! change())
    {
        history.popNewestStep();
        return false;
    }

    markChanged();
    return true;
}

void UndoOperations::dropNewestStep()
{
    history.popNewestStep();
}

int UndoOperations::removeStepsOfPreset (int slotIndex)
{
    // Returns the slot the history says was current before the deleted one, or 0.
    const int next = history.removeStepsOfPreset (slotIndex);
    markChanged();
    return next;
}

//==============================================================================
UndoEntry UndoOperations::makeInverse (const UndoEntry& entry) const
{
    // Read before apply runs, so each inverse holds the model's state as it is now, in the same
    // kind of step.
    const int current = manager.getCurrentPreset();
    const auto normalised = [this] (int index) { return manager.getParameter (index)->getValueNormalised(); };

    auto inverse = std::visit (Overloaded {
        [] (std::monostate) -> UndoStep::Any { return std::monostate(); },
        [&] (const UndoStep::ParameterChange& step) -> UndoStep::Any
        {
            return UndoStep::ParameterChange { step.parameterIndex, normalised (step.parameterIndex) };
        },
        [&] (const UndoStep::PresetSwitch&) -> UndoStep::Any { return UndoStep::PresetSwitch { current }; },
        [&] (const UndoStep::PresetValues&) -> UndoStep::Any
        {
            return UndoStep::PresetValues { currentPlainValues(), manager.getSlot (current).name,
                                            manager.getCurrentExtraAttributes() };
        },
        [&] (const UndoStep::ABSwitch&) -> UndoStep::Any { return UndoStep::ABSwitch { manager.isStateBActive() }; },
        [&] (const UndoStep::CopyAToB&) -> UndoStep::Any { return UndoStep::CopyAToB { captureState (manager, true) }; },
        [&] (const UndoStep::CopyBToA&) -> UndoStep::Any { return UndoStep::CopyBToA { captureState (manager, false) }; },
        [&] (const UndoStep::PresetName&) -> UndoStep::Any { return UndoStep::PresetName { manager.getSlot (current).name }; },
        [&] (const UndoStep::SeveralParameters& step) -> UndoStep::Any
        {
            UndoStep::SeveralParameters reverse;
            for (const auto& entryOfStep : step.parameterValues)
                reverse.parameterValues[entryOfStep.first] = normalised (entryOfStep.first);
            return reverse;
        } }, entry.step);

    return UndoEntry (std::move (inverse), history.now());
}

void UndoOperations::apply (const UndoEntry& entry)
{
    // Each step kind is restored through the manager, and an empty step does nothing.
    std::visit (Overloaded {
        [] (std::monostate) {},
        [this] (const UndoStep::ParameterChange& step) { setNormalised (manager, step.parameterIndex, step.oldValue); },
        [this] (const UndoStep::PresetSwitch& step) { manager.selectPreset (step.presetIndex, true); },
        [this] (const UndoStep::PresetValues& step)
        {
            // Values come first, then the name of the slot current now, then the attributes are
            // merged over the current ones.
            setPlainValues (manager, step.values);
            restoreCurrentName (manager, step.name);
            manager.mergeExtraAttributes (step.extraAttributes);
        },
        [this] (const UndoStep::ABSwitch& step) { manager.switchAB (step.abState); },
        [this] (const UndoStep::CopyAToB& step) { restoreCopiedOver (manager, step, true); },
        [this] (const UndoStep::CopyBToA& step) { restoreCopiedOver (manager, step, false); },
        [this] (const UndoStep::PresetName& step) { restoreCurrentName (manager, step.name); },
        [this] (const UndoStep::SeveralParameters& step)
        {
            for (const auto& [index, value] : step.parameterValues)
                setNormalised (manager, index, value);
        } }, entry.step);
}

juce::String UndoOperations::describe (const UndoEntry& entry) const
{
    return std::visit (Overloaded {
        [] (std::monostate) { return juce::String(); },
        [this] (const UndoStep::ParameterChange& step)
        {
            return "Change " + quoted (manager.getParameter (step.parameterIndex)->getName())
                 + " parameter value back to " + valueText (manager, step.parameterIndex, step.oldValue);
        },
        [this] (const UndoStep::PresetSwitch& step)
        {
            // A slot index that is no longer valid gives an empty quoted name.
            const auto name = manager.isValidSlot (step.presetIndex) ? manager.getSlot (step.presetIndex).name
                                                                     : juce::String();
            return "Change the current preset back to " + quoted (name);
        },
        [] (const UndoStep::PresetValues& step) { return "Restore " + quoted (step.name) + " preset values"; },
        [] (const UndoStep::ABSwitch& step) { return juce::String ("Restore A/B back to ") + (step.abState ? "B" : "A"); },
        [] (const UndoStep::CopyAToB& step)
        {
            return juce::String (step.initialState ? "Revert A>B to initial state"
                                                   : "Restore overwritten values by copy A>B operation");
        },
        [] (const UndoStep::CopyBToA& step)
        {
            return juce::String (step.initialState ? "Revert B>A to initial state"
                                                   : "Restore overwritten values by copy B>A operation");
        },
        [] (const UndoStep::PresetName& step) { return "Restore the preset name back to " + quoted (step.name); },
        [this] (const UndoStep::SeveralParameters& step) { return describeSeveral (manager, step); } }, entry.step);
}

//==============================================================================
bool UndoOperations::undo()
{
    return stepThroughHistory (false);
}

bool UndoOperations::redo()
{
    return stepThroughHistory (true);
}

bool UndoOperations::stepThroughHistory (bool forward)
{
    // Undo reads the entry before the cursor and redo the entry at it. When there is none, this
    // returns false and changes nothing.
    UndoEntry entry;
    if (! (forward ? history.getRedoStep (entry) : history.getUndoStep (entry)))
        return false;

    // The inverse is taken before the step changes the model, and stored where
    // the step was so the opposite direction restores what is there now.
    const auto inverse = makeInverse (entry);
    apply (entry);

    if (forward)
        history.storeAndAdvance (inverse);
    else
        history.retreatAndStore (inverse);

    markChanged();
    return true;
}

juce::String UndoOperations::getUndoText() const
{
    UndoEntry entry;
    // Empty when there is nothing to undo.
    return history.getUndoStep (entry) ? describe (entry) : juce::String();
}

juce::String UndoOperations::getRedoText() const
{
    UndoEntry entry;
    // Describes the inverse that the last undo stored at the cursor, or is empty when there is
    // nothing to redo.
    return history.getRedoStep (entry) ? describe (entry) : juce::String();
}
