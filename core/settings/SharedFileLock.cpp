#include "core/settings/SharedFileLock.h"

#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderClaim.h"
#include "core/settings/DiskWrites.h"
#include "core/settings/FileOwners.h"
#include "core/settings/ImportRecovery.h"
#include "core/settings/LockFolder.h"
#include "core/settings/PathBytes.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <thread>
#include <variant>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

juce::String lockErrorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String quotedLockPath (const std::string& path)
{
    return "\"" + PathBytes::readable (path) + "\"";
}

bool lockNameLeadsTo (const std::string& path, int fd)
{
    struct stat named, open;
    return ::lstat (path.c_str(), &named) == 0 && ::fstat (fd, &open) == 0 && named.st_dev == open.st_dev
           && named.st_ino == open.st_ino;
}

// What a holder writes into its lock file while it holds it, and clears
// before it lets go: which thread of which process holds it (with the
// process's PID namespace, so that numbers of another namespace are never
// looked up here) and since when. Whoever waits can so tell a holder that is
// at work (running, or waiting for the disk) from one that is stuck.
struct HolderRecord
{
    char magic[8];
    std::uint64_t pidNamespace;
    std::int64_t since; // CLOCK_MONOTONIC, nanoseconds
    std::int32_t pid, tid;
    std::uint64_t check;
};

constexpr char holderMagic[8] = { 'S', 'M', 'L', 'L', 'O', 'C', 'K', '1' };

