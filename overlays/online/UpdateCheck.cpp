/*
 * Implements the editor's update check. Construction fills in the clock, brings the stored
 * versions up to the running build and listens to the AsyncUrl. frameTick counts frames to start
 * one automatic check and, once per announcement cycle, may hand back a banner; the shared popup
 * time in the settings limits banners across processes. Replies are classified by VersionText. An
 * accepted version is stored with its time and compared with the build. Every outcome becomes
 * lastAnswer and is passed to onAnswer.
 */
#include "overlays/online/UpdateCheck.h"

#include "overlays/online/VersionText.h"

namespace
{
const juce::String checkSection { "last_update_check" };
const juce::String currentSection { "current_version" };
const juce::String versionKey { "version" };
const juce::String timeKey { "time" };
const juce::String popupTimeKey { "last_popup_time" };

// An empty std::function falls back to the system's millisecond clock, so config.clock() can be
// called unguarded everywhere.
UpdateCheck::Clock clockOrSystem (UpdateCheck::Clock clock)
{
    if (clock)
        return clock;

    return [] { return juce::Time::currentTimeMillis(); };
}

UpdateCheck::Config withClock (UpdateCheck::Config config)
{
    config.clock = clockOrSystem (std::move (config.clock));
    return config;
}
} // namespace

UpdateCheck::UpdateCheck (Config newConfig)
    : config (withClock (std::move (newConfig))),
      settings (config.product.configFileName),
      latestVersion (config.product.version),
      url (config.urlOptions)
{
    applyUpgradeReset();
    url.addListener (this);
}

UpdateCheck::~UpdateCheck()
{
    url.removeListener (this);
}

void UpdateCheck::applyUpgradeReset()
{
    auto lastReported = readSetting (checkSection, versionKey);

    // A version stored by an older build must not announce the running one.
    const auto& buildVersion = config.product.version;

    // Example: current_version holds 1.0.0 and the build is 1.1.0. Both stored versions become
    // 1.1.0, which makes 1.1.0 the latest known version.
    if (readSetting (currentSection, versionKey) != buildVersion)
    {
        settings.setSetting (currentSection, versionKey, buildVersion);
        settings.setSetting (checkSection, versionKey, buildVersion);
        lastReported = buildVersion;
    }

    // Nothing stored yet: the build is the latest version known.
    if (lastReported.isNotEmpty())
        latestVersion = lastReported;
}

UpdateCheck::TickResult UpdateCheck::frameTick (const TickInputs& inputs)
{
    TickResult result;

    // The count stops at tickCountLimit (50), so it never overflows. checkTick (30) lies below the
    // limit, so startCheck can be true only on the 30th tick, and only if checks are enabled on
    // that tick.
    if (tickCount < tickCountLimit)
    {
        ++tickCount;
        result.startCheck = tickCount == checkTick && inputs.checksEnabled;
    }

    // phase runs 1, 2, … 199, 0, so it reaches announcementPhase on the 100th tick and every 200
    // ticks after that.
    phase = (phase + 1) % announcementCycle;

    // announcementDue comes last in the condition because it reloads the settings file and reads
    // the clock. The cheap in-memory tests go first.
    if (phase != announcementPhase || ! updateAvailable || inputs.bannerOrOverlayShown
        || ! inputs.notificationsEnabled || ! announcementDue())
        return result;

    // The popup time is stamped before the banner is returned, which holds off every other editor
    // for a day. Clearing updateAvailable stops this editor from showing the banner again until a
    // new comparison sets it.
    settings.setSetting (checkSection, popupTimeKey, juce::String (config.clock()));
    updateAvailable = false;
    result.banner = Banner { juce::Colour (bannerColour), bannerTextFor (latestVersion), bannerAction, 0 };
    return result;
}

