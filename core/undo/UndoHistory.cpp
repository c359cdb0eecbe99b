#include "core/undo/UndoHistory.h"

#include <vector>

UndoHistory::UndoHistory (int count)
    : parameterCount (count),
      clock ([] { return (uint32_t) juce::Time::getMillisecondCounter(); })
{
    for (auto& entry : entries)
        entry.reset (now());
}

void UndoHistory::setClock (Clock newClock)
{
    if (newClock)
        clock = std::move (newClock);
}

uint32_t UndoHistory::now() const
{
    return clock();
}

UndoEntry UndoHistory::makeStep (int kind) const
{
    UndoEntry step;
    step.reset (now());
    step.kind = kind;
    return step;
}

void UndoHistory::pushStep (const UndoEntry& step)
{
    top = cursor;
    entries[(size_t) top] = step;
    top = wrap (top + 1);
    cursor = top;

    if (cursor == start)
        start = wrap (start + 1);
}

void UndoHistory::pushParameterChange (int parameterIndex, float normalisedValue)
{
    auto step = makeStep (UndoEntry::parameterChange);
    step.parameterIndex = parameterIndex;
    step.oldValue = normalisedValue;
    pushStep (step);
}

void UndoHistory::pushPresetSwitch (int slotIndex)
{
    auto step = makeStep (UndoEntry::presetSwitch);
    step.presetIndex = slotIndex;
    pushStep (step);
}

void UndoHistory::pushPresetValues (const juce::String& name, const std::vector<double>& values,
                                    const UndoEntry::AttributeMap& extraAttributes)
{
    auto step = makeStep (UndoEntry::presetValues);
    step.name = name;
    step.values = values;
    step.extraAttributes = extraAttributes;
    pushStep (step);
}

void UndoHistory::pushABSwitch (bool stateB)
{
    auto step = makeStep (UndoEntry::abSwitch);
    step.abState = stateB;
    pushStep (step);
}

UndoEntry UndoHistory::makeCopyStep (int kind, const std::vector<double>& values,
                                     const UndoEntry::AttributeMap& extraAttributes, bool linked) const
{
    auto step = makeStep (kind);
    step.initialState = linked;

    // While A and B are linked, undoing the copy only relinks them: nothing to keep.
    if (! linked)
    {
        step.values = values;
        step.extraAttributes = extraAttributes;
    }

    return step;
}

void UndoHistory::pushCopyAToB (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked)
{
    pushStep (makeCopyStep (UndoEntry::copyAToB, values, extraAttributes, linked));
}

void UndoHistory::pushCopyBToA (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked)
{
    pushStep (makeCopyStep (UndoEntry::copyBToA, values, extraAttributes, linked));
}

void UndoHistory::pushRename (const juce::String& name)
{
    auto step = makeStep (UndoEntry::presetName);
    step.name = name;
    pushStep (step);
}

void UndoHistory::popNewestStep()
{
    if (top == start)
        return;

    top = wrap (top - 1);
    cursor = top;
}

const UndoEntry* UndoHistory::getNewestStep() const
{
    if (cursor == start)
        return nullptr;

    return &entries[(size_t) wrap (cursor - 1)];
}

bool UndoHistory::mergeIntoNewestStep (int parameterIndex, float normalisedValue)
{
    if (cursor == start)
        return false;

    auto& step = entries[(size_t) wrap (cursor - 1)];

    if (step.kind == UndoEntry::parameterChange && step.parameterIndex != parameterIndex)
    {
        step.kind = UndoEntry::severalParameters;
        step.parameterValues.clear();
        step.parameterValues[step.parameterIndex] = step.oldValue;
        step.parameterIndex = 0;
        step.oldValue = 0.0f;
    }

    if (step.kind == UndoEntry::severalParameters)
        step.parameterValues.emplace (parameterIndex, normalisedValue); // the first value recorded wins

    step.time = now();
    return true;
}

bool UndoHistory::touchNewestStep()
{
    if (cursor == start)
        return false;

    entries[(size_t) wrap (cursor - 1)].time = now();
    return true;
}

bool UndoHistory::getUndoStep (UndoEntry& out) const
{
    if (cursor == start)
        return false;

    out = entries[(size_t) wrap (cursor - 1)];
    return true;
}

bool UndoHistory::getRedoStep (UndoEntry& out) const
{
    if (cursor == top)
        return false;

    out = entries[(size_t) cursor];
    return true;
}

bool UndoHistory::retreatAndStore (const UndoEntry& step)
{
    if (cursor == start)
        return false;

    cursor = wrap (cursor - 1);
    entries[(size_t) cursor] = step;
    return true;
}

bool UndoHistory::storeAndAdvance (const UndoEntry& step)
{
    if (cursor == top)
        return false;

    entries[(size_t) cursor] = step;
    cursor = wrap (cursor + 1);
    return true;
}

int UndoHistory::removeStepsOfPreset (int slotIndex)
{
    top = cursor;
    int answer = -1;

    const int count = getUndoCount();
    auto at = [this] (int stepsBack) -> UndoEntry& { return entries[(size_t) wrap (cursor - 1 - stepsBack)]; };

    // Newest to oldest, tracking the slot that was current when each step was made.
    int current = slotIndex;
    for (int n = 0; n < count; ++n)
    {
        auto& step = at (n);

        switch (step.kind)
        {
            case UndoEntry::presetSwitch:
                current = step.presetIndex;
                if (current == slotIndex)
                    step.kind = UndoEntry::empty;
                else if (answer < 0)
                    answer = current;
                break;

            case UndoEntry::parameterChange:
            case UndoEntry::presetValues:
            case UndoEntry::presetName:
            case UndoEntry::severalParameters:
                if (current == slotIndex)
                    step.kind = UndoEntry::empty;
                break;

            default:
                break;
        }
    }

    // Switches that would lead back to the deleted slot, or that the removals
    // made redundant, go too.
    int target = slotIndex;
    for (int n = 0; n < count; ++n)
    {
        auto& step = at (n);

        if (step.kind != UndoEntry::presetSwitch)
            continue;

        if (step.presetIndex == target)
            step.kind = UndoEntry::empty;
        else
            target = step.presetIndex;
    }

    std::vector<UndoEntry> kept;
    kept.reserve ((size_t) count);
    for (int n = count - 1; n >= 0; --n)
        if (at (n).kind != UndoEntry::empty)
            kept.push_back (at (n));

    if (! kept.empty() && kept.back().kind == UndoEntry::presetSwitch && kept.back().presetIndex == answer)
        kept.pop_back();

    const auto stamp = now();
    for (auto& entry : entries)
        entry.reset (stamp);

    for (size_t i = 0; i < kept.size(); ++i)
        entries[i] = kept[i];

    start = 0;
    cursor = top = (int) kept.size();

    return answer < 0 ? 0 : answer;
}
