#include "core/undo/UndoEntry.h"

void UndoEntry::reset (uint32_t now)
{
    *this = UndoEntry();
    time = now;
}

bool UndoEntry::coversParameter (int i) const
{
    if (kind == parameterChange)
        return parameterIndex == i;

    if (kind == severalParameters)
        return parameterValues.count (i) != 0;

    return false;
}
