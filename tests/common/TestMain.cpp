#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "overlays/online/AsyncUrl.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"

// Every test program runs against a private data folder, so no test ever reads
// or writes the user's real settings and presets.
int main (int argc, char** argv)
{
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
