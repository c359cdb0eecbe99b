/*
 * Tests the update check end to end against a local HTTP server: the frame ticks that ask once for
 * a query and later for a banner, the handling of each kind of server reply, and what is kept in
 * the global settings between runs. Each test starts with a fresh data folder and releases the
 * settings afterwards, so stored versions and times never carry over. The check's clock reads the
 * fixture's now, so elapsed time is moved by hand. Answers arrive through the message loop, so
 * tests pump messages until the expected count arrives before reading settings or state.
 */
#include <gtest/gtest.h>

#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "overlays/online/UpdateCheck.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/overlays/online/UrlTestSupport.h"

#include <memory>

using UrlTestSupport::drainMessages;
using UrlTestSupport::pumpMessagesUntil;
using Reply = LoopbackHttpServer::Reply;

namespace
{
// A fixed start in milliseconds, so stored times compare as predictable strings.
constexpr juce::int64 startTime = 1700000000000;
constexpr juce::int64 hourMs = 3600000;
constexpr const char* versionPath = "/api/version.php";

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { freshSettings(); }
    void TearDown() override { GlobalSettings::release(); }

    // A new data folder first, then dropping the cached settings so the next access reads the
    // fresh folder; cases in a loop call this to start clean.
    static void freshSettings()
    {
        TestDataFolder::makeFresh();
        GlobalSettings::release();
    }

    std::unique_ptr<UpdateCheck> makeCheck (const std::string& endpoint, int connectionTimeoutMs = 1000)
    {
        UpdateCheck::Config config;
        config.endpoint = juce::String (endpoint);
        // The clock reads now when called, so now must be advanced before the check takes a time.
        config.clock = [this] { return now; };
        config.urlOptions.connectionTimeoutMs = connectionTimeoutMs;
        auto check = std::make_unique<UpdateCheck> (config);
        // Every answer is recorded in arrival order; tests compare the count with what they waited
        // for.
        check->onAnswer = [this] (const UpdateCheck::Answer& a) { answers.push_back (a); };
        return check;
    }

    std::unique_ptr<UpdateCheck> makeCheck() { return makeCheck (server.url (versionPath)); }

    bool waitForAnswers (std::size_t count)
    {
        // Returns what pumpMessagesUntil reports; tests assert on it before reading any answer.
        return pumpMessagesUntil ([&] { return answers.size() >= count; });
    }

    // Runs ticks and keeps the banners they ask for, by tick number.
    std::vector<std::pair<int, UpdateCheck::Banner>> runTicks (UpdateCheck& check, int count,
                                                               UpdateCheck::TickInputs inputs)
    {
        // ticksRun is not reset here, so banner tick numbers count from the fixture's first tick.
        std::vector<std::pair<int, UpdateCheck::Banner>> banners;

        for (int i = 1; i <= count; ++i)
        {
            auto result = check.frameTick (inputs);
            ++ticksRun;

            // The editor's part: start the check the tick asks for.
            if (result.startCheck)
            {
                ++checksStarted;
                // frameTick only asks for a query; starting it is the caller's job, as an editor
                // would do.
                check.checkForUpdates();
            }

            if (result.banner)
                banners.emplace_back (ticksRun, *result.banner);
        }

        return banners;
    }

    static juce::String setting (const juce::String& section, const juce::String& key)
    {
        SettingsAccess access;
        juce::String value;
        // "<absent>" marks a missing key, so it differs from an empty stored value.
        return access.getSetting (section, key, value) ? value : juce::String ("<absent>");
    }

    static void store (const juce::String& section, const juce::String& key, const juce::String& value)
    {
        SettingsAccess access;
        access.setSetting (section, key, value);
    }

    // The running build with a newer version on record.
    static void storeNewerVersion (const juce::String& version)
    {
        // A current version equal to the 1.1.0 build keeps the stored newer version instead of
        // resetting it.
        store ("current_version", "version", "1.1.0");
        store ("last_update_check", "version", version);
    }