bool UpdateCheck::announcementDue()
{
    // Another process may have shown the banner since the tree was read.
    settings.reloadSettingsIfChanged();

    // A missing or unreadable time counts as 0, so the first banner is due at once.
    const auto lastPopup = readTime (checkSection, popupTimeKey).value_or (0);
    // Example: at 1,000,000,000 ms a banner is due only if the last one showed before 913,600,000
    // ms.
    return lastPopup < config.clock() - announcementIntervalMs;
}

juce::URL UpdateCheck::getQueryUrl() const
{
    return juce::URL (config.endpoint).withParameter ("p", config.product.name);
}

bool UpdateCheck::checkForUpdates()
{
    return url.requestText (getQueryUrl());
}

void UpdateCheck::compareWithLatestVersion()
{
    // Compares the stored version, not a version just received, so it also covers a version that
    // another editor stored.
    const auto comparison = VersionText::compareWithBuild (readSetting (checkSection, versionKey), config.product.version);
    updateAvailable = comparison.updateAvailable;
    latestVersion = comparison.latestVersion;
}

void UpdateCheck::setLatestVersion (const juce::String& version, bool isUpdateAvailable)
{
    latestVersion = version;
    updateAvailable = isUpdateAvailable;
}

void UpdateCheck::urlTextReceived (AsyncUrl* source, const juce::String& text)
{
    // An accepted version is stored and compared. An unknown product only clears the update flag.
    // Any other reply is reported as invalid with the request's HTTP status.
    const auto reply = VersionText::classifyReply (text);

    if (const auto* accepted = std::get_if<VersionText::Accepted> (&reply))
    {
        acceptVersion (accepted->version);
        answer (Accepted { accepted->version });
    }
    else if (std::holds_alternative<VersionText::UnknownProduct> (reply))
    {
        updateAvailable = false;
        answer (UnknownProduct {});
    }
    else
    {
        answer (InvalidReply { source->getStatusCode() });
    }
}

void UpdateCheck::urlRequestFailed (AsyncUrl* source, const juce::String&)
{
    answer (Failed { source->getStatusCode() });
}

void UpdateCheck::acceptVersion (const juce::String& version)
{
    settings.setSetting (checkSection, versionKey, version);
    settings.setSetting (checkSection, timeKey, juce::String (config.clock()));
    compareWithLatestVersion();
}

void UpdateCheck::answer (const Answer& newAnswer)
{
    lastAnswer = newAnswer;

    if (onAnswer)
        onAnswer (newAnswer);
}

std::optional<juce::String> UpdateCheck::statusTextFor (const Answer& result)
{
    if (std::holds_alternative<Accepted> (result))
        return juce::String();

    if (const auto* failed = std::get_if<Failed> (&result))
        return "http error status: " + juce::String (failed->statusCode);

    if (const auto* invalid = std::get_if<InvalidReply> (&result))
        return "invalid reply from the update server (http status " + juce::String (invalid->statusCode) + ")";

    return std::nullopt;
}

juce::String UpdateCheck::bannerTextFor (const juce::String& version)
{
    return "Version " + version + " now available! Click here to open the product page.";
}

bool UpdateCheck::stop (int timeoutMs)
{
    return url.stop (timeoutMs);
}

UpdateCheck::Status UpdateCheck::getStatus()
{
    return { config.product.version,
             latestVersion,
             updateAvailable,
             url.isBusy(),
             readSetting (checkSection, versionKey),
             readTime (checkSection, timeKey),
             lastAnswer };
}

juce::String UpdateCheck::readSetting (const juce::String& section, const juce::String& key)
{
    juce::String value;
    // A setting that is absent reads as empty text, which callers treat as never set.
    return settings.getSetting (section, key, value) ? value : juce::String();
}

std::optional<juce::int64> UpdateCheck::readTime (const juce::String& section, const juce::String& key)
{
    const auto text = readSetting (section, key).trim();

    // Only plain digit strings of up to 18 characters are read. That stays below the 19 digits of
    // the int64 maximum, so getLargeIntValue cannot overflow. A sign, a space inside the text or
    // any other character gives none.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
        return std::nullopt;

    return text.getLargeIntValue();
}
