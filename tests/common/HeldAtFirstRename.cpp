#include "tests/common/HeldAtFirstRename.h"

#include "tests/common/WaitLimits.h"

#include <juce_events/juce_events.h>

HeldAtFirstRename::HeldAtFirstRename() : next (FolderMoves::get()), scopedOverride (*this) {}

int HeldAtFirstRename::rename (const char* from, const char* to)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        ++renamesOnMessageThread;
        return next.rename (from, to);
    }

    {
        std::unique_lock<std::mutex> guard (lock);

        if (! reached)
        {
            reached = true;
            changed.notify_all();
            changed.wait_for (guard, WaitLimits::hang(), [this] { return released; });
        }
    }

    return next.rename (from, to);
}

int HeldAtFirstRename::removeFolder (const char* path)
{
    return next.removeFolder (path);
}

int HeldAtFirstRename::removeFile (const char* path)
{
    return next.removeFile (path);
}

int HeldAtFirstRename::makeFolder (const char* path, mode_t mode)
{
    return next.makeFolder (path, mode);
}

bool HeldAtFirstRename::onOneFileSystem (const char* folder, const char* otherFolder)
{
    return next.onOneFileSystem (folder, otherFolder);
}

bool HeldAtFirstRename::isHeld()
{
    const std::lock_guard<std::mutex> guard (lock);
    return reached && ! released;
}

void HeldAtFirstRename::letGo()
{
    const std::lock_guard<std::mutex> guard (lock);
    released = true;
    changed.notify_all();
}
