#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/processor/HostExtensions.h"
#include "core/reaper/ReaperApi.h"
#include "tests/common/FakeReaper.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

namespace
{
using T = TestProductProcessor;

class HostExtensionsOnTheTestProduct : public ::testing::Test
{
protected:
    void SetUp() override { FakeReaper::reset(); }
    void TearDown() override { FakeReaper::reset(); }

    const std::string dataFolder = TestDataFolder::makeFresh(); // before the controller reads it
    ParamController controller { T::createParamManager(), "KVL Brackwater.conf" };
};
} // namespace

// REAPER's features come only from a host context that leads to a usable
// REAPER; elsewhere the extensions answer nothing.
TEST_F (HostExtensionsOnTheTestProduct, OnlyAUsableReaperGivesItsFeatures)
{
    struct Case
    {
        const char* what;
        bool offerReaper;
        std::set<std::string> missing;
        bool usable;
        std::optional<bool> audioRunning;
    };

    const Case cases[] = {
        { "another host", false, {}, false, std::nullopt },
        { "REAPER without GetCursorPosition", true, { "GetCursorPosition" }, false, std::nullopt },
        { "REAPER without Audio_IsRunning", true, { "Audio_IsRunning" }, true, std::nullopt },
        { "REAPER", true, {}, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FakeReaper::reset();
        FakeReaper::world().missingFunctions = c.missing;
        FakeReaper::world().trackName = "Drums";
        FakeReaper::world().audioRunning = 1;
        FakeReaper::HostContext context (c.offerReaper);

        HostExtensions extensions (controller);
        extensions.setHostContext (&context);

        EXPECT_EQ (extensions.getReaperApi() != nullptr, c.usable);
        EXPECT_EQ (extensions.getTakeOrTrackName(), c.usable ? "Drums" : "");
        EXPECT_EQ (extensions.isAudioRunning(), c.audioRunning);
    }
}

// A second host context, or the VST2 route after the VST3 one, leaves the
// first handle in place and takes no reference.
TEST_F (HostExtensionsOnTheTestProduct, TheFirstReaperHandleStays)
{
    FakeReaper::HostContext first (true), second (true);
    HostExtensions extensions (controller);

    extensions.setHostContext (nullptr);
    EXPECT_EQ (extensions.getReaperApi(), nullptr);

    extensions.setHostContext (&first);
    auto* handle = extensions.getReaperApi();
    ASSERT_NE (handle, nullptr);

    extensions.setHostContext (&second);
    extensions.attachThroughHostCallback (FakeReaper::makeHostCallback());
    EXPECT_EQ (extensions.getReaperApi(), handle);
    EXPECT_EQ (second.reaperReferences(), 0);
}

// REAPER asks by host position: with a host order the answer is the
// parameter at that position, not the one with that internal index.
TEST_F (HostExtensionsOnTheTestProduct, VendorRequestsAnswerForTheParameterAtTheHostPosition)
{
    // Host positions: mode, gain, bypass, mix, trim, focus.
    controller.getHostOrder().setOrder ({ T::mode, T::gain, T::bypass, T::mix, T::trim, T::focus });
    HostExtensions extensions (controller);

    EXPECT_EQ (extensions.handleVendorSpecific (HostExtensions::isParameterStepped, 0, nullptr), HostExtensions::handled);
    EXPECT_EQ (extensions.handleVendorSpecific (HostExtensions::isParameterStepped, 1, nullptr), 0);

    char text[HostExtensions::textLimit] = "1/3 oct";
    EXPECT_EQ (extensions.handleVendorSpecific (HostExtensions::parseParameterText, 0, text), HostExtensions::handled);
    EXPECT_STREQ (text, "1.000000");

    char gainText[HostExtensions::textLimit] = "Raw";
    EXPECT_EQ (extensions.handleVendorSpecific (HostExtensions::parseParameterText, 1, gainText), HostExtensions::handled);
    EXPECT_STREQ (gainText, "") << "a choice text read as the gain";
}
