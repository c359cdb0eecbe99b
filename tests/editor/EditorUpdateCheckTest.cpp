#include "tests/editor/EditorTestSupport.h"

#include "services/online/WebAddresses.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"

// The editor's version query against a loopback server: when it goes out,
// what the answers store and show, the notice's click, and closing while the
// server never answers.

using Reply = LoopbackHttpServer::Reply;

namespace
{
constexpr const char* versionPath = "/api/version.php";
constexpr int queryFrame = 30;        // the frame that starts the automatic query
constexpr int announcementCycle = 200; // frames between two looks at the notice

// The server's time to start a reply is the suite's hang bound, not the
// product's second: a busy machine may take longer (tests/common/WaitLimits.h).
UpdateCheck::Config loopbackConfig (const LoopbackHttpServer& server, int connectionTimeoutMs = WaitLimits::hangMs())
{
    UpdateCheck::Config config;
    config.endpoint = juce::String (server.url (versionPath));
    config.urlOptions.connectionTimeoutMs = connectionTimeoutMs;
    return config;
}

void setGlobal (SableMoorLabsAudioProcessor& processor, int index, bool on)
{
    processor.getGlobalParams()[index].setValueNormalised (on ? 1.0f : 0.0f, true, ParameterChangeBits::allValueBits);
}

// Frames until the notice shows, one announcement cycle at most.
InfoBanner* framesUntilBanner (TestEditor& editor)
{
    for (int i = 0; i < announcementCycle && editor.getInfoBanner() == nullptr; ++i)
        editor.frameTick();

    return editor.getInfoBanner();
}
} // namespace

TEST_F (EditorTest, UpdateQueryGoesOutOnceAtTheThirtiethFrameOnlyWhenChecksAreOn)
{
    for (const bool checksOn : { true, false })
    {
        SCOPED_TRACE (checksOn ? "checks on" : "checks off");
        LoopbackHttpServer server;
        server.route (versionPath, Reply::text (200, "1.1.0"));
        auto& processor = makeProcessor();
        setGlobal (processor, GlobalParamList::checkForUpdate, checksOn);
        auto& editor = openEditor (processor, true, loopbackConfig (server));
        editor.stopFrames();

        for (int frame = editor.frames + 1; frame < queryFrame; ++frame)
            editor.frameTick();
        EXPECT_FALSE (editor.getUpdateCheck().isChecking());

        editor.frameTick();
        EXPECT_EQ (editor.getUpdateCheck().isChecking(), checksOn);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return ! editor.getUpdateCheck().isChecking(); }));

        for (int i = 0; i < 300; ++i)
            editor.frameTick();
        MessagePump::flush();

        EXPECT_EQ (server.getRequestCount(), checksOn ? 1u : 0u);
        if (checksOn)
        {
            EXPECT_EQ (server.getTargets().front(), "/api/version.php?p=KVL%20Brackwater");
        }
        EXPECT_EQ (editor.updateChecks, checksOn ? 1 : 0);
        closeEditor (editor);
    }
}

