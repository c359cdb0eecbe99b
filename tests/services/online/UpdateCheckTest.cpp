#include <gtest/gtest.h>

#include "core/settings/GlobalSettings.h"
#include "core/settings/SettingsAccess.h"
#include "services/online/UpdateCheck.h"
#include "tests/common/FreshSettingsTest.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/WaitLimits.h"
#include "tests/services/online/UrlTestSupport.h"

#include <memory>

using UrlTestSupport::drainMessages;
using UrlTestSupport::pumpMessagesUntil;
using Reply = LoopbackHttpServer::Reply;

namespace
{
constexpr juce::int64 startTime = 1700000000000;
constexpr juce::int64 hourMs = 3600000;
constexpr const char* versionPath = "/api/version.php";

class UpdateCheckTest : public FreshSettingsTest
{
protected:
    std::unique_ptr<UpdateCheck> makeCheck (const std::string& endpoint,
                                            int connectionTimeoutMs = UrlTestSupport::answeringServerOptions().connectionTimeoutMs)
    {
        UpdateCheck::Config config;
        config.endpoint = juce::String (endpoint);
        config.clock = [this] { return now; };
        config.urlOptions.connectionTimeoutMs = connectionTimeoutMs;
        auto check = std::make_unique<UpdateCheck> (config);
        check->onAnswer = [this] (const UpdateCheck::Answer& a) { answers.push_back (a); };
        return check;
    }

    std::unique_ptr<UpdateCheck> makeCheck() { return makeCheck (server.url (versionPath)); }

    bool waitForAnswers (std::size_t count)
    {
        return pumpMessagesUntil ([&] { return answers.size() >= count; });
    }

    static juce::String setting (const juce::String& section, const juce::String& key)
    {
        SettingsAccess access;
        juce::String value;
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
        store ("current_version", "version", "1.1.0");
        store ("last_update_check", "version", version);
    }

    LoopbackHttpServer server;
    juce::int64 now = startTime;
    std::vector<UpdateCheck::Answer> answers;
};
} // namespace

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
        // The stored version compared with the build afterwards.
        bool updateAvailable;
        const char* latestVersion;
        const char* statusText;    // nullptr: the settings page is left as it is
    };

    // Before each answer the settings hold 1.2.0, newer than the build, so
    // the case shows whether the answer changes the comparison or leaves it.
    const Case cases[] {
        { "newer", Reply::text (200, "1.1.1"), Kind::accepted, "1.1.1", true, true, "1.1.1", "" },
        { "same", Reply::text (200, "1.1.0"), Kind::accepted, "1.1.0", true, false, "1.1.0", "" },
        { "two fields, newer", Reply::text (200, "1.10"), Kind::accepted, "1.10", true, true, "1.10", "" },
        { "one field with a line break", Reply::text (200, "2\r\n"), Kind::accepted, "2", true, true, "2", "" },
        { "older", Reply::text (200, "0.9.9"), Kind::accepted, "0.9.9", true, false, "0.9.9", "" },
        { "not found", Reply::text (404, "<html>1.3.0</html>", "text/html"), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 404" },
        { "empty", Reply::text (200, ""), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 200" },
        { "unknown product", Reply::text (200, "Unknown product"), Kind::unknown, "1.2.0", false, true, "1.2.0", nullptr },
        { "html page", Reply::text (200, "<!DOCTYPE html><html><body>1.3.0</body></html>", "text/html"), Kind::invalid, "1.2.0", false, true, "1.2.0",
          "invalid reply from the update server (http status 200)" },
        { "huge body", Reply::huge (32 * 1024 * 1024), Kind::failed, "1.2.0", false, true, "1.2.0", "http error status: 200" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        freshSettings();
        storeNewerVersion ("1.2.0");
        server.route (versionPath, c.reply);
        answers.clear();
        now += hourMs;

        auto check = makeCheck();
        ASSERT_TRUE (check->compareWithLatestVersion().updateAvailable);

        ASSERT_TRUE (check->checkForUpdates());
        ASSERT_TRUE (waitForAnswers (1));
        drainMessages();
        ASSERT_EQ (answers.size(), 1u);

        const auto& answer = answers.front();
        EXPECT_EQ ((int) answer.index(), (int) c.kind);
        EXPECT_EQ (setting ("last_update_check", "version"), c.stored);
        EXPECT_EQ (setting ("last_update_check", "time"), c.timeStored ? juce::String (now) : "<absent>");
        const auto comparison = check->compareWithLatestVersion();
        EXPECT_EQ (comparison.updateAvailable, c.updateAvailable);
        EXPECT_EQ (comparison.latestVersion, c.latestVersion);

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
    auto check = makeCheck ("http://127.0.0.1:" + std::to_string (LoopbackHttpServer::findClosedPort()) + versionPath);
    ASSERT_TRUE (check->checkForUpdates());
    ASSERT_TRUE (waitForAnswers (1));

    EXPECT_EQ (UpdateCheck::statusTextFor (answers.front()), juce::String ("http error status: 0"));
    EXPECT_EQ (setting ("last_update_check", "time"), "<absent>");
    EXPECT_FALSE (check->getStatus().lastCheckTimeMs.has_value());
}

TEST_F (UpdateCheckTest, StoppingWhileTheServerNeverAnswersEndsPromptlyAndStoresNothing)
{
    server.route (versionPath, Reply::neverAnswering());
    storeNewerVersion ("1.2.0");

    {
        // A time-out far beyond the stop's limit: only the abort ends the query in time.
        auto check = makeCheck (server.url (versionPath), UrlTestSupport::beyondTheHangBoundMs());
        ASSERT_TRUE (check->checkForUpdates());
        ASSERT_TRUE (server.waitForRequests (1));

        EXPECT_TRUE (check->stop (WaitLimits::hangMs()));
        EXPECT_FALSE (check->isChecking());
    }

    drainMessages();
    EXPECT_TRUE (answers.empty());
    EXPECT_EQ (setting ("last_update_check", "version"), "1.2.0");
    EXPECT_EQ (setting ("last_update_check", "time"), "<absent>");
    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    EXPECT_TRUE (server.getFinishedExchanges().front().clientHungUp);
}

TEST_F (UpdateCheckTest, StatusGathersWhatTheSettingsPageShows)
{
    server.route (versionPath, Reply::text (200, "1.1.1"));
    auto check = makeCheck();

    auto status = check->getStatus();
    EXPECT_EQ (status.buildVersion, "1.1.0");
    EXPECT_EQ (status.storedVersion, "");
    EXPECT_FALSE (status.lastCheckTimeMs.has_value());
    EXPECT_FALSE (status.lastAnswer.has_value());

    ASSERT_TRUE (check->checkForUpdates());
    EXPECT_TRUE (check->getStatus().checking);
    EXPECT_FALSE (check->checkForUpdates()); // one at a time
    ASSERT_TRUE (waitForAnswers (1));
    drainMessages();

    ASSERT_EQ (server.getTargets().size(), 1u);
    EXPECT_EQ (server.getTargets().front(), "/api/version.php?p=KVL%20Brackwater");

    status = check->getStatus();
    EXPECT_FALSE (status.checking);
    EXPECT_EQ (status.storedVersion, "1.1.1");
    EXPECT_EQ (status.lastCheckTimeMs, std::optional<juce::int64> (now));
    ASSERT_TRUE (status.lastAnswer.has_value());
    EXPECT_TRUE (std::holds_alternative<UpdateCheck::Accepted> (*status.lastAnswer));
}
