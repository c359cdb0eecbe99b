/*
 * Takes, tests and gives up claims on a data folder through single-byte OFD locks on its claim
 * file, opened fresh for each call so that a claim belongs to one open file. take locks byte 0
 * without waiting, then the byte naming its operation, and hands the descriptor to a Held whose
 * destruction closes it and frees every lock it took. Held::closeWrites then takes byte 4 for
 * writing, polling until the Writing read locks held by writers at work are gone. whatHolds and
 * isImportUnderWay only test bytes from a separate descriptor.
 */
#include "core/settings/FolderClaimFile.h"

#include "core/settings/PathBytes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// Offsets of the one-byte ranges in the claim file; each lock below covers exactly one of them.
constexpr off_t wholeByte = 0, importByte = 1, deletionByte = 2, exportByte = 3, writesByte = 4;

struct flock rangeOf (short type, off_t start)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = 1;
    range.l_pid = 0; // required for the locks of the open file
    return range;
}

// 0, or the errno (EAGAIN / EACCES: held elsewhere).
int lockRange (int fd, short type, off_t start)
{
    auto range = rangeOf (type, start);

    // F_OFD_SETLK never waits: a conflict comes back at once as EAGAIN or EACCES, and only an
    // interrupted call is tried again.
    for (;;)
    {
        if (::fcntl (fd, F_OFD_SETLK, &range) == 0)
            return 0;

        if (errno != EINTR)
            return errno;
    }
}

bool isHeld (int fd, off_t start)
{
    auto range = rangeOf (F_WRLCK, start);
    // F_OFD_GETLK asks about a write lock, which any read or write lock from another open file
    // conflicts with, so either kind reports the byte held; this descriptor's own locks never
    // conflict with it.
    return ::fcntl (fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

bool isHeldElsewhere (int error)
{
    return error == EAGAIN || error == EACCES;
}

juce::String claimErrorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String whatHoldsOpen (int fd)
{
    // Bytes are tested in a fixed order and the first one held names the refusal; a holder of byte
    // 0 with no label byte taken yet reads as otherUnderWay.
    if (isHeld (fd, importByte))
        return FolderClaimFile::importUnderWay;

    if (isHeld (fd, deletionByte))
        return FolderClaimFile::deletionUnderWay;

    if (isHeld (fd, exportByte))
        return FolderClaimFile::exportUnderWay;

    return FolderClaimFile::otherUnderWay;
}

// The claim file opened (made when missing), or why not.
std::variant<LockFolder::Fd, juce::String> openClaimFile (const std::string& folder)
{
    return LockFolder::openFile (FolderClaimFile::pathFor (folder));
}
} // namespace

std::string FolderClaimFile::pathFor (const std::string& folder)
{
    return PathBytes::join (LockFolder::of (folder), "folder.claim");
}

std::variant<std::unique_ptr<FolderClaimFile::Held>, FolderClaimFile::Refusal>
    FolderClaimFile::take (const std::string& folder, Operation operation)
{
    auto opened = openClaimFile (folder);

    if (auto* refusal = std::get_if<juce::String> (&opened))
        return Refusal { "the local data cannot be claimed: " + *refusal, false };

    auto fd = std::move (std::get<LockFolder::Fd> (opened));

    // Byte 0 decides; a conflict here is reported with the label of what holds it and
    // heldElsewhere set, any other error as a claim file that cannot be used.
    if (const int error = lockRange (fd.get(), F_WRLCK, wholeByte); error != 0)
    {
        if (isHeldElsewhere (error))
            return Refusal { whatHoldsOpen (fd.get()), true };

        return Refusal { "the local data cannot be claimed (" + claimErrorText (error) + ")", false };
    }

    // Operation::exporting falls through to exportByte.
    const auto labelByte = operation == Operation::import     ? importByte
                           : operation == Operation::deletion ? deletionByte
                                                              : exportByte;

    // Only whoever holds the whole folder takes these: free by now.
    if (const int error = lockRange (fd.get(), F_WRLCK, labelByte); error != 0)
        return Refusal { "the local data cannot be claimed (" + claimErrorText (error) + ")", false };

    // make_unique cannot reach the private constructor; FolderClaimFile is Held's friend, so new
    // is used here.
    return std::unique_ptr<Held> (new Held (std::move (fd)));
}

FolderClaimFile::Held::~Held() = default; // closing the descriptor lets go of its locks

std::optional<juce::String> FolderClaimFile::Held::closeWrites()
{
    using Clock = std::chrono::steady_clock;
    // With longestWaitMs at 1000 and a 2 ms pause, the loop tries roughly 500 times before giving
    // up.
    const auto end = Clock::now() + std::chrono::milliseconds (longestWaitMs);

    // Each writer holds the byte only while it writes (milliseconds).
    for (;;)
    {
        const int error = lockRange (fd.get(), F_WRLCK, writesByte);

        if (error == 0)
            return std::nullopt;

        if (! isHeldElsewhere (error))
            return "the local data could not be closed to other writers (" + claimErrorText (error) + ")";

        if (Clock::now() >= end)
            return juce::String ("another program of this user (another host, or another instance of the plug-in) "
                                 "kept writing the local data");

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

std::optional<juce::String> FolderClaimFile::whatHolds (const std::string& folder)
{
    auto opened = LockFolder::openExisting (pathFor (folder));
    const auto* fd = std::get_if<LockFolder::Fd> (&opened);

    // A descriptor that is missing or negative, or a byte 0 no one holds, all read as nothing
    // holding the folder.
    if (fd == nullptr || fd->get() < 0 || ! isHeld (fd->get(), wholeByte))
        return std::nullopt;

    return whatHoldsOpen (fd->get());
}

bool FolderClaimFile::isImportUnderWay (const std::string& folder)
{
    auto opened = LockFolder::openExisting (pathFor (folder));
    const auto* fd = std::get_if<LockFolder::Fd> (&opened);
    return fd != nullptr && fd->get() >= 0 && isHeld (fd->get(), importByte);
}

FolderClaimFile::Writing::Writing (const std::string& folder)
{
    auto opened = openClaimFile (folder);

    // A claim file that cannot be used is no import's either: the writer's own
    // lock refuses the same folder with its reason.
    if (auto* claimFile = std::get_if<LockFolder::Fd> (&opened))
    {
        // A read lock, so any number of writers share byte 4, while an import's write lock from
        // closeWrites refuses every new one at once.
        const int error = lockRange (claimFile->get(), F_RDLCK, writesByte);

        // The descriptor is kept only on success, so the read lock lives exactly as long as this
        // Writing; on other errors fd stays empty and refused stays false.
        if (error == 0)
            fd = std::move (*claimFile);
        else
            refused = isHeldElsewhere (error);
    }
}
