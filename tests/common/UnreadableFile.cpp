#include "tests/common/UnreadableFile.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace
{
bool readCapabilities (__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall (SYS_capget, &header, data) == 0;
}

bool writeCapabilities (__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return syscall (SYS_capset, &header, data) == 0;
}

constexpr unsigned int fileAccessOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
} // namespace

UnreadableFile::UnreadableFile (const juce::File& f) : file (f)
{
    chmod (file.getFullPathName().toRawUTF8(), 0);

    __user_cap_data_struct data[2] {};

    if (readCapabilities (data) && (data[0].effective & fileAccessOverrides) != 0)
    {
        savedEffective[0] = data[0].effective;
        savedEffective[1] = data[1].effective;
        data[0].effective &= ~fileAccessOverrides;
        droppedCapabilities = writeCapabilities (data);
    }
}

UnreadableFile::~UnreadableFile()
{
    if (droppedCapabilities)
    {
        __user_cap_data_struct data[2] {};

        if (readCapabilities (data))
        {
            data[0].effective = savedEffective[0];
            data[1].effective = savedEffective[1];
            writeCapabilities (data);
        }
    }

    chmod (file.getFullPathName().toRawUTF8(), 0644);
}

bool UnreadableFile::isUnreadable() const
{
    auto* handle = std::fopen (file.getFullPathName().toRawUTF8(), "rb");

    if (handle == nullptr)
        return true;

    std::fclose (handle);
    return false;
}
