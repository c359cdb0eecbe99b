#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

// The one way the plug-in writes a file of the user's data: the settings and
// preset files, exported packages, the backup an import makes and the files
// it unpacks. A file is never rewritten in place. Its bytes go to a new
// hidden file beside it ("." + name + ".sml-write-<random>.tmp"); every byte must be
// stored (a disk that takes fewer fails the write), the new file is synced,
// its size checked against what was written (and, for a whole file handed
// over at once, its bytes read back and compared), and only then is it
// renamed over the old one. A write that fails at any step removes the new
// file and leaves the old one byte for byte as it was; the caller learns why.
//
// A target that is a link to a regular file stays a link: the file it leads
// to is the one replaced. A folder, named pipe, device or socket at the
// target (or a link to one) is no file of the user's data: it is left as it
// is and the write fails.
//
// A file that replaces another keeps the other's owner, group and permission
// bits (its owner can always read and write it). Where this process may not
// give the new file the old one's owner or group and someone would lose the
// file by it (a host run with sudo on a file of a user's, when the system
// refuses root that), the write fails and says why: the old file stays. Until
// it has them the new file is readable by its maker alone, so no step shows
// the bytes to more people than the old file did. A new file is made with
// 0644, less the process's umask (made by root in another user's folder, it
// is that user's: FileOwners::handOver).
//
// While it is written, the new file is locked (flock) by the writer, until
// it has taken the target's place or been removed: what an interrupted write
// leaves is told from a write under way by that lock alone
// (removeAbandonedTemporaries). The new file's name carries a marker of its
// own (TemporaryNames), so that nothing else is ever taken for one.
//
// Paths are taken as bytes (PathBytes): a folder named in Latin-1 is
// written in as it is.
//
// Many files written together (an import) may leave the syncing to the
// caller: written with Sync::later, and the whole file system synced once
// with syncFileSystemOf before the files are relied on.
//
// The disk is reached through DiskWrites, which tests replace. POSIX; any
// thread, one writer per target at a time (the callers hold the file's lock).
class VerifiedFileWriter final : public juce::OutputStream
{
public:
    enum class Sync
    {
        now,   // the file, and its folder after the rename, reach the disk before commit returns
        later  // the caller syncs the file system once for many files (syncFileSystemOf)
    };

    // Makes the new file beside target; a failure to make it is reported by commit.
    explicit VerifiedFileWriter (const juce::File& target, Sync sync = Sync::now);
    // Without a commit that worked, the new file is removed and the target left alone.
    ~VerifiedFileWriter() override;

    // The file replaced at commit: the one named, or the file a link named leads to.
    const juce::File& getTarget() const noexcept { return target; }

    // Why the write has failed so far (the disk took no more, the new file
    // could not be made); empty while everything went well.
    const juce::String& getProblem() const noexcept { return problem; }

    // Stores all of it, or fails the write for good (commit then says why).
    bool write (const void* data, size_t numBytes) override;
    // Nothing to do: each write goes to the system at once, and commit syncs.
    void flush() override {}
    juce::int64 getPosition() override { return position; }
    // Only where the stream already is: the writer appends.
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }

    // Checks the new file (every byte written, synced, the size the disk
    // reports) and renames it over the target. Once only.
    [[nodiscard]] WriteResult commit();

    //==============================================================================
    // The whole file at once; its bytes are read back and compared before it
    // takes the target's place.
    [[nodiscard]] static WriteResult replaceFile (const juce::File& target, const void* data, size_t numBytes,
                                                  Sync sync = Sync::now);

    // A copy of source as target (its modification time taken along), read
    // through BoundedFile: a source that is no regular file, cannot be read
    // whole or holds more than maxBytes fails the copy. One that grows
    // meanwhile is copied as far as it went when its end was reached.
    [[nodiscard]] static WriteResult copyFile (const juce::File& source, const juce::File& target, Sync sync,
                                               std::size_t maxBytes);

    // One sync of everything on the file system that holds folder: files
    // written with Sync::later below it, and the renames that put them there.
    [[nodiscard]] static WriteResult syncFileSystemOf (const juce::File& folder);

    // Removes from the data folder (its bytes) the new files that interrupted
    // writes of settings files left, as the one rule for the plug-in's own
    // tells them (TemporaryNames::ownEntry: names this writer gives the new
    // file of a ".conf" file, and the previous release's new files of its
    // two settings files that stand beside them), that are regular files of
    // this user (links are never followed) and that no write holds locked at
    // that moment. Every other file stays, whatever its name.
    // Waits for nothing (a write under way keeps its file); returns how many
    // it removed.
    static int removeAbandonedTemporaries (const std::string& folder);

private:
    [[nodiscard]] WriteResult finish (const void* expected);
    void fail (const juce::String& why);
    [[nodiscard]] juce::String compareWith (const void* expected) const;
    void removeTemporary();
    bool makeTemporary (bool replacing);

    const juce::File target;
    const Sync sync;
    std::string targetPath, temporaryPath; // bytes
    int fd = -1;
    juce::int64 position = 0;
    juce::String problem;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE (VerifiedFileWriter)
};