    LoopbackHttpServer server;
    juce::int64 now = startTime;
    std::vector<UpdateCheck::Answer> answers;
    int ticksRun = 0;
    int checksStarted = 0;

    // Checks and notices on with nothing else showing; cases vary the second field to turn notices
    // off and the third to report something already showing.
    static constexpr UpdateCheck::TickInputs checksAndNotices { true, true, false };
};
} // namespace

TEST_F (UpdateCheckTest, QueriesExactlyOnceAtTheThirtiethTickWhenChecksAreOn)
{
    struct Case
    {
        const char* name;
        bool checksUpToTick30, checksAfterwards;
        bool queried;
    };

    const Case cases[] {
        { "checks on", true, true, true },
        { "checks off", false, false, false },
        { "switched on after tick 30", false, true, false },
        { "switched off after tick 30", true, false, true },
    };

    // Each case gets its own server and counters, so request counts belong to that case alone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoopbackHttpServer endpoint;
        endpoint.route (versionPath, Reply::text (200, "1.1.0"));
        answers.clear();
        ticksRun = 0;
        checksStarted = 0;
        auto check = makeCheck (endpoint.url (versionPath));
        // before applies through checkTick, after to the 570 ticks that follow.
        const UpdateCheck::TickInputs before { c.checksUpToTick30, true, false };
        const UpdateCheck::TickInputs after { c.checksAfterwards, true, false };

        (void) runTicks (*check, UpdateCheck::checkTick - 1, before);
        EXPECT_FALSE (check->isChecking());

        (void) runTicks (*check, 1, before);
        // The checkTick-th tick starts the query only if checks were on at that moment.
        EXPECT_EQ (check->isChecking(), c.queried);

        if (c.queried)
        {
            // The one answer must arrive before the later ticks run.
            ASSERT_TRUE (waitForAnswers (1));
        }

        (void) runTicks (*check, 570, after);
        // After 570 more ticks under the later setting, no second query or answer may have
        // appeared.
        drainMessages();
        EXPECT_FALSE (check->isChecking());
        EXPECT_EQ (checksStarted, c.queried ? 1 : 0);
        EXPECT_EQ (endpoint.getRequestCount(), c.queried ? 1u : 0u);
        EXPECT_EQ (answers.size(), c.queried ? 1u : 0u);

        if (c.queried)
        {
            // The query carries the URL-encoded product name as parameter p.
            EXPECT_EQ (endpoint.getTargets().front(), "/api/version.php?p=KVL%20Brackwater");
        }
    }
}

