/*
 * Keeps the undo history as a fixed ring indexed by start, cursor and top, each reduced modulo the
 * capacity by wrap. A push writes at the cursor and drops every redoable step. Undo and redo move
 * the cursor over one entry, which the caller overwrites with its reverse step. Merging and
 * touching change only the entry just before the cursor. Deleting a preset scrubs its steps and
 * rebuilds the ring from index 0 with nothing to redo.
 */
#include "core/undo/UndoHistory.h"

#include <vector>

namespace
{
UndoStep::StateCopy makeStateCopy (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes,
                                   bool linked)
{
    // While A and B are linked, undoing the copy only relinks them: nothing to keep.
    if (linked)
        return { true, {}, {} };

    return { false, values, extraAttributes };
}

// Steps that change the values or the name of the slot that was current when
// they were made.
bool belongsToItsPreset (const UndoEntry& entry)
{
    // Preset switches, A/B switches and copies are left out, so they survive when a preset's steps
    // are removed.
    return entry.is<UndoStep::ParameterChange>() || entry.is<UndoStep::PresetValues>()
        || entry.is<UndoStep::PresetName>() || entry.is<UndoStep::SeveralParameters>();
}
} // namespace

UndoHistory::UndoHistory (int count)
    : parameterCount (count),
      clock ([] { return (uint32_t) juce::Time::getMillisecondCounter(); })
{
    for (auto& entry : entries)
        entry.reset (now());
}

void UndoHistory::setClock (Clock newClock)
{
    // An empty function is ignored, so now() always has a callable clock.
    if (newClock)
        clock = std::move (newClock);
}

uint32_t UndoHistory::now() const
{
    return clock();
}

void UndoHistory::pushStep (const UndoEntry& step)
{
    // Setting top to the cursor first discards every redoable step before the new one is written.
    top = cursor;
    entries[(size_t) top] = step;
    top = wrap (top + 1);
    cursor = top;

    // The cursor caught up with start, so the ring is full and the oldest step is lost. From
    // empty, the 256th push moves start to 1, leaving 255 undoable steps.
    if (cursor == start)
        start = wrap (start + 1);
}

void UndoHistory::push (UndoStep::Any step)
{
    pushStep (UndoEntry (std::move (step), now()));
}

void UndoHistory::pushParameterChange (int parameterIndex, float normalisedValue)
{
    push (UndoStep::ParameterChange { parameterIndex, normalisedValue });
}

void UndoHistory::pushPresetSwitch (int slotIndex)
{
    push (UndoStep::PresetSwitch { slotIndex });
}

void UndoHistory::pushPresetValues (const juce::String& name, const std::vector<double>& values,
                                    const UndoEntry::AttributeMap& extraAttributes)
{
    push (UndoStep::PresetValues { values, name, extraAttributes });
}

void UndoHistory::pushABSwitch (bool stateB)
{
    push (UndoStep::ABSwitch { stateB });
}

void UndoHistory::pushCopyAToB (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked)
{
    push (UndoStep::CopyAToB { makeStateCopy (values, extraAttributes, linked) });
}

void UndoHistory::pushCopyBToA (const std::vector<double>& values, const UndoEntry::AttributeMap& extraAttributes, bool linked)
{
    push (UndoStep::CopyBToA { makeStateCopy (values, extraAttributes, linked) });
}

void UndoHistory::pushRename (const juce::String& name)
{
    push (UndoStep::PresetName { name });
}

void UndoHistory::popNewestStep()
{
    // This checks top, not cursor: top moves back one and the cursor lands on it, taking back the
    // newest push.
    if (top == start)
        return;

    top = wrap (top - 1);
    cursor = top;
}

const UndoEntry* UndoHistory::getNewestStep() const
{
    if (cursor == start)
        return nullptr;

    // wrap turns cursor - 1 = -1 into 255.
    return &entries[(size_t) wrap (cursor - 1)];
}

