#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The texts the settings page composes itself: the about text, the latency
// and sample-rate text of "Processing", and the update status of "Updates"
// with the enabled state of its two buttons. Pure functions of their inputs;
// any thread.
namespace SettingsTexts
{
// "Format: " and the interface: " VST2", " VST3", " AU" or " AAX", nothing
// for other wrappers, then " 64bit".
[[nodiscard]] juce::String formatLine (juce::AudioProcessor::WrapperType wrapperType);

// The build's date and time as "Jul  5 2024, 18:59:13".
[[nodiscard]] juce::String buildDateText();

// The credits: who developed, documented and evaluated the product.
[[nodiscard]] const juce::String& creditsText();

// Version, build date, format, credits and the copyright notice.
[[nodiscard]] juce::String aboutText (const juce::String& version, juce::AudioProcessor::WrapperType wrapperType);

// "Plugin Latency: 512 samples (10.667 ms)\n\nI/O Sample-Rate: 48000 Hz".
[[nodiscard]] juce::String processingText (int latencySamples, double sampleRate);

// The sample rate with at most six significant digits and no trailing zeros.
[[nodiscard]] juce::String sampleRateText (double sampleRate);

// How long ago the last search was: "Searched for updates 3 day(s) ago." and
// so on; elapsedMs may be negative (the clock was set back).
[[nodiscard]] juce::String ageLine (juce::int64 elapsedMs);

// The status text and what the two buttons of "Updates" become; a button
// left empty keeps its state.
struct UpdateStatus
{
    juce::String text;
    std::optional<bool> checkEnabled, downloadEnabled;
};

struct UpdateInputs
{
    juce::String errorText;     // empty unless the last query failed
    juce::String storedVersion; // "last_update_check"/"version"
    juce::String storedTime;    // "last_update_check"/"time", ms since 1970
    bool updateAvailable = false;
    juce::int64 nowMs = 0;
};

[[nodiscard]] UpdateStatus updateStatus (const UpdateInputs& inputs);

// The system clock in whole milliseconds since 1970, as the update check stores it.
[[nodiscard]] juce::int64 currentTimeMs();

} // namespace SettingsTexts