TEST_F (EditorTest, UpdateAnswersAreStoredAndShownOnTheSettingsPageAndInTheNotice)
{
    struct Case
    {
        const char* name;
        Reply reply;
        const char* stored;      // "last_update_check"/"version" afterwards
        const char* banner;      // nullptr: no notice
        const char* statusText;  // nullptr: the page hears nothing
    };

    const Case cases[] {
        { "newer", Reply::text (200, "1.1.1\n"), "1.1.1", "Version 1.1.1 now available! Click here to open the product page.", "" },
        { "two fields, newer", Reply::text (200, "1.10"), "1.10", "Version 1.10 now available! Click here to open the product page.", "" },
        { "one field, newer", Reply::text (200, "2"), "2", "Version 2 now available! Click here to open the product page.", "" },
        { "the build itself", Reply::text (200, "1.1.0"), "1.1.0", nullptr, "" },
        { "older", Reply::text (200, "0.9.9"), "0.9.9", nullptr, "" },
        { "not found", Reply::text (404, "<html>2.0.0</html>", "text/html"), "1.1.0", nullptr, "http error status: 404" },
        { "empty", Reply::text (200, ""), "1.1.0", nullptr, "http error status: 200" },
        { "unknown product", Reply::text (200, "Unknown product"), "1.1.0", nullptr, nullptr },
        { "html page", Reply::text (200, "<html><body>9.9.9</body></html>", "text/html"), "1.1.0", nullptr,
          "invalid reply from the update server (http status 200)" },
        { "huge body", Reply::huge (16 * 1024 * 1024), "1.1.0", nullptr, "http error status: 200" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDataFolder::makeFresh();
        LoopbackHttpServer server;
        server.route (versionPath, c.reply);
        auto& processor = makeProcessor();
        setGlobal (processor, GlobalParamList::showUpdateNotifications, true);
        auto& editor = openEditor (processor, true, loopbackConfig (server));
        editor.stopFrames();

        // The settings page's "Check for updates" sends its request; the answer comes back to the page.
        editor.openSettingsPage();
        auto* page = editor.settingsPage;
        ASSERT_NE (page, nullptr);
        page->send (OverlayRequests::CheckForUpdates {});
        ASSERT_TRUE (MessagePump::runUntil ([&] { return server.getRequestCount() == 1; }));
        ASSERT_TRUE (MessagePump::runUntil ([&] { return ! editor.getUpdateCheck().isChecking(); }));
        MessagePump::flush();

        EXPECT_EQ (readSetting (processor.getParamController(), "last_update_check", "version"), c.stored);

        if (c.statusText != nullptr)
            EXPECT_EQ (page->statusTexts, std::vector<juce::String> { c.statusText });
        else
            EXPECT_TRUE (page->statusTexts.empty());

        auto* banner = framesUntilBanner (editor);
        ASSERT_EQ (banner != nullptr, c.banner != nullptr);

        if (banner != nullptr)
        {
            EXPECT_EQ (banner->getText(), c.banner);
            EXPECT_EQ (banner->getColour(), juce::Colour (0xff9acd32));

            const auto opened = launcher.openedUrls.size();
            clickBannerText (*banner);
            MessagePump::flush();
            ASSERT_EQ (launcher.openedUrls.size(), opened + 1);
            EXPECT_EQ (launcher.openedUrls.back(), WebAddresses::productPage);
        }

        closeEditor (editor);
    }
}

TEST_F (EditorTest, EditorClosesPromptlyWhileTheServerNeverAnswers)
{
    LoopbackHttpServer server;
    server.route (versionPath, Reply::neverAnswering());
    auto& processor = makeProcessor();

    // A connection time-out far beyond the editor's stop limit: only the abort
    // can end the query within the limit.
    auto& editor = openEditor (processor, true, loopbackConfig (server, 20000));
    editor.stopFrames();
    editor.checkForUpdates();
    ASSERT_TRUE (server.waitForRequests (1));
    ASSERT_TRUE (editor.getUpdateCheck().isChecking());

    const int stopsPastLimit = AsyncUrl::getStopsPastLimit();
    closeEditor (editor);
    EXPECT_EQ (AsyncUrl::getStopsPastLimit(), stopsPastLimit);

    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    EXPECT_TRUE (server.getFinishedExchanges().front().clientHungUp);
    EXPECT_EQ (readSetting (processor.getParamController(), "last_update_check", "time"), "<missing>");
}

TEST_F (EditorTest, AnUnknownProductAnswerWithdrawsAKnownUpdate)
{
    LoopbackHttpServer server;
    server.route (versionPath, Reply::text (200, "Unknown product 'KVL Brackwater'"));
    auto& processor = makeProcessor();
    setGlobal (processor, GlobalParamList::showUpdateNotifications, true);
    auto& editor = openEditor (processor, true, loopbackConfig (server));
    editor.stopFrames();
    editor.setLatestVersion ("1.2.0", true);

    editor.checkForUpdates();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return server.getRequestCount() == 1 && ! editor.getUpdateCheck().isChecking(); }));
    MessagePump::flush();

    EXPECT_FALSE (editor.isUpdateAvailable());
    EXPECT_EQ (readSetting (processor.getParamController(), "last_update_check", "time"), "<missing>");
    EXPECT_EQ (framesUntilBanner (editor), nullptr);
    closeEditor (editor);
}

TEST_F (EditorTest, TheSettingsPageComparesTheStoredVersionWithTheBuild)
{
    struct Case
    {
        const char* stored;
        const char* latest;
        bool updateAvailable;
    };

    const Case cases[] {
        { "1.1.1", "1.1.1", true }, { "1.1.0", "1.1.0", false }, { "1.1", "1.1.0", false },
        { "1.1.0.1", "1.1.0.1", true }, { "2", "2", true }, { "0.9.9", "0.9.9", false },
    };

    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        processor.getParamController().setSetting ("last_update_check", "version", c.stored);
        editor.compareWithLatestVersion();
        EXPECT_EQ (editor.getLatestVersion(), c.latest);
        EXPECT_EQ (editor.isUpdateAvailable(), c.updateAvailable);
        EXPECT_EQ (editor.getUpdateCheck().getStatus().storedVersion, c.stored);
    }

    closeEditor (editor);
}

TEST_F (EditorTest, TwoEditorsQueryOnceEachAndOnlyTheFirstAnnounces)
{
    LoopbackHttpServer server;
    server.route (versionPath, Reply::text (200, "1.3.0"));
    auto& firstProcessor = makeProcessor();
    auto& secondProcessor = makeProcessor();

    for (auto* processor : { &firstProcessor, &secondProcessor })
    {
        setGlobal (*processor, GlobalParamList::checkForUpdate, true);
        setGlobal (*processor, GlobalParamList::showUpdateNotifications, true);
    }

    auto& first = openEditor (firstProcessor, true, loopbackConfig (server));
    auto& second = openEditor (secondProcessor, true, loopbackConfig (server));
    first.stopFrames();
    second.stopFrames();

    while (first.frames < queryFrame || second.frames < queryFrame)
    {
        if (first.frames < queryFrame)
            first.frameTick();

        if (second.frames < queryFrame)
            second.frameTick();
    }

    ASSERT_TRUE (MessagePump::runUntil ([&] { return first.isUpdateAvailable() && second.isUpdateAvailable(); }));
    EXPECT_EQ (server.getRequestCount(), 2u);

    auto* banner = framesUntilBanner (first);
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "Version 1.3.0 now available! Click here to open the product page.");

    EXPECT_EQ (framesUntilBanner (second), nullptr);
    EXPECT_TRUE (second.isUpdateAvailable());
    closeEditor (first);
    closeEditor (second);
}
