#include "tests/common/TestInChild.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// A host that was given no display (DISPLAY unset: Ardour's Lua session on
// its dummy backend, a render server, a build machine) gets a plug-in that
// reaches no X server. JUCE 7.0.5 opened ":0.0" then, as soon as the first
// instance was made: whatever server answered there, another session's or a
// test's, and when that server went away Xlib ended the host's process from
// the plug-in's message thread.
//
// The check runs in a child of the test program with network and mount
// namespaces of its own, where the test itself listens where display :0
// answers (the abstract socket "/tmp/.X11-unix/X0", the socket folder a
// private empty one): no other process's server is ever reached, and every
// attempt to reach display :0 is counted.
namespace HostWithoutDisplayTest
{
namespace
{
constexpr const char* childVariable = "BRACKWATER_HOST_WITHOUT_DISPLAY_CHILD";

std::string runningTestName()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string (info->test_suite_name()) + "." + info->name();
}

bool writeFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
    ::close (fd);
    return written;
}

// Namespaces of this process's own (a user namespace too where this is not
// root); an empty reason when they are made.
std::string enterPrivateNamespaces()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const int flags = CLONE_NEWNS | CLONE_NEWNET | (uid == 0 ? 0 : CLONE_NEWUSER);

    if (::unshare (flags) != 0)
        return std::string ("unshare: ") + std::strerror (errno);

    if (uid != 0
        && ! (writeFile ("/proc/self/setgroups", "deny") && writeFile ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1")
              && writeFile ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1")))
        return "the user namespace's maps could not be written";

    // Nothing mounted here reaches the other processes.
    if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string ("private mounts: ") + std::strerror (errno);

    struct stat folder {};

    if (::stat ("/tmp/.X11-unix", &folder) == 0 && ::mount ("none", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") != 0)
        return std::string ("the socket folder: ") + std::strerror (errno);

    return {};
}

// Listens where display :0 answers in this network namespace and counts the
// clients that come, each sent away at once (no X server answers them).
class DisplayZeroListener
{
public:
    DisplayZeroListener()
    {
        socketFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const char name[] = "/tmp/.X11-unix/X0";
        std::memcpy (address.sun_path + 1, name, sizeof (name) - 1); // abstract: a leading zero byte
        const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + sizeof (name) - 1);

        listening = socketFd >= 0 && ::bind (socketFd, (const sockaddr*) &address, length) == 0 && ::listen (socketFd, 8) == 0;

        if (listening)
            thread = std::thread ([this] { serve(); });
    }

    ~DisplayZeroListener()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();

        if (socketFd >= 0)
            ::close (socketFd);
    }

    DisplayZeroListener (const DisplayZeroListener&) = delete;
    DisplayZeroListener& operator= (const DisplayZeroListener&) = delete;

    [[nodiscard]] bool isListening() const noexcept { return listening; }
    [[nodiscard]] int clients() const noexcept { return accepted.load(); }

private:
    void serve()
    {
        while (! stopping.load())
        {
            pollfd ready { socketFd, POLLIN, 0 };

            if (::poll (&ready, 1, 10) > 0)
            {
                const int client = ::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC);

                if (client >= 0)
                {
                    ++accepted;
                    ::close (client);
                }
            }
        }
    }

    int socketFd = -1;
    bool listening = false;
    std::atomic<bool> stopping { false };
    std::atomic<int> accepted { 0 };
    std::thread thread;
};
} // namespace

TEST (HostWithoutDisplay, ThePluginReachesNoXServer)
{
    if (const char* child = std::getenv (childVariable); child != nullptr && *child != '\0')
    {
        const auto reason = enterPrivateNamespaces();
        ASSERT_TRUE (reason.empty()) << "no namespaces of the test's own: " << reason;

        const DisplayZeroListener displayZero;
        ASSERT_TRUE (displayZero.isListening());

        // The test program's main names a display no server answers: this
        // host was given none at all.
        ::unsetenv ("DISPLAY");

        // The plug-in's message thread has opened its display, or not, once
        // the first instance is made.
        Vst3TestHost host (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
        juce::String error;
        auto instance = host.createInstance (ExpectedPlugin::name, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        Vst3TestHost::processInBlocks (*instance, buffer, 512);
        instance.reset();

        EXPECT_EQ (displayZero.clients(), 0) << "the plug-in reached for display :0";
        return;
    }

    const int status = TestInChild::run (runningTestName(), { { std::string (childVariable) + "=1" }, { "DISPLAY=", "BRACKWATER_DISPLAY_FILE=" } },
                                         120, { "--gtest_brief=1" });
    EXPECT_EQ (status, 0) << "the child's test failed (status " << status << ")";
}
} // namespace HostWithoutDisplayTest
