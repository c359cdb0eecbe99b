#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

#include "services/online/AsyncUrl.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/TestDisplay.h"
#include "tests/common/XServerAtoms.h"

namespace
{
// Names the running test in the message of a lost X server.
class RunningTestForTheDisplay final : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo& test) override
    {
        TestDisplay::setRunningTest (test.test_suite_name(), test.name());
    }

    void OnTestEnd (const ::testing::TestInfo&) override { TestDisplay::setRunningTest (nullptr, nullptr); }
};
} // namespace

// Every test program runs against a private data folder, so no test ever reads
// or writes the user's real settings and presets, and on the X server the
// suite started for it or on none (tests/common/TestDisplay.h).
int main (int argc, char** argv)
{
    // OpenGL on the virtual X server is Mesa's software renderer, which
    // rasterises on the drawing thread itself with no threads of its own.
    // With any (LP_NUM_THREADS >= 1; the default is one per core) Mesa 22's
    // fence finish reads the fence's count without its lock and may free the
    // fence while the rasteriser thread is still unlocking it, which damages
    // the heap of a process that draws long enough. The threads also cost
    // several times the CPU time on the small windows the tests draw. Set
    // whatever the caller's environment says.
    setenv ("LP_NUM_THREADS", "0", 1);
    TestDisplay::useOnlyTheSuitesServer();
    TestDisplay::endTheProcessWhenTheServerGoes();
    TestDataFolder::installForProcess();
    // Only the loopback servers the tests start are ever fetched from.
    AsyncUrl::setAddressGuard (&AsyncUrl::isLoopbackAddress);
    // Except on a server a test keeps as no window manager ever left one.
    if (! OwnXServer::leavesTheAtomsUnnamed())
        primeXServerAtoms();

    tolerateXProtocolErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new RunningTestForTheDisplay());
    const int result = RUN_ALL_TESTS();
    TestDataFolder::removeForProcess();
    return result;
}
