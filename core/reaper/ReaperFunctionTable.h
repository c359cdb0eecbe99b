#pragma once

#include <functional>

class MediaTrack;
class MediaItem_Take;

// The REAPER extension API functions this plug-in calls. REAPER hands out one
// address per function name; the table is filled once per process, by the first
// instance that finds REAPER, and only read afterwards (all on the message thread).
struct ReaperFunctionTable
{
    double (*GetCursorPosition)() = nullptr;
    int (*Audio_IsRunning)() = nullptr;
    const char* (*GetTakeName) (MediaItem_Take* take) = nullptr;
    bool (*GetSetMediaTrackInfo_String) (MediaTrack* track, const char* parameterName, char* buffer, bool setNewValue) = nullptr;
    void (*OnPlayButton)() = nullptr;
    void (*OnStopButton)() = nullptr;
    void (*CSurf_OnRecord)() = nullptr;
    void (*CSurf_OnStop)() = nullptr;
    void (*CSurf_GoStart)() = nullptr;
    void (*SetEditCurPos) (double time, bool moveView, bool seekPlay) = nullptr;

    bool filled = false;

    using Lookup = std::function<void* (const char* functionName)>;

    // Asks `lookup` for every function above and marks the table filled.
    void fillFrom (const Lookup& lookup);

    // Forgets every address (the table can then be filled again).
    void clear();

    // The table shared by every instance of the process.
    static ReaperFunctionTable& shared();
};