std::uint64_t checkOf (const HolderRecord& record)
{
    // FNV-1a over everything before the check: a torn or foreign record is no record.
    std::uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const unsigned char*> (&record);

    for (std::size_t i = 0; i < offsetof (HolderRecord, check); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    return hash;
}

std::int64_t monotonicNanoseconds()
{
    struct timespec now;
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;
}

std::uint64_t ownPidNamespace()
{
    struct stat info;
    return ::stat ("/proc/self/ns/pid", &info) == 0 ? (std::uint64_t) info.st_ino : 0;
}

void writeHolderRecord (int fd)
{
    HolderRecord record {};
    std::memcpy (record.magic, holderMagic, sizeof (holderMagic));
    record.pidNamespace = ownPidNamespace();
    record.since = monotonicNanoseconds();
    record.pid = (std::int32_t) ::getpid();
    record.tid = (std::int32_t) ::gettid();
    record.check = checkOf (record);
    (void) ::pwrite (fd, &record, sizeof (record), 0);
}

void clearHolderRecord (int fd)
{
    const HolderRecord none {};
    (void) ::pwrite (fd, &none, sizeof (none), 0);
}

enum class HolderState
{
    unknown, // no record, another namespace's, or its thread cannot be looked at
    working, // running or waiting for the disk: it lets go when its write is done
    stuck    // sleeping, stopped, or gone while its process keeps the lock
};

struct Holder
{
    HolderState state = HolderState::unknown;
    std::int32_t pid = 0, tid = 0;
    std::int64_t since = 0;

    bool isSameHolder (const Holder& other) const noexcept
    {
        return state != HolderState::unknown && pid == other.pid && tid == other.tid && since == other.since;
    }
};

// The state of a thread as the system shows it ('R', 'S', 'D', ...), 0 when it cannot be read.
char threadState (std::int32_t pid, std::int32_t tid)
{
    const auto path = "/proc/" + std::to_string (pid) + "/task/" + std::to_string (tid) + "/stat";
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return 0;

    char text[512];
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);

    if (got <= 0)
        return 0;

    // "tid (name) S ...": the name may hold anything, so the state follows the last ')'.
    const std::string line (text, (std::size_t) got);
    const auto close = line.rfind (')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

Holder lookAtHolder (int fd)
{
    HolderRecord record;

    if (::pread (fd, &record, sizeof (record), 0) != (ssize_t) sizeof (record)
        || std::memcmp (record.magic, holderMagic, sizeof (holderMagic)) != 0 || record.check != checkOf (record)
        || record.pidNamespace == 0 || record.pidNamespace != ownPidNamespace()
        || (record.pid == (std::int32_t) ::getpid() && record.tid == (std::int32_t) ::gettid()))
        return {};

    const auto state = threadState (record.pid, record.tid);

    if (state == 0)
        return {};

    return { state == 'R' || state == 'D' ? HolderState::working : HolderState::stuck, record.pid, record.tid,
             record.since };
}

// The lock files this process holds, and whom the last attempt on each gave
// up on (HeldElsewhere). Guarded by the process lock.
struct HeldLockFile
{
    int fd = -1;
    int depth = 0; // nested holds on this thread; the flock is the outermost's
    Holder gaveUpOn;
    bool gaveUpOnUnknown = false;
};

std::map<std::string, HeldLockFile>& heldLockFiles()
{
    static std::map<std::string, HeldLockFile> files;
    return files;
}

// Another process holds the lock: whom this attempt gave up on.
struct HeldElsewhere
{
    Holder holder;
    bool working = false; // held past the longest wait by a holder at work
};

// The lock of path: its descriptor, HeldElsewhere, or why not. Waits for a
// holder at work up to longestWaitMs in all, and gives up once the holder has
// been stuck or unknown for shortWaitMs on end (a holder at work is unknown
// only for the instants between its lock and its record); not at all for the
// very holder an earlier attempt gave up on, and after a moment only for an
// unknown one when an earlier attempt gave up on one.
std::variant<int, HeldElsewhere, juce::String> takeLock (const std::string& path, const HeldLockFile& memory)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::optional<Clock::time_point> idleSince;

    // A lock file removed or replaced between its opening and its lock is
    // opened again: the lock must be on the file the name leads to.
    for (int opening = 0; opening < 3; ++opening)
    {
        auto opened = LockFolder::openFile (path);

        if (auto* refusal = std::get_if<juce::String> (&opened))
            return *refusal;

        auto fd = std::move (std::get<LockFolder::Fd> (opened));

        for (;;)
        {
            if (::flock (fd.get(), LOCK_EX | LOCK_NB) == 0)
                break;

            if (errno == EINTR)
                continue;

            if (errno != EWOULDBLOCK)
                return "the lock file " + quotedLockPath (path) + " cannot be locked (" + lockErrorText (errno) + ")";

            const auto now = Clock::now();
            const auto holder = lookAtHolder (fd.get());

            if (holder.isSameHolder (memory.gaveUpOn))
                return HeldElsewhere { holder, holder.state == HolderState::working };

            if (holder.state == HolderState::working)
            {
                idleSince.reset();

                if (now - start >= std::chrono::milliseconds (SharedFileLock::longestWaitMs))
                    return HeldElsewhere { holder, true };
            }
            else
            {
                if (! idleSince.has_value())
                    idleSince = now;

                const auto patience = holder.state == HolderState::unknown && memory.gaveUpOnUnknown
                                          ? std::chrono::milliseconds (5)
                                          : std::chrono::milliseconds (SharedFileLock::shortWaitMs);

                if (now - *idleSince >= patience)
                    return HeldElsewhere { holder, false };
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        if (lockNameLeadsTo (path, fd.get()))
        {
            writeHolderRecord (fd.get());
            return fd.release();
        }
    }

    return "the lock file " + quotedLockPath (path) + " keeps being replaced";
}
} // namespace

juce::CriticalSection& SharedFileLock::getProcessLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::string SharedFileLock::lockFileFor (const juce::File& file)
{
    const auto path = PathBytes::of (file);
    return PathBytes::join (LockFolder::of (PathBytes::folderOf (path)), PathBytes::nameOf (path) + ".lock");
}

namespace
{
juce::String heldElsewhereProblem (const HeldElsewhere& elsewhere, const std::string& lockPath)
{
    return elsewhere.working
               ? "another program of this user (another host, or another instance of the plug-in) kept "
                 "writing while holding its lock " + quotedLockPath (lockPath)
               : "another program of this user (another host, or an instance of the plug-in that does not "
                 "answer) held its lock " + quotedLockPath (lockPath) + " at the time";
}
} // namespace

SharedFileLock::SharedFileLock (const juce::File& file) : lockPath (lockFileFor (file))
{
    // A claimed folder is refused at once: the claim's work may take seconds,
    // and no thread waits for it.
    const auto folder = PathBytes::folderOf (PathBytes::of (file));

    if (auto what = DataFolderClaim::whatClaims (folder))
    {
        problem = *what;
        claimed = true;
        return;
    }

    // An import cut short is set right before anything is written; one that
    // cannot be leaves the folder as it is, and nothing is written into it.
    if (auto why = ImportRecovery::ifInterrupted (folder))
    {
        problem = *why;
        claimed = true;
        return;
    }

    getProcessLock().enter();
    holdsProcessLock = true;

    // Claimed while this waited for a write under way.
    if (DataFolderClaim::isClaimedHere (folder))
    {
        problem = *DataFolderClaim::whatClaims (folder);
        claimed = true;
        return;
    }

    // Its path names no folder (see DataFolder): the real reason, not the path's.
    if (auto why = DataFolder::whyUnusable(); why.has_value() && file.isAChildOf (DataFolder::getFolder()))
    {
        problem = *why;
        return;
    }

    auto& held = heldLockFiles()[lockPath];

    if (held.depth > 0)
    {
        ++held.depth;
        locked = true;
        return;
    }

    // Held while the file is written: an import of any process waits for it
    // before it changes the folder's entries, and refuses it from then on.
    writing = std::make_unique<FolderClaimFile::Writing> (folder);

    if (writing->isRefused())
    {
        problem = FolderClaimFile::importUnderWay;
        claimed = true;
        return;
    }

    const auto taken = takeLock (lockPath, held);

    if (const auto* fd = std::get_if<int> (&taken))
    {
        held.fd = *fd;
        held.depth = 1;
        held.gaveUpOn = {};
        held.gaveUpOnUnknown = false;
        locked = true;
    }
    else if (const auto* elsewhere = std::get_if<HeldElsewhere> (&taken))
    {
        held.gaveUpOn = elsewhere->holder;
        held.gaveUpOnUnknown = elsewhere->holder.state == HolderState::unknown;
        problem = heldElsewhereProblem (*elsewhere, lockPath);
    }
    else
    {
        problem = std::get<juce::String> (taken);
    }
}

SharedFileLock::~SharedFileLock()
{
    if (locked)
    {
        auto& held = heldLockFiles()[lockPath];

        if (--held.depth == 0)
        {
            clearHolderRecord (held.fd);
            ::close (held.fd);
            held.fd = -1;
        }
    }

    if (holdsProcessLock)
        getProcessLock().exit();
}

SharedFileLock::HeldForClaim::HeldForClaim (const juce::File& file)
{
    const auto lockPath = lockFileFor (file);
    const auto taken = takeLock (lockPath, HeldLockFile {});

    if (const auto* opened = std::get_if<int> (&taken))
    {
        fd = *opened;
    }
    else if (const auto* elsewhere = std::get_if<HeldElsewhere> (&taken))
    {
        heldElsewhere = true;
        problem = heldElsewhereProblem (*elsewhere, lockPath);
    }
    else
    {
        problem = std::get<juce::String> (taken);
    }
}

SharedFileLock::HeldForClaim::~HeldForClaim()
{
    if (fd >= 0)
    {
        clearHolderRecord (fd);
        ::close (fd);
    }
}
