#include "tests/common/SharedTempLocks.h"

#include <fcntl.h>
#include <unistd.h>

SharedTempLocks::SharedTempLocks (const std::vector<juce::File>& files)
{
    const juce::File shared (juce::File ("/var/tmp").isDirectory() ? "/var/tmp" : "/tmp");

    for (const auto& file : files)
    {
        const auto path = shared.getChildFile ("SableMoorLabs." + juce::String ((int) ::getuid()) + "."
                                               + file.getFileName() + ".lock")
                              .getFullPathName()
                              .toStdString();
        const bool made = ::access (path.c_str(), F_OK) != 0;
        const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);

        // An open file description's lock: it shuts out a process's fcntl
        // lock, this process's own included. Waited for: other programs of
        // this machine's users that still meet there hold it for a moment.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        holding = holding && fd >= 0 && ::fcntl (fd, F_OFD_SETLKW, &whole) == 0;
        locks.push_back ({ made ? path : std::string(), fd });
    }
}

SharedTempLocks::~SharedTempLocks()
{
    for (const auto& [path, fd] : locks)
    {
        if (fd >= 0)
            ::close (fd);

        if (! path.empty())
            ::unlink (path.c_str());
    }
}
