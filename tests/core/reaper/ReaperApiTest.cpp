#include <gtest/gtest.h>

#include "core/reaper/ReaperApi.h"
#include "tests/common/FakeReaper.h"

namespace
{
class ReaperApiTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeReaper::reset(); }
    void TearDown() override { FakeReaper::reset(); }
};

// Both routes into REAPER must reach the same API.
enum class Route { hostContext, hostCallback };

std::unique_ptr<ReaperApi> connect (Route route, FakeReaper::HostContext& context)
{
    if (route == Route::hostContext)
        return ReaperApi::fromHostContext (&context);
    return ReaperApi::fromHostCallback (FakeReaper::makeHostCallback());
}
}

TEST_F (ReaperApiTest, NoContextOrNonReaperHostGivesNoHandle)
{
    FakeReaper::HostContext other (false);
    EXPECT_EQ (ReaperApi::fromHostContext (nullptr), nullptr);
    EXPECT_EQ (ReaperApi::fromHostContext (&other), nullptr);
    EXPECT_EQ (ReaperApi::fromHostCallback ({}), nullptr);
    EXPECT_FALSE (ReaperFunctionTable::shared().filled);
}

TEST_F (ReaperApiTest, ReaperWithoutCursorPositionCountsAsNoReaperAndDropsItsReference)
{
    FakeReaper::world().missingFunctions = { "GetCursorPosition" };
    FakeReaper::HostContext context (true);

    EXPECT_EQ (ReaperApi::fromHostContext (&context), nullptr);
    EXPECT_EQ (context.reaperReferences(), 0);
    EXPECT_EQ (ReaperApi::fromHostCallback (FakeReaper::makeHostCallback()), nullptr);
}

TEST_F (ReaperApiTest, HandleHoldsOneReferenceUntilDestroyed)
{
    FakeReaper::HostContext context (true);
    {
        auto api = ReaperApi::fromHostContext (&context);
        ASSERT_NE (api, nullptr);
        EXPECT_EQ (context.reaperReferences(), 1);
    }
    EXPECT_EQ (context.reaperReferences(), 0);
}

TEST_F (ReaperApiTest, TableIsFilledOnceForTheProcess)
{
    FakeReaper::HostContext context (true);
    auto first = ReaperApi::fromHostContext (&context);
    const int lookupsAfterFirst = FakeReaper::world().lookups;
    EXPECT_EQ (lookupsAfterFirst, 10);

    auto second = ReaperApi::fromHostCallback (FakeReaper::makeHostCallback());
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (FakeReaper::world().lookups, lookupsAfterFirst);
}

class ReaperRouteTest : public ReaperApiTest, public ::testing::WithParamInterface<Route>
{
};

TEST_P (ReaperRouteTest, NamesComeFromTheTakeElseTheTrack)
{
    FakeReaper::HostContext context (true);
    auto api = connect (GetParam(), context);
    ASSERT_NE (api, nullptr);

    FakeReaper::world().trackName = "Drums";
    EXPECT_EQ (api->getTakeOrTrackName(), "Drums");

    FakeReaper::world().hasTake = true;
    FakeReaper::world().takeName = "Snare take";
    EXPECT_EQ (api->getTakeOrTrackName(), "Snare take");

    FakeReaper::world().takeName.clear();
    EXPECT_EQ (api->getTakeOrTrackName(), "Drums");

    FakeReaper::world().trackName.clear();
    EXPECT_EQ (api->getTakeOrTrackName(), "");
}

TEST_P (ReaperRouteTest, TransportCallsReachReaper)
{
    FakeReaper::HostContext context (true);
    auto api = connect (GetParam(), context);
    ASSERT_NE (api, nullptr);

    api->play (true);
    api->play (false);
    api->record (true);
    api->record (false);
    api->goToStart();
    api->setEditCursor (12.5);

    const std::vector<std::string> expected { "OnPlayButton", "OnStopButton", "CSurf_OnRecord", "CSurf_OnStop",
                                              "CSurf_GoStart", "SetEditCurPos" };
    EXPECT_EQ (FakeReaper::world().calls, expected);
    EXPECT_DOUBLE_EQ (FakeReaper::world().editCursor, 12.5);
    EXPECT_TRUE (FakeReaper::world().editCursorMoveView);
    EXPECT_TRUE (FakeReaper::world().editCursorSeekPlay);

    FakeReaper::world().audioRunning = 1;
    EXPECT_TRUE (api->isAudioRunning());
    FakeReaper::world().audioRunning = 0;
    EXPECT_FALSE (api->isAudioRunning());
}

INSTANTIATE_TEST_SUITE_P (BothRoutes, ReaperRouteTest, ::testing::Values (Route::hostContext, Route::hostCallback));

TEST_F (ReaperApiTest, TransportPairsNeedBothFunctions)
{
    FakeReaper::world().missingFunctions = { "OnStopButton", "CSurf_OnRecord", "Audio_IsRunning" };
    auto api = ReaperApi::fromHostCallback (FakeReaper::makeHostCallback());
    ASSERT_NE (api, nullptr);

    api->play (true);
    api->record (false);
    api->goToStart();
    EXPECT_EQ (FakeReaper::world().calls, std::vector<std::string> { "CSurf_GoStart" });
    EXPECT_FALSE (api->canTellAudioRunning());
}
