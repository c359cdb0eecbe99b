#include "tests/common/WaitLimits.h"
#include "tests/plots/support/DisplayHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

// A display closed right after its OpenGL context came up, before the render
// thread finished a frame (an editor opened and closed at once, or closed
// while its first frame waits for the message thread), must take its context
// with it. A context that stays current on the render thread is only marked
// for deletion: its window buffers, several megabytes at this size, would stay
// for the life of the process, once per opening.

namespace
{
// The resident size of this process, from the kernel's status page.
std::optional<long> residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));

    return std::nullopt;
}

// Opens a large display, waits (without running the message loop, so that no
// frame can complete) until the render thread has made the plot's context,
// and closes it again.
bool openAndCloseBeforeTheFirstFrame()
{
    DisplayHarness harness (1000, 600, 1.0f);
    harness.feedSyntheticCurves();
    harness.show();

    const auto& plot = harness.display().getPlot();
    const auto limit = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (plot.getGlState() == OpenGLPlot::GlState::notStarted)
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;

        juce::Thread::sleep (2);
    }

    return true;
}
} // namespace

TEST (PlotContextLifetime, ClosingBeforeTheFirstFrameLeavesNothingBehind)
{
    // The first openings load the driver and fill its caches.
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE (openAndCloseBeforeTheFirstFrame()) << "warm-up round " << round << ": no context was made";

    const auto before = residentKilobytes();
    ASSERT_TRUE (before.has_value());

    constexpr int rounds = 12;

    for (int round = 0; round < rounds; ++round)
        ASSERT_TRUE (openAndCloseBeforeTheFirstFrame()) << "round " << round << ": no context was made";

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto after = residentKilobytes();
    ASSERT_TRUE (after.has_value());

    // A kept context costs at least its 1000 x 600 colour buffer (2.4 MB)
    // per round; a generous allowance for allocator noise stays well below
    // what twelve of them would add.
    const long growthKb = *after - *before;
    EXPECT_LT (growthKb, 32 * 1024) << "resident size grew by " << growthKb / 1024 << " MB over " << rounds
                                    << " openings";
}