bool UndoHistory::mergeIntoNewestStep (int parameterIndex, float normalisedValue)
{
    if (cursor == start)
        return false;

    auto& entry = newestStep();

    // Example: {3: 0.2} merged with (5, 0.7) becomes {3: 0.2, 5: 0.7}, and a later (3, 0.9) keeps
    // 0.2 because emplace does not overwrite. A change of the same parameter, or any other kind of
    // step, only gets a new time.
    if (const auto* change = entry.getIf<UndoStep::ParameterChange>(); change != nullptr && change->parameterIndex != parameterIndex)
        entry.step = UndoStep::SeveralParameters { { { change->parameterIndex, change->oldValue } } };

    if (auto* several = std::get_if<UndoStep::SeveralParameters> (&entry.step))
        several->parameterValues.emplace (parameterIndex, normalisedValue); // the first value recorded wins

    entry.time = now();
    return true;
}

bool UndoHistory::touchNewestStep()
{
    if (cursor == start)
        return false;

    newestStep().time = now();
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

    // The reverse step overwrites the undone entry, which becomes the next redo step.
    cursor = wrap (cursor - 1);
    entries[(size_t) cursor] = step;
    return true;
}

bool UndoHistory::storeAndAdvance (const UndoEntry& step)
{
    if (cursor == top)
        return false;

    // The reverse step overwrites the redone entry, which becomes the next undo step.
    entries[(size_t) cursor] = step;
    cursor = wrap (cursor + 1);
    return true;
}

int UndoHistory::removeStepsOfPreset (int slotIndex)
{
    // Redo steps are discarded first, so only undoable steps are scanned and kept.
    top = cursor;
    int answer = -1;

    const int count = getUndoCount();
    auto at = [this] (int stepsBack) -> UndoEntry& { return entries[(size_t) wrap (cursor - 1 - stepsBack)]; };

    // Newest to oldest, tracking the slot that was current when each step was
    // made: a switch tells which slot was current before it. A/B steps stay.
    int current = slotIndex;
    for (int n = 0; n < count; ++n)
    {
        auto& entry = at (n);

        if (const auto* presetSwitch = entry.getIf<UndoStep::PresetSwitch>())
        {
            // Steps older than this switch were made while presetIndex was current. The newest
            // switch from another slot gives the answer.
            current = presetSwitch->presetIndex;
            if (current == slotIndex)
                entry.reset (entry.time);
            else if (answer < 0)
                answer = current;
        }
        else if (belongsToItsPreset (entry) && current == slotIndex)
        {
            entry.reset (entry.time);
        }
    }

    // Switches that would lead back to the deleted slot, or that the removals
    // made redundant, go too.
    int target = slotIndex;
    // Switches to slotIndex were already cleared. Here a switch goes when it names the same slot
    // as the newer switch kept before it: switches (newest first) to 2, 2, 4 keep one 2 and the 4.
    for (int n = 0; n < count; ++n)
    {
        auto& entry = at (n);
        const auto* presetSwitch = entry.getIf<UndoStep::PresetSwitch>();

        if (presetSwitch == nullptr)
            continue;

        if (presetSwitch->presetIndex == target)
            entry.reset (entry.time);
        else
            target = presetSwitch->presetIndex;
    }

    std::vector<UndoEntry> kept;
    kept.reserve ((size_t) count);
    // Survivors are collected oldest first, which keeps their order in the rebuilt ring.
    for (int n = count - 1; n >= 0; --n)
        if (! at (n).isEmpty())
            kept.push_back (at (n));

    // A newest surviving switch back to the returned slot is dropped as well.
    if (! kept.empty())
        if (const auto* last = kept.back().getIf<UndoStep::PresetSwitch>(); last != nullptr && last->presetIndex == answer)
            kept.pop_back();

    const auto stamp = now();
    // All entries are cleared so that nothing stale lies beyond top. At most 255 survivors fit
    // from index 0.
    for (auto& entry : entries)
        entry.reset (stamp);

    for (size_t i = 0; i < kept.size(); ++i)
        entries[i] = kept[i];

    start = 0;
    cursor = top = (int) kept.size();

    // 0 when no switch from another slot was found.
    return answer < 0 ? 0 : answer;
}
