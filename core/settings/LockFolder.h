#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <string>
#include <variant>
#include <vector>

#include <sys/stat.h>

// The folder of the user's own beside a data folder where processes meet on
// file: the shared files' locks (SharedFileLock), the claim of the folder as
// a whole (FolderClaimFile), the record of an import's swap (ImportJournal)
// and the notices of what was done to the data that no editor has told yet
// (ImportNoticeFile). "<parent>/.<folder name>.locks", which nobody else may
// write in: it is made 0700 and checked at every opening (this user's, no
// link, written by nobody else), and every file in it is opened without
// following links and refused when it is not the user's, is no regular file
// or has other names besides, so no other user can make, hold, swap or plant
// one. (Root, as a host run with sudo, uses the ones of the user whose folder
// it works in and gives that user the ones it makes.)
//
// Functions only; any thread but the audio thread (file I/O).
namespace LockFolder
{
// The bytes of the lock folder's path for the folder whose path is folder.
[[nodiscard]] std::string of (const std::string& folder);

// A descriptor that closes itself.
class Fd
{
public:
    explicit Fd (int f = -1) noexcept : fd (f) {}
    ~Fd();
    Fd (Fd&& other) noexcept : fd (other.release()) {}
    Fd& operator= (Fd&& other) noexcept;

    int get() const noexcept { return fd; }
    int release() noexcept;

private:
    int fd;
    JUCE_DECLARE_NON_COPYABLE (Fd)
};

// A file in a lock folder (its path's bytes) opened read-write and checked,
// made (0600) when missing; or why it is refused, in words for the user.
[[nodiscard]] std::variant<Fd, juce::String> openFile (const std::string& path);

// The same without making it: an empty Fd when there is none.
[[nodiscard]] std::variant<Fd, juce::String> openExisting (const std::string& path);

// The bytes of the file at path (in a lock folder), opened and checked as
// openExisting does and refused when others may read or write it (the
// folder's files are made 0600): nothing when there is none, else the bytes,
// or why they cannot be used (refused, unreadable, larger than maxBytes), in
// words for the user. Reads at most maxBytes + 1 bytes.
struct Absent {};
[[nodiscard]] std::variant<Absent, std::string, juce::String> readFile (const std::string& path, std::size_t maxBytes);

// The names in the lock folder whose path is folder that begin with prefix
// (none when it cannot be opened or checked).
[[nodiscard]] std::vector<std::string> namesStartingWith (const std::string& folder, const std::string& prefix);

// Removes the file at path (in a lock folder) that kept something until it
// was used (a notice told): Taken when this call removed it, Absent when it
// was not there (another process removed it first), or why it stays, in
// words for the user (a lock folder the user may not write in).
struct Taken {};
[[nodiscard]] std::variant<Taken, Absent, juce::String> takeFile (const std::string& path);

// Where the bytes of a file written in a lock folder go. The notices of what
// was done to the data (ImportNoticeFile), words for the user, go through
// the disk in use (DiskWrites), as every file the user is told of does, so
// that a full disk (FillingDisk in the tests) fails them as it fails the
// user's files. An import's record goes to the system at once: the tests of
// an import count the disk's writes and bytes as the data's own.
enum class BytesTo
{
    system,
    diskInUse
};

// Replaces the file at path (in a lock folder) whole with bytes: a new file
// beside it, synced, renamed over it, the folder synced. A failure leaves
// the old one as it was.
[[nodiscard]] WriteResult replaceFile (const std::string& path, const std::string& bytes, BytesTo to = BytesTo::system);

// Removes the file at path (in a lock folder), the removal synced; written
// also when there was none.
[[nodiscard]] WriteResult removeFile (const std::string& path);

// Renames the file at path to newName in the same lock folder (kept aside).
[[nodiscard]] WriteResult renameFile (const std::string& path, const std::string& newName);

// This user's, as the lock folder's files must be: its own, or (for root,
// acting in a user's folders) that of the owner of the folder it lies in.
[[nodiscard]] bool isOwnedHere (uid_t owner, const struct stat& folder);
} // namespace LockFolder
