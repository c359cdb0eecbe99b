/*
 * Fills the process-wide table by asking a lookup callback for each function name and casting the
 * address to that field's type. A name the lookup does not know leaves its field null. clear
 * resets every field, filled included, so the table can be filled again.
 */
#include "core/reaper/ReaperFunctionTable.h"

namespace
{
template <typename Function>
void lookUp (Function& target, const ReaperFunctionTable::Lookup& lookup, const char* name)
{
    target = reinterpret_cast<Function> (lookup (name));
}
}

void ReaperFunctionTable::fillFrom (const Lookup& lookup)
{
    lookUp (GetCursorPosition, lookup, "GetCursorPosition");
    lookUp (Audio_IsRunning, lookup, "Audio_IsRunning");
    lookUp (GetTakeName, lookup, "GetTakeName");
    lookUp (GetSetMediaTrackInfo_String, lookup, "GetSetMediaTrackInfo_String");
    lookUp (OnPlayButton, lookup, "OnPlayButton");
    lookUp (OnStopButton, lookup, "OnStopButton");
    lookUp (CSurf_OnRecord, lookup, "CSurf_OnRecord");
    lookUp (CSurf_OnStop, lookup, "CSurf_OnStop");
    lookUp (CSurf_GoStart, lookup, "CSurf_GoStart");
    lookUp (SetEditCurPos, lookup, "SetEditCurPos");
    // This is set even when every lookup returned null, so later instances do not ask again.
    filled = true;
}

void ReaperFunctionTable::clear()
{
    *this = ReaperFunctionTable();
}

ReaperFunctionTable& ReaperFunctionTable::shared()
{
    static ReaperFunctionTable table;
    return table;
}
