/*
 * Runs one version query through AsyncUrl: the query URL adds the product name as parameter "p",
 * and the reply arrives as a listener callback and is classified by VersionText. An accepted
 * version is written with the clock's time to the settings before anyone hears the answer. Every
 * answer passes through answer(), which records it as lastAnswer and calls onAnswer. Stored values
 * are read back through readSetting, which reloads the settings file first.
 */
#include "services/online/UpdateCheck.h"

namespace
{
const juce::String checkSection { "last_update_check" };
const juce::String versionKey { "version" };
const juce::String timeKey { "time" };

// Fills an empty clock with the system's milliseconds since 1970, so config.clock can be called
// without a check.
UpdateCheck::Config withClock (UpdateCheck::Config config)
{
    if (! config.clock)
        config.clock = [] { return juce::Time::currentTimeMillis(); };

    return config;
}
} // namespace

// Members are initialised in declaration order with config first, so settings and url may read
// from it.
UpdateCheck::UpdateCheck (Config newConfig)
    : config (withClock (std::move (newConfig))),
      settings (config.product.configFileName),
      url (config.urlOptions)
{
    url.addListener (this);
}

UpdateCheck::~UpdateCheck()
{
    url.removeListener (this);
}

juce::URL UpdateCheck::getQueryUrl() const
{
    return juce::URL (config.endpoint).withParameter ("p", config.product.name);
}

bool UpdateCheck::checkForUpdates()
{
    return url.requestText (getQueryUrl());
}

VersionText::Comparison UpdateCheck::compareWithLatestVersion()
{
    return VersionText::compareWithBuild (readSetting (checkSection, versionKey), config.product.version);
}

void UpdateCheck::urlTextReceived (AsyncUrl* source, const juce::String& text)
{
    const auto reply = VersionText::classifyReply (text);

    if (const auto* accepted = std::get_if<VersionText::Accepted> (&reply))
    {
        // The version and time are stored before answer(), so an onAnswer that calls
        // compareWithLatestVersion already sees the new version.
        settings.setSetting (checkSection, versionKey, accepted->version);
        settings.setSetting (checkSection, timeKey, juce::String (config.clock()));
        answer (Accepted { accepted->version });
    }
    else if (std::holds_alternative<VersionText::UnknownProduct> (reply))
    {
        answer (UnknownProduct {});
    }
    else
    {
        // An error page or anything else that is not a version: stored, it
        // would be compared as a version, so nothing is kept.
        answer (InvalidReply { source->getStatusCode() });
    }
}

void UpdateCheck::urlRequestFailed (AsyncUrl* source, const juce::String&)
{
    // The status comes from AsyncUrl rather than the text argument; 0 means no connection was
    // made.
    answer (Failed { source->getStatusCode() });
}

void UpdateCheck::answer (const Answer& newAnswer)
{
    lastAnswer = newAnswer;

    if (onAnswer)
        onAnswer (newAnswer);
}

std::optional<juce::String> UpdateCheck::statusTextFor (const Answer& result)
{
    // An accepted version gives empty text, which clears the page's status; UnknownProduct falls
    // through to nullopt.
    if (std::holds_alternative<Accepted> (result))
        return juce::String();

    if (const auto* failed = std::get_if<Failed> (&result))
        return "http error status: " + juce::String (failed->statusCode);

    if (const auto* invalid = std::get_if<InvalidReply> (&result))
        return "invalid reply from the update server (http status " + juce::String (invalid->statusCode) + ")";

    return std::nullopt;
}

bool UpdateCheck::stop (int timeoutMs)
{
    return url.stop (timeoutMs);
}

UpdateCheck::Status UpdateCheck::getStatus()
{
    return { config.product.version,
             url.isBusy(),
             readSetting (checkSection, versionKey),
             readTime (checkSection, timeKey),
             lastAnswer };
}

juce::String UpdateCheck::readSetting (const juce::String& section, const juce::String& key)
{
    // Another instance may have stored a newer answer since the tree was read.
    settings.reloadSettingsIfChanged();

    juce::String value;
    return settings.getSetting (section, key, value) ? value : juce::String();
}

std::optional<juce::int64> UpdateCheck::readTime (const juce::String& section, const juce::String& key)
{
    const auto text = readSetting (section, key).trim();

    // Only plain decimal digits, at most 18 of them, so the value always fits int64; "123456"
    // parses, while "-5" or "12abc" give none.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
        return std::nullopt;

    return text.getLargeIntValue();
}
