#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// How long a test waits for what working code does at once or soon (a
// reply, a frame, a window, a notice, a thread's or a child process's end, a
// read that must not block) before it calls it a hang and fails. Such a
// bound only tells a hang from slow work, never how fast the work is (speed
// belongs in the benchmarks): a sanitized Debug build on a busy 2-core
// machine runs some 30 times slower than Release at rest, so the bound is
// 30 s or more.
//
// One scale for the whole suite: the environment variable
// BRACKWATER_TEST_TIME_SCALE (a number, 1 or more; 1 when unset), read once
// per process, multiplies every such bound, and every stretch in which a test
// waits to see that nothing more happens. A machine slower still raises it;
// nothing lowers a bound below its base. The configure reads it too, for the
// limits CTest gives each test (tests/CMakeLists.txt). Header only: the
// thread-sanitizer build (tests/tsan) uses it without the other helpers.
namespace WaitLimits
{
inline constexpr std::chrono::milliseconds hangBase { 30000 };

[[nodiscard]] inline double scale()
{
    static const double value = []
    {
        const char* text = std::getenv ("BRACKWATER_TEST_TIME_SCALE");

        if (text == nullptr || *text == '\0')
            return 1.0;

        // from_chars reads "1.5" whatever the process's locale (a test may
        // switch to a decimal comma).
        double parsed = 0.0;
        const auto end = text + std::strlen (text);
        const auto [stop, error] = std::from_chars (text, end, parsed);

        if (error != std::errc() || stop != end || ! (parsed >= 1.0 && parsed <= 1000.0))
        {
            std::fprintf (stderr, "BRACKWATER_TEST_TIME_SCALE=%s is no number from 1 to 1000: 1 is used\n", text);
            return 1.0;
        }

        return parsed;
    }();

    return value;
}

// A bound that tells a hang from slow work: the base given (never less than
// hangBase) times the scale.
[[nodiscard]] inline std::chrono::milliseconds hang (std::chrono::milliseconds base = hangBase)
{
    const auto floor = std::max (base, hangBase);
    return std::chrono::milliseconds ((long long) ((double) floor.count() * scale()));
}

[[nodiscard]] inline int hangMs (std::chrono::milliseconds base = hangBase)
{
    return (int) hang (base).count();
}

// A stretch in which a test watches that nothing more happens (no further
// frame of a display at rest): the length given times the scale. Where the
// stretch tells that something is over (a display has come to rest), what
// must still come (a frame a change brings) is waited for first, as an event.
[[nodiscard]] inline int quietMs (int milliseconds)
{
    return (int) ((double) milliseconds * scale());
}
} // namespace WaitLimits
