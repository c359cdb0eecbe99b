#pragma once

#include "core/processor/ProductIdentity.h"
#include "core/settings/SettingsAccess.h"
#include "overlays/online/AsyncUrl.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <optional>
#include <variant>

// The editor's update check: asks the maker's version endpoint for the latest
// version of the product, keeps an accepted answer in the product's settings,
// compares it with the running build and tells the editor when to announce a
// newer version with a banner. The editor owns one, drives it from its frame
// tick and stops it when it closes; the settings page reads its status and
// starts checks through it.
//
// Settings ("section"/"key" of the product config file):
//   "last_update_check"/"version"          the last accepted version text
//   "last_update_check"/"time"             when it was accepted, ms since 1970
//   "last_update_check"/"last_popup_time"  when the last banner showed (shared by all editors)
//   "current_version"/"version"            the build that last opened an editor
//
// Message thread only (the answers arrive under the message-manager lock).
class UpdateCheck final : private AsyncUrl::Listener
{
public:
    // The frame tick that starts the automatic check; the tick count stops at the limit.
    static constexpr int checkTick = 30;
    static constexpr int tickCountLimit = 50;
    // The announcement is considered once per cycle, at this phase.
    static constexpr int announcementCycle = 200;
    static constexpr int announcementPhase = 100;
    // At most one banner per day across all editors.
    static constexpr juce::int64 announcementIntervalMs = 86400000;

    static constexpr juce::uint32 bannerColour = 0xff9acd32;
    static constexpr const char* bannerAction = "updateNotificationBanner_download";

    // Milliseconds since 1970.
    using Clock = std::function<juce::int64()>;

    struct Config
    {
        // The version endpoint, "https://<maker's host>/api/version.php".
        juce::String endpoint;
        // The product asked about (its name), the running build (its version)
        // and where the answers are kept (its config file).
        ProductIdentity product = ProductIdentity::forName ("KVL Brackwater", "1.1.0");
        // The wall clock; the system's when empty.
        Clock clock;
        // The connection time-out stays below AsyncUrl::stopLimitMs.
        AsyncUrl::Options urlOptions;
    };

    // What the editor knows at a tick: the global settings checkForUpdate and
    // showUpdateNotifications, and whether a banner or overlay is showing.
    struct TickInputs
    {
        bool checksEnabled = false;
        bool notificationsEnabled = false;
        bool bannerOrOverlayShown = false;
    };

    // The update notice the editor shows with its info banner (no time-out).
    struct Banner
    {
        juce::Colour colour;
        juce::String text;
        juce::String action;
        int timeoutMs = 0;
    };

    // The answers of one check.
    struct Accepted { juce::String version; };  // stored and compared
    struct UnknownProduct {};                   // the endpoint does not know the product
    struct Failed { int statusCode = 0; };      // no connection, an error status or an empty reply
    struct InvalidReply { int statusCode = 0; }; // a reply that is not a version number
    using Answer = std::variant<Accepted, UnknownProduct, Failed, InvalidReply>;

    // What the settings page shows about the check.
    struct Status
    {
        juce::String buildVersion;
        juce::String latestVersion;
        bool updateAvailable = false;
        bool checking = false;
        // The stored answer and when it was accepted (empty when never).
        juce::String storedVersion;
        std::optional<juce::int64> lastCheckTimeMs;
        std::optional<Answer> lastAnswer;
    };

    // Brings the stored version up to the build after an install of a new
    // build, then takes the stored version as the latest known one.
    explicit UpdateCheck (Config config);
    ~UpdateCheck() override;

    // What one frame asks of the editor: to start the automatic check (the
    // editor calls checkForUpdates, through its own hook), and the banner to
    // show, if one is due.
    struct TickResult
    {
        bool startCheck = false;
        std::optional<Banner> banner;
    };

    // One frame of the editor: the automatic check at tick checkTick (once per
    // editor, when checks are enabled then) and the announcement.
    [[nodiscard]] TickResult frameTick (const TickInputs& inputs);

    // Starts a query; false (nothing happens) while one is running.
    bool checkForUpdates();

    // Sets the update flag and the latest version from the stored version.
    void compareWithLatestVersion();

    // Takes over what another check found (the settings page's own query).
    void setLatestVersion (const juce::String& version, bool isUpdateAvailable);

    bool isUpdateAvailable() const noexcept { return updateAvailable; }
    const juce::String& getBuildVersion() const noexcept { return config.product.version; }
    const juce::String& getLatestVersion() const noexcept { return latestVersion; }
    bool isChecking() const noexcept { return url.isBusy(); }
    Status getStatus();

    // Called after each answer (the editor passes it on to an open settings page).
    std::function<void (const Answer&)> onAnswer;

    // The settings page's status text for an answer: empty for an accepted
    // version, "http error status: " and the code for a failure; none for an
    // unknown product, which leaves the page as it is.
    [[nodiscard]] static std::optional<juce::String> statusTextFor (const Answer& answer);
    [[nodiscard]] static juce::String bannerTextFor (const juce::String& version);

    // The editor closing: aborts a running query and waits up to timeoutMs for
    // it to end. True when none runs any more.
    [[nodiscard]] bool stop (int timeoutMs = AsyncUrl::stopLimitMs);

    juce::URL getQueryUrl() const;

private:
    void urlTextReceived (AsyncUrl* source, const juce::String& text) override;
    void urlRequestFailed (AsyncUrl* source, const juce::String& statusText) override;

    void applyUpgradeReset();
    void acceptVersion (const juce::String& version);
    void answer (const Answer& newAnswer);
    [[nodiscard]] juce::String readSetting (const juce::String& section, const juce::String& key);
    [[nodiscard]] std::optional<juce::int64> readTime (const juce::String& section, const juce::String& key);
    [[nodiscard]] bool announcementDue();

    const Config config;
    SettingsAccess settings;
    int tickCount = 0;
    int phase = 0;
    bool updateAvailable = false;
    juce::String latestVersion;
    std::optional<Answer> lastAnswer;

    // Last, so it goes first and its thread ends before the rest of the check.
    AsyncUrl url;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
