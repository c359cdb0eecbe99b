#pragma once

#include "core/settings/FolderMoves.h"

#include <condition_variable>
#include <mutex>

// Renames as the system makes them (or the folder moves installed before
// this), except that the first one off the message thread waits until the
// test lets go (or the suite's hang bound has passed): an import then holds
// the data folder, its package unpacked and checked, its first change to the
// data folder not yet made. Renames on the message thread are counted: an
// import run there makes them. Installs itself for as long as it lives.
class HeldAtFirstRename final : public FolderMoves
{
public:
    HeldAtFirstRename();

    int rename (const char* from, const char* to) override;
    int removeFolder (const char* path) override;
    int removeFile (const char* path) override;
    int makeFolder (const char* path, mode_t mode) override;
    bool onOneFileSystem (const char* folder, const char* otherFolder) override;

    // A rename waits now.
    bool isHeld();
    void letGo();

    int renamesOnMessageThread = 0;

private:
    FolderMoves& next;
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false, released = false;
    ScopedOverride scopedOverride;
};
