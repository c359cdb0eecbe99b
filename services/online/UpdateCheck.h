#pragma once

#include "core/processor/ProductIdentity.h"
#include "core/settings/SettingsAccess.h"
#include "services/online/AsyncUrl.h"
#include "services/online/VersionText.h"

#include <functional>
#include <optional>
#include <variant>

// The editor's version query: asks the maker's version endpoint for the
// latest version of the product, keeps an accepted answer in the product's
// settings and compares the stored version with the running build. The editor
// owns one (its "url" thread), starts it from its frame tick and from the
// settings page's button, turns the comparison into its update notice and
// stops the query when it closes. The notice, the upgrade reset and the tick
// that starts the check belong to the editor.
//
// Settings ("section"/"key" of the product config file):
//   "last_update_check"/"version"  the last accepted version text
//   "last_update_check"/"time"     when it was accepted, ms since 1970
//
// Message thread only (the answers arrive under the message-manager lock).
class UpdateCheck final : private AsyncUrl::Listener
{
public:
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

    // The answers of one check.
    struct Accepted { juce::String version; };  // stored; compare again to see what it means
    struct UnknownProduct {};                   // the endpoint does not know the product
    struct Failed { int statusCode = 0; };      // no connection, an error status, an empty or oversized reply
    struct InvalidReply { int statusCode = 0; }; // a reply that is not a version number
    using Answer = std::variant<Accepted, UnknownProduct, Failed, InvalidReply>;

    // What the settings page shows about the check, besides the editor's
    // latest version and update flag.
    struct Status
    {
        juce::String buildVersion;
        bool checking = false;
        // The stored answer and when it was accepted (empty when never).
        juce::String storedVersion;
        std::optional<juce::int64> lastCheckTimeMs;
        std::optional<Answer> lastAnswer;
    };

    explicit UpdateCheck (Config config);
    ~UpdateCheck() override;

    // Starts a query; false (nothing happens) while one is running.
    bool checkForUpdates();

    // The stored version compared with the running build.
    [[nodiscard]] VersionText::Comparison compareWithLatestVersion();

    const juce::String& getBuildVersion() const noexcept { return config.product.version; }
    bool isChecking() const noexcept { return url.isBusy(); }
    [[nodiscard]] Status getStatus();

    // Called after each answer (the editor updates its notice and passes the
    // status on to an open settings page).
    std::function<void (const Answer&)> onAnswer;

    // The settings page's status text for an answer: empty for an accepted
    // version, "http error status: " and the code for a failure; none for an
    // unknown product, which leaves the page as it is.
    [[nodiscard]] static std::optional<juce::String> statusTextFor (const Answer& answer);

    // The editor closing: aborts a running query and waits up to timeoutMs for
    // it to end. True when none runs any more.
    [[nodiscard]] bool stop (int timeoutMs = AsyncUrl::stopLimitMs);

    juce::URL getQueryUrl() const;

private:
    void urlTextReceived (AsyncUrl* source, const juce::String& text) override;
    void urlRequestFailed (AsyncUrl* source, const juce::String& statusText) override;

    void answer (const Answer& newAnswer);
    [[nodiscard]] juce::String readSetting (const juce::String& section, const juce::String& key);
    [[nodiscard]] std::optional<juce::int64> readTime (const juce::String& section, const juce::String& key);

    const Config config;
    SettingsAccess settings;
    std::optional<Answer> lastAnswer;

    // Last, so it goes first and its thread ends before the rest of the check.
    AsyncUrl url;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
