/*
 * Checks the strings the settings page shows. Each one is built by a SettingsTexts function from
 * plain inputs, so no window is needed: the processing text from latency and sample rate, the
 * about text from version and plugin wrapper, the format line on its own, and the update status
 * from a request's outcome. The update requests carry the current time as their last field, so the
 * reported ages are fixed. Each update case checks the text together with the optional button
 * states that come with it.
 */
#include "overlays/settings/SettingsTexts.h"

#include <gtest/gtest.h>

// The texts the settings page composes: about, processing and update status.

TEST (SettingsTexts, ProcessingTextForLatenciesAndRates)
{
    struct Case
    {
        int latency;
        double rate;
        const char* expected;
    };

    // Milliseconds are samples divided by rate times 1000, shown with three decimals: 512 / 48000
    // gives 10.667 and 4096 / 44100 gives 92.880. A negative latency is expected to show 0.000 ms.
    // A fractional rate keeps its decimals, while whole rates print without any.
    const Case cases[] = {
        { 0, 44100.0, "Plugin Latency: 0 samples (0.000 ms)\n\nI/O Sample-Rate: 44100 Hz" },
        { 512, 48000.0, "Plugin Latency: 512 samples (10.667 ms)\n\nI/O Sample-Rate: 48000 Hz" },
        { 1, 96000.0, "Plugin Latency: 1 samples (0.010 ms)\n\nI/O Sample-Rate: 96000 Hz" },
        { 4096, 44100.0, "Plugin Latency: 4096 samples (92.880 ms)\n\nI/O Sample-Rate: 44100 Hz" },
        { 100, 22050.5, "Plugin Latency: 100 samples (4.535 ms)\n\nI/O Sample-Rate: 22050.5 Hz" },
        { -3, 48000.0, "Plugin Latency: -3 samples (0.000 ms)\n\nI/O Sample-Rate: 48000 Hz" },
        { 64, 0.0, "Plugin Latency: 64 samples (0.000 ms)\n\nI/O Sample-Rate: 0 Hz" }, // never divides by zero
    };

    for (const auto& c : cases)
        EXPECT_EQ (SettingsTexts::processingText (c.latency, c.rate), c.expected) << c.latency << " @ " << c.rate;
}

TEST (SettingsTexts, AboutTextNamesVersionBuildFormatCreditsAndCopyright)
{
    const auto text = SettingsTexts::aboutText ("1.1.0", juce::AudioProcessor::wrapperType_VST3);
    // fromLines splits at each line break, so two breaks in a row leave an empty entry; the index
    // checks below rely on that.
    const auto lines = juce::StringArray::fromLines (text);

    EXPECT_EQ (lines[0], "Version: 1.1.0");
    EXPECT_TRUE (lines[1].startsWith ("Build date: "));
    // "Mmm dd yyyy, hh:mm:ss", the day padded with a space.
    EXPECT_TRUE (lines[1].substring (12).matchesWildcard ("??? ?? ????, ??:??:??", false)) << lines[1];
    EXPECT_EQ (lines[2], "Format:  VST3 64bit");
    EXPECT_EQ (lines[3], "");
    EXPECT_TRUE (lines[4].startsWith ("Original idea, UI and DSP development by "));
    EXPECT_TRUE (lines[5].startsWith ("Additional documentation by "));
    EXPECT_EQ (lines[6], "");
    EXPECT_EQ (lines[7], "Software evaluation by:");
    EXPECT_EQ (lines[8], "");

    // 44 evaluators, one a line, then the credits' own line break, an empty
    // line, the copyright notice and a final line break.
    for (int i = 9; i < 9 + 44; ++i)
        EXPECT_TRUE (lines[i].isNotEmpty()) << i;

    EXPECT_EQ (lines[53], "");
    EXPECT_EQ (lines[54], "");
    EXPECT_TRUE (lines[55].containsIgnoreCase ("Sable Moor Labs")) << lines[55];
    EXPECT_TRUE (text.endsWith (lines[55] + "\n"));
    // The credits end in their own break, which is what leaves entry 53 empty ahead of the blank
    // entry 54.
    EXPECT_TRUE (SettingsTexts::creditsText().endsWith ("\n"));
}

