#include "tests/common/TestDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
std::atomic<const char*> runningSuite { nullptr };
std::atomic<const char*> runningTest { nullptr };
// Copied when the handler is installed: the handler reads no environment.
char displayInUse[128] = "";

std::optional<std::string> displayNumberIn (const char* path)
{
    std::ifstream file (path);
    std::string number;

    if (! (file >> number) || number.empty()
        || ! std::all_of (number.begin(), number.end(), [] (unsigned char c) { return std::isdigit (c) != 0; }))
        return std::nullopt;

    return number;
}

// The display file when the suite gave one; false when it gave none.
bool useTheDisplayFile()
{
    const char* path = std::getenv ("BRACKWATER_DISPLAY_FILE");

    if (path == nullptr || *path == '\0')
        return false;

    const auto number = displayNumberIn (path);

    if (! number.has_value())
    {
        std::fprintf (stderr,
                      "%s: BRACKWATER_DISPLAY_FILE names %s, which holds no display number: the X server "
                      "the suite started for this program is not there\n",
                      program_invocation_short_name, path);
        std::exit (1);
    }

    setenv ("DISPLAY", (":" + *number).c_str(), 1);
    return true;
}

// Everything here must do without the heap and without locks another thread
// may hold: the loss can be met on any thread, at any point.
int reportLostServerAndEnd (Display*)
{
    char message[768];
    const char* suite = runningSuite.load();
    const char* test = runningTest.load();
    int length = 0;

    if (suite != nullptr && test != nullptr)
        length = std::snprintf (message, sizeof (message),
                                "\n%s: the X server of display %s went away during %s.%s: the test fails\n",
                                program_invocation_short_name, displayInUse, suite, test);
    else
        length = std::snprintf (message, sizeof (message), "\n%s: the X server of display %s went away: the program fails\n",
                                program_invocation_short_name, displayInUse);

    // What the program wrote before, unless another thread is writing it now.
    if (ftrylockfile (stdout) == 0)
    {
        std::fflush (stdout);
        funlockfile (stdout);
    }

    for (int written = 0; written < length;)
    {
        const auto n = ::write (STDERR_FILENO, message + written, (size_t) (length - written));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        written += (int) n;
    }

    _exit (TestDisplay::serverGoneStatus);
}
} // namespace

namespace TestDisplay
{
void useOnlyTheSuitesServer()
{
    if (! useTheDisplayFile())
        setenv ("DISPLAY", noDisplay, 1);
}

void useTheGivenServer()
{
    if (useTheDisplayFile())
        return;

    const char* given = std::getenv ("DISPLAY");

    if (given == nullptr || *given == '\0')
        setenv ("DISPLAY", noDisplay, 1);
}

void endTheProcessWhenTheServerGoes()
{
    const char* display = std::getenv ("DISPLAY");
    std::snprintf (displayInUse, sizeof (displayInUse), "%s", display != nullptr ? display : "");
    XSetIOErrorHandler (reportLostServerAndEnd);
}

bool reachesAServer()
{
    const char* given = std::getenv ("DISPLAY");
    Display* display = XOpenDisplay (given != nullptr && *given != '\0' ? given : ":0");

    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    return true;
}

void setRunningTest (const char* suiteName, const char* testName) noexcept
{
    runningSuite.store (nullptr);
    runningTest.store (testName);
    runningSuite.store (suiteName);
}
} // namespace TestDisplay
