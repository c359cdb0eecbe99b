#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

#include "overlays/online/AsyncUrl.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"

// Every test program runs against a private data folder, so no test ever reads
// or writes the user's real settings and presets.
int main (int argc, char** argv)
{
    // OpenGL on the virtual X server is Mesa's software renderer, whose
    // rasteriser threads (one per core) cost several times the CPU time of a
    // single one on the small windows the tests draw, and finish no sooner.
    setenv ("LP_NUM_THREADS", "1", 0);
    useSharedXServerWhenGiven();
    TestDataFolder::installForProcess();
    // Only the loopback servers the tests start are ever fetched from.
    AsyncUrl::setAddressGuard (&AsyncUrl::isLoopbackAddress);
    primeXServerAtoms();
    tolerateXProtocolErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    TestDataFolder::removeForProcess();
    return result;
}
