#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "overlays/online/AsyncUrl.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"

namespace
{
// GUI tests run by ctest share one virtual X server, whose display number the
// fixture that started it wrote to the file this variable names.
void useSharedXServerWhenGiven()
{
    const char* displayFile = std::getenv ("BRACKWATER_DISPLAY_FILE");
    if (displayFile == nullptr || *displayFile == '\0')
        return;

    std::ifstream file (displayFile);
    std::string number;
    if (file >> number)
        setenv ("DISPLAY", (":" + number).c_str(), 1);
}
} // namespace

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
