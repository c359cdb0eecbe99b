#include "core/settings/SharedFileLock.h"

#include <map>
#include <memory>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{
// One InterProcessLock object per file for the whole process. The operating
// system's file locks belong to the process, and closing any descriptor of the
// lock file would drop them; sharing one object (which counts re-entries) keeps
// a nested lock from releasing the outer one.
std::map<juce::String, std::unique_ptr<juce::InterProcessLock>>& getInterProcessLocks()
{
    static std::map<juce::String, std::unique_ptr<juce::InterProcessLock>> locks;
    return locks;
}
} // namespace

juce::CriticalSection& SharedFileLock::getProcessLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::String SharedFileLock::lockNameFor (const juce::File& file)
{
    // The lock files live in a folder shared by all users, so the name carries
    // the user: another user's lock file could not be opened for locking.
   #if JUCE_WINDOWS
    const auto user = juce::SystemStats::getLogonName();
   #else
    const auto user = juce::String ((int) getuid());
   #endif
    return "SableMoorLabs." + user + "." + file.getFileName() + ".lock";
}

SharedFileLock::SharedFileLock (const juce::File& file, int timeoutMs)
{
    getProcessLock().enter();

    auto& slot = getInterProcessLocks()[lockNameFor (file)];

    if (slot == nullptr)
        slot = std::make_unique<juce::InterProcessLock> (lockNameFor (file));

    interProcessLock = slot.get();
    locked = interProcessLock->enter (timeoutMs);
}

SharedFileLock::~SharedFileLock()
{
    if (locked)
        interProcessLock->exit();

    getProcessLock().exit();
}