TEST_F (UpdateCheckTest, StoresOnlyAcceptedVersionsAndComparesThemWithTheBuild)
{
    enum class Kind { accepted, unknown, failed, invalid };

    struct Case
    {
        const char* name;
        Reply reply;
        Kind kind;
        const char* stored;        // "last_update_check"/"version" afterwards
        bool timeStored;
        bool updateAvailable;
        const char* latestVersion;
        const char* statusText;    // nullptr: the settings page is left as it is
    };

    // Before each answer the settings hold 1.2.0, newer than the build, so
    // the case shows whether the answer changes the flag or leaves it.
    const Case cases[] {
        { "newer", Reply::text (200, "1.1.1"), Kind::accepted, "1.1.1", true, true, "1.1.1", "" },
        { "same", Reply::text (200, "1.1.0"), Kind::accepted, "1.1.0", true, false, "1.1.0", "" },
        { "two fields, newer", Reply::text (200, "1.10"), Kind::accepted, "1.10", true, true, "1.10", "" },
        { "one field with a line break", Reply::text (200, "2\r\n"), Kind::accepted, "2", true, true, "2", "" },
        { "older", Reply::text (200, "0.9.9"), Kind::accepted, "0.9.9", true, false, "0.9.9", "" },
        { "not found", Reply::text (404, "<html>1.3.0</html>", "text/html"), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 404" },
        { "empty", Reply::text (200, ""), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 200" },
        { "unknown product", Reply::text (200, "Unknown product"), Kind::unknown, "1.2.0", false, false, "1.2.0", nullptr },
        { "html page", Reply::text (200, "<!DOCTYPE html><html><body>1.3.0</body></html>", "text/html"), Kind::invalid, "1.2.0", false, true, "1.2.0",
          "invalid reply from the update server (http status 200)" },
        { "huge body", Reply::huge (32 * 1024 * 1024), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 200" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from fresh settings holding 1.2.0 and a later clock, so any stored time
        // can only be this case's.
        freshSettings();
        storeNewerVersion ("1.2.0");
        server.route (versionPath, c.reply);
        answers.clear();
        now += hourMs;

        auto check = makeCheck();
        // Comparing first sets the flag from 1.2.0 against the 1.1.0 build, so each case starts
        // with an update available.
        check->compareWithLatestVersion();
        ASSERT_TRUE (check->isUpdateAvailable());

        ASSERT_TRUE (check->checkForUpdates());
        ASSERT_TRUE (waitForAnswers (1));
        drainMessages();
        ASSERT_EQ (answers.size(), 1u);

        const auto& answer = answers.front();
        // Kind lists the alternatives in Answer's order, so the variant index names the kind.
        EXPECT_EQ ((int) answer.index(), (int) c.kind);
        // Only accepted answers store both version and time; 404, empty and huge replies fail and
        // invalid HTML is rejected, each leaving 1.2.0 and its flag, while an unknown product
        // clears the flag and leaves the page's status alone. Versions compare field by field:
        // 1.10 beats 1.1.0 because 10 > 1, and a trailing line break is dropped.
        EXPECT_EQ (setting ("last_update_check", "version"), c.stored);
        EXPECT_EQ (setting ("last_update_check", "time"), c.timeStored ? juce::String (now) : "<absent>");
        EXPECT_EQ (check->isUpdateAvailable(), c.updateAvailable);
        EXPECT_EQ (check->getLatestVersion(), c.latestVersion);

        const auto status = UpdateCheck::statusTextFor (answer);
        EXPECT_EQ (status.has_value(), c.statusText != nullptr);
        if (status && c.statusText != nullptr)
        {
            EXPECT_EQ (*status, c.statusText);
        }
    }
}

TEST_F (UpdateCheckTest, NoConnectionIsAFailedCheckWithStatusZero)
{
    // A port with nothing listening makes the connection fail, which shows as status 0 and stores
    // no check time.
    auto check = makeCheck ("http://127.0.0.1:" + std::to_string (LoopbackHttpServer::findClosedPort()) + versionPath);
    ASSERT_TRUE (check->checkForUpdates());
    ASSERT_TRUE (waitForAnswers (1));

    EXPECT_EQ (UpdateCheck::statusTextFor (answers.front()), juce::String ("http error status: 0"));
    EXPECT_EQ (setting ("last_update_check", "time"), "<absent>");
    EXPECT_FALSE (check->getStatus().lastCheckTimeMs.has_value());
}

TEST_F (UpdateCheckTest, AnnouncesANewerVersionOnceADayWhenNothingElseIsShowing)
{
    struct Case
    {
        const char* name;
        UpdateCheck::TickInputs inputs;
        juce::int64 lastPopupAgoMs; // < 0: never
        bool banner;
    };

    const Case cases[] {
        { "never announced", checksAndNotices, -1, true },
        { "announced a day and a bit ago", checksAndNotices, UpdateCheck::announcementIntervalMs + 1, true },
        { "announced an hour ago", checksAndNotices, hourMs, false },
        { "notifications off", { true, false, false }, -1, false },
        { "a banner or overlay is showing", { true, true, true }, -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshSettings();
        storeNewerVersion ("1.2.0");

        // A negative value leaves no previous popup time stored.
        if (c.lastPopupAgoMs >= 0)
            store ("last_update_check", "last_popup_time", juce::String (now - c.lastPopupAgoMs));

        // Checks stay off so that the ticks do not query.
        auto inputs = c.inputs;
        // Off, so ticks never query; the comparison below supplies the newer version on its own.
        inputs.checksEnabled = false;
        ticksRun = 0;
        auto check = makeCheck();
        check->compareWithLatestVersion();

        // 399 ticks cover the announcement tick; once the banner is shown the flag clears, and a
        // held-back banner leaves it set.
        const auto banners = runTicks (*check, 399, inputs);
        ASSERT_EQ (banners.size(), c.banner ? 1u : 0u);
        EXPECT_EQ (check->isUpdateAvailable(), ! c.banner);

        if (! c.banner)
            continue;

        const auto& [tick, banner] = banners.front();
        // The banner comes exactly at announcementPhase, with no timeout, and stores now as the
        // last popup time.
        EXPECT_EQ (tick, UpdateCheck::announcementPhase);
        EXPECT_EQ (banner.text, "Version 1.2.0 now available! Click here to open the product page.");
        EXPECT_EQ (banner.colour.getARGB(), 0xff9acd32u);
        EXPECT_EQ (banner.action, "updateNotificationBanner_download");
        EXPECT_EQ (banner.timeoutMs, 0);
        EXPECT_EQ (setting ("last_update_check", "last_popup_time"), juce::String (now));
    }
}

TEST_F (UpdateCheckTest, AHeldBackAnnouncementComesOnceTheDayHasPassed)
{
    storeNewerVersion ("1.2.0");
    // An hour ago is within the interval, so the first announcement point passes with no banner.
    store ("last_update_check", "last_popup_time", juce::String (now - hourMs));
    auto check = makeCheck();
    check->compareWithLatestVersion();
    const UpdateCheck::TickInputs inputs { false, true, false };

    EXPECT_TRUE (runTicks (*check, 200, inputs).empty());

    // A full interval later the next announcement point shows the banner; ticksRun carries on from
    // 200, so that point is tick 300.
    now += UpdateCheck::announcementIntervalMs;
    const auto banners = runTicks (*check, 400, inputs);
    ASSERT_EQ (banners.size(), 1u);
    EXPECT_EQ (banners.front().first, 300); // the next announcement point
}

TEST_F (UpdateCheckTest, ASecondEditorsBannerIsHeldBackByTheFirst)
{
    server.route (versionPath, Reply::text (200, "1.3.0"));
    // Both checks read and write the same global settings.
    auto first = makeCheck();
    auto second = makeCheck();
    const UpdateCheck::TickInputs inputs { true, true, false };

    for (int tick = 1; tick <= UpdateCheck::announcementPhase; ++tick)
    {
        // Both queries started at checkTick; waiting for both answers here means both know of
        // 1.3.0 before ticking on.
        if (tick == UpdateCheck::checkTick + 1)
        {
            ASSERT_TRUE (waitForAnswers (2));
        }

        // The first is always ticked before the second, so at announcementPhase its banner comes
        // first and the second's is held back.
        const auto firstResult = first->frameTick (inputs);
        const auto secondResult = second->frameTick (inputs);
        const auto& firstBanner = firstResult.banner;
        const auto& secondBanner = secondResult.banner;

        if (firstResult.startCheck)
            first->checkForUpdates();

        if (secondResult.startCheck)
            second->checkForUpdates();

        EXPECT_EQ (firstBanner.has_value(), tick == UpdateCheck::announcementPhase) << "tick " << tick;
        EXPECT_FALSE (secondBanner.has_value()) << "tick " << tick;
    }

    EXPECT_EQ (server.getRequestCount(), 2u); // one query per editor
    // Held back, the second check still has its update flag set.
    EXPECT_TRUE (second->isUpdateAvailable());
}

TEST_F (UpdateCheckTest, ANewBuildForgetsTheVersionStoredByAnOlderOne)
{
    struct Case
    {
        const char* name;
        const char* currentStored; // nullptr: absent
        const char* lastStored;
        const char* lastAfter;
        const char* latestVersion;
    };

    // A stored current version other than the 1.1.0 build resets the stored latest version to
    // 1.1.0, discarding even a newer one; a matching build keeps what is on record, and an absent
    // record stays absent.
    const Case cases[] {
        { "first run", nullptr, nullptr, "1.1.0", "1.1.0" },
        { "upgrade from 1.0.9", "1.0.9", "1.0.9", "1.1.0", "1.1.0" },
        { "upgrade with a newer one on record", "1.0.9", "1.2.0", "1.1.0", "1.1.0" },
        { "same build, newer on record", "1.1.0", "1.2.0", "1.2.0", "1.2.0" },
        { "same build, nothing on record", "1.1.0", nullptr, "<absent>", "1.1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshSettings();

        if (c.currentStored != nullptr)
            store ("current_version", "version", c.currentStored);

        if (c.lastStored != nullptr)
            store ("last_update_check", "version", c.lastStored);

        auto check = makeCheck();
        EXPECT_EQ (setting ("current_version", "version"), "1.1.0");
        EXPECT_EQ (setting ("last_update_check", "version"), c.lastAfter);
        EXPECT_EQ (check->getLatestVersion(), c.latestVersion);
        EXPECT_FALSE (check->isUpdateAvailable()); // until a comparison

        // A version stored by an older build never announces the running one.
        check->compareWithLatestVersion();
        // After comparing, only a kept 1.2.0 flags an update.
        EXPECT_EQ (check->isUpdateAvailable(), juce::String (c.lastAfter) == "1.2.0");
    }
}

TEST_F (UpdateCheckTest, StoppingWhileTheServerNeverAnswersEndsPromptlyAndStoresNothing)
{
    server.route (versionPath, Reply::neverAnswering());
    storeNewerVersion ("1.2.0");

    {
        // A time-out far beyond the stop limit: only the abort ends the query in time.
        auto check = makeCheck (server.url (versionPath), 20000);
        ASSERT_TRUE (check->checkForUpdates());
        // Waiting until the server holds the request gives stop() a running query to abort.
        ASSERT_TRUE (server.waitForRequests (1));

        // stop returns true when the query ended within the limit.
        EXPECT_TRUE (check->stop (AsyncUrl::stopLimitMs));
        EXPECT_FALSE (check->isChecking());
    }

    // Drained after the check is destroyed, showing that no answer was left queued.
    drainMessages();
    EXPECT_TRUE (answers.empty());
    EXPECT_EQ (setting ("last_update_check", "version"), "1.2.0");
    EXPECT_EQ (setting ("last_update_check", "time"), "<absent>");
    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    // The server saw the client hang up rather than a reply being read.
    EXPECT_TRUE (server.getFinishedExchanges().front().clientHungUp);
}

TEST_F (UpdateCheckTest, StatusGathersWhatTheSettingsPageShows)
{
    server.route (versionPath, Reply::text (200, "1.1.1"));
    auto check = makeCheck();

    // Before any query the stored version is the build's own and nothing about a check is known.
    auto status = check->getStatus();
    EXPECT_EQ (status.buildVersion, "1.1.0");
    EXPECT_EQ (status.storedVersion, "1.1.0");
    EXPECT_FALSE (status.lastCheckTimeMs.has_value());
    EXPECT_FALSE (status.lastAnswer.has_value());

    ASSERT_TRUE (check->checkForUpdates());
    EXPECT_TRUE (check->getStatus().checking);
    // A second call while one is running is refused.
    EXPECT_FALSE (check->checkForUpdates()); // one at a time
    ASSERT_TRUE (waitForAnswers (1));
    drainMessages();

    status = check->getStatus();
    EXPECT_FALSE (status.checking);
    // An accepted 1.1.1 updates the stored and latest versions, the flag, the check time and the
    // last answer.
    EXPECT_EQ (status.storedVersion, "1.1.1");
    EXPECT_EQ (status.latestVersion, "1.1.1");
    EXPECT_TRUE (status.updateAvailable);
    EXPECT_EQ (status.lastCheckTimeMs, std::optional<juce::int64> (now));
    ASSERT_TRUE (status.lastAnswer.has_value());
    EXPECT_TRUE (std::holds_alternative<UpdateCheck::Accepted> (*status.lastAnswer));
}
