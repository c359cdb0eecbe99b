#include "tests/common/HeldLockFiles.h"

#include "core/settings/SharedFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

HeldLockFiles::HeldLockFiles (const std::vector<juce::File>& files)
{
    holding = true;

    for (const auto& file : files)
    {
        // Made as the plug-in makes them: taken once and let go.
        {
            const SharedFileLock made (file);
            holding = holding && made.isLocked();
        }

        const int fd = ::open (SharedFileLock::lockFileFor (file).c_str(), O_RDONLY | O_CLOEXEC);
        holding = holding && fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;

        if (fd >= 0)
            descriptors.push_back (fd);
    }
}

HeldLockFiles::~HeldLockFiles()
{
    letGo();
}

void HeldLockFiles::letGo()
{
    for (const int fd : descriptors)
        ::close (fd);

    descriptors.clear();
    holding = false;
}
