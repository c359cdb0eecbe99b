/*
 * Clears an entry back to the empty step, and tells whether its step restores a given parameter,
 * alone or among several.
 */
#include "core/undo/UndoEntry.h"

void UndoEntry::reset (uint32_t now)
{
    step = std::monostate();
    time = now;
}

bool UndoEntry::coversParameter (int i) const
{
    if (const auto* change = getIf<UndoStep::ParameterChange>())
        return change->parameterIndex == i;

    if (const auto* several = getIf<UndoStep::SeveralParameters>())
        return several->parameterValues.count (i) != 0;

    return false;
}
