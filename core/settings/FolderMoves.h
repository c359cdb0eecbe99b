#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <variant>

#include <sys/types.h>

// What the local data code (an import, its recovery at the next start, a
// deletion) asks of the file system when it moves, makes or removes an entry
// of the user's data by its name: rename(2), mkdir(2), unlink(2) and
// rmdir(2), behind one small interface. The system's calls unless a test
// puts its own in place: one that refuses them as a mount point does (the
// folder itself is busy, its entries cannot leave its file system), which no
// test can mount, or one that ends the process after any one of them.
//
// Any thread; the one in use is process-wide.
class FolderMoves
{
public:
    virtual ~FolderMoves() = default;

    // As rename(2): 0, or -1 with errno set.
    virtual int rename (const char* from, const char* to) = 0;

    // As rmdir(2): 0, or -1 with errno set.
    virtual int removeFolder (const char* path) = 0;

    // As unlink(2): 0, or -1 with errno set.
    virtual int removeFile (const char* path) = 0;

    // As mkdir(2): 0, or -1 with errno set.
    virtual int makeFolder (const char* path, mode_t mode) = 0;

    // Whether two folders lie on one file system (their devices, as stat(2)
    // tells them), so that entries may be renamed from one into the other.
    // A bind mount tells one device and still refuses such renames.
    virtual bool onOneFileSystem (const char* folder, const char* otherFolder) = 0;

    // The one in use: the system's unless a test installed another.
    static FolderMoves& get();

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (FolderMoves& replacement);
        ~ScopedOverride();

    private:
        FolderMoves* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };

    //==============================================================================
    // A rename through the one in use, and nothing else (JUCE's move falls
    // back to copying and deleting, the slow, breakable way round for the
    // user's data). Failed with the system's words: "<from>" could not be
    // moved to "<to>" (<why>).
    [[nodiscard]] static WriteResult move (const juce::File& from, const juce::File& to);

    // Every name in folder but "." and "..": links, named pipes, devices and
    // sockets included, none followed, each the bytes it is (PathBytes::asString).
    // Or why it cannot be listed (also when a name holds bytes that
    // juce::String cannot keep as they are).
    [[nodiscard]] static std::variant<juce::StringArray, juce::String> namesIn (const juce::File& folder);

    // Removes a file, or a folder with everything in it, never following a
    // link (a link is removed as a link; juce::File::deleteRecursively takes
    // a socket for a folder and cannot remove it). Written when nothing is
    // left at that path (also when nothing was there); otherwise as much as
    // could go is gone, and the first thing that could not be removed is
    // named with the system's words. Files and folders are removed through
    // the one in use. Any thread but the audio thread.
    [[nodiscard]] static WriteResult removeTree (const juce::File& fileOrFolder);
};

// The system's calls.
class SystemFolderMoves final : public FolderMoves
{
public:
    int rename (const char* from, const char* to) override;
    int removeFolder (const char* path) override;
    int removeFile (const char* path) override;
    int makeFolder (const char* path, mode_t mode) override;
    bool onOneFileSystem (const char* folder, const char* otherFolder) override;
};