TEST (SettingsTexts, FormatLineForEachWrapper)
{
    using P = juce::AudioProcessor;
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_VST), "Format:  VST2 64bit");
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_VST3), "Format:  VST3 64bit");
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_AudioUnit), "Format:  AU 64bit");
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_AAX), "Format:  AAX 64bit");
    // Standalone and undefined wrappers name no format, leaving only the bitness after the two
    // spaces.
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_Standalone), "Format:  64bit");
    EXPECT_EQ (SettingsTexts::formatLine (P::wrapperType_Undefined), "Format:  64bit");
}

TEST (SettingsTexts, UpdateStatusForStoredTimes)
{
    const juce::int64 now = 1'800'000'000'000;
    const juce::String upToDate = "Product is up to date.\n";

    struct Case
    {
        juce::String time;
        juce::String expected;
    };

    // With now at 1.8e12 ms, 90 minutes reports 1 hour, so hours are whole and rounded down. 59.6
    // s reports 60 seconds and 1.5 s reports 2, so seconds are rounded without becoming a minute,
    // and 400 ms is still just a moment. A time that does not parse counts as 0: 1.8e12 /
    // 86,400,000 ms per day gives 20833 whole days.
    const Case cases[] = {
        { juce::String (now - 90 * 60'000), upToDate + "Searched for updates 1 hour(s) ago." },
        { juce::String (now - 59'600), upToDate + "Searched for updates 60 second(s) ago." },
        { juce::String (now - 400), upToDate + "Searched for updates just a moment ago." },
        { juce::String (now - 1'500), upToDate + "Searched for updates 2 second(s) ago." },
        { juce::String (now - 60'000), upToDate + "Searched for updates 1 minute(s) ago." },
        { juce::String (now - 3 * 86'400'000LL - 5), upToDate + "Searched for updates 3 day(s) ago." },
        { juce::String (now + 7 * 86'400'000LL), upToDate + "Searched for updates just a moment ago." }, // clock set back
        { juce::String (now), upToDate + "Searched for updates just a moment ago." },
        { "garbage", upToDate + "Searched for updates 20833 day(s) ago." }, // no number: 0
    };

    for (const auto& c : cases)
    {
        // The request fields are, in order, an error text, the latest version, the stored search
        // time, a flag and the current time. With no error, a version and the flag false, every
        // case here expects the up-to-date text.
        const auto status = SettingsTexts::updateStatus ({ {}, "1.1.0", c.time, false, now });
        EXPECT_EQ (status.text, c.expected) << c.time;
        EXPECT_EQ (status.checkEnabled, std::optional<bool> (true));
        EXPECT_EQ (status.downloadEnabled, std::optional<bool> (false));
    }
}

TEST (SettingsTexts, UpdateStatusForVersionsErrorsAndUpdates)
{
    const juce::int64 now = 1'800'000'000'000;
    using SettingsTexts::updateStatus;

    const auto never = updateStatus ({ {}, "1.1.0", {}, false, now });
    EXPECT_EQ (never.text, "Haven't searched for updates yet");
    EXPECT_EQ (never.checkEnabled, std::optional<bool> (true));
    EXPECT_EQ (never.downloadEnabled, std::optional<bool> (false));

    // Without a version there is no status to show, even though a search time is stored.
    const auto nothing = updateStatus ({ {}, {}, "123", false, now });
    EXPECT_EQ (nothing.text, "");
    EXPECT_FALSE (nothing.checkEnabled.has_value()) << "the buttons stay as they are";
    EXPECT_FALSE (nothing.downloadEnabled.has_value());

    const auto update = updateStatus ({ {}, "1.2.0", juce::String (now), true, now });
    EXPECT_EQ (update.text, "A product update is available!\nPlease download version 1.2.0");
    EXPECT_EQ (update.downloadEnabled, std::optional<bool> (true));

    // The error text is shown whether or not a version came back, and both buttons are enabled
    // after it.
    for (const auto& version : { juce::String(), juce::String ("1.2.0") })
    {
        const auto failed = updateStatus ({ "http error status: 404", version, {}, true, now });
        EXPECT_EQ (failed.text, "Can't check update, http error status: 404\n");
        EXPECT_EQ (failed.checkEnabled, std::optional<bool> (true));
        EXPECT_EQ (failed.downloadEnabled, std::optional<bool> (true));
    }
}

