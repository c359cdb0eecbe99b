#include "overlays/settings/SettingsTexts.h"

#include "core/resources/NamedResource.h"

#include <cstdio>

namespace SettingsTexts
{
namespace
{
const char* const builtInCredits =
    "Original idea, UI and DSP development by Tamsin Varga and Oskar Lindqvist\n"
    "Additional documentation by Priya Hallam\n"
    "\n"
    "Software evaluation by:\n"
    "\n"
    "Aaron Blackwood | Low Tide Studio\n"
    "Beatrix Castell\n"
    "Callum Ferris | Saltmarsh Audio\n"
    "Dagny Holm\n"
    "Eamon Doyle\n"
    "Fenna Bakker | Polder Mastering\n"
    "Gustavo Reyes\n"
    "Hana Kobayashi\n"
    "Ivo Marek | Sound Forge Brno\n"
    "Jules Carrow\n"
    "Kasia Nowicka\n"
    "Lorenzo Bassi | Studio Laguna\n"
    "Maren Solberg\n"
    "Niall Quigley\n"
    "Odile Marchand | Atelier Sonore\n"
    "Pavel Ilyin\n"
    "Quentin Hale\n"
    "Rosa Delgado | Casa Ritmo\n"
    "Sami Virtanen\n"
    "Talia Brooks\n"
    "Ulrich Baumann | Tonhaus\n"
    "Vera Lindgren\n"
    "Wendell Ames\n"
    "Xiomara Pineda\n"
    "Yusuf Demir | Bosphorus Rooms\n"
    "Zoe Whitfield\n"
    "Anselm Kraus\n"
    "Brigid Nolan | Harbour Lane Recording\n"
    "Cyril Fontaine\n"
    "Delia Moss\n"
    "Emil Sandberg | Nordljud\n"
    "Flora Gatti\n"
    "Gideon Shaw\n"
    "Helka Saarinen\n"
    "Ines Carvalho | Estudio Atlantico\n"
    "Jasper Vink\n"
    "Keiko Tanabe\n"
    "Leif Aamodt\n"
    "Mira Petrova | Studio Vitosha\n"
    "Noel Branagh\n"
    "Orla Kearney\n"
    "Piet de Groot\n"
    "Rhea Santos | Bayside Mix\n"
    "Silas Okafor\n";

const char* const copyrightNotice = "Copyright (c) Sable Moor Labs. All rights reserved.";

juce::String readCredits()
{
    int size = 0;

    if (const auto* bytes = getNamedResource ("authors_txt", size); bytes != nullptr && size > 0)
        return juce::String::fromUTF8 (static_cast<const char*> (bytes), size);

    return juce::String::fromUTF8 (builtInCredits);
}
} // namespace

juce::String formatLine (juce::AudioProcessor::WrapperType wrapperType)
{
    juce::String line ("Format: ");

    using P = juce::AudioProcessor;

    if (wrapperType == P::wrapperType_VST)
        line << " VST2";
    else if (wrapperType == P::wrapperType_VST3)
        line << " VST3";
    else if (wrapperType == P::wrapperType_AudioUnit)
        line << " AU";
    else if (wrapperType == P::wrapperType_AAX)
        line << " AAX";

    return line + " 64bit";
}

juce::String buildDateText()
{
    return juce::String (__DATE__) + ", " + __TIME__;
}

const juce::String& creditsText()
{
    static const juce::String credits = readCredits();
    return credits;
}

juce::String aboutText (const juce::String& version, juce::AudioProcessor::WrapperType wrapperType)
{
    juce::String text;
    text << "Version: " << version << "\n"
         << "Build date: " << buildDateText() << "\n"
         << formatLine (wrapperType)
         << "\n\n" << creditsText() << "\n\n"
         << copyrightNotice
         << "\n";
    return text;
}

juce::String sampleRateText (double sampleRate)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", sampleRate);
    return buffer;
}

juce::String processingText (int latencySamples, double sampleRate)
{
    const double ms = (latencySamples >= 1 && sampleRate > 0.0) ? 1000.0 / sampleRate * latencySamples : 0.0;

    juce::String text;
    text << "Plugin Latency: " << latencySamples << " samples (" << juce::String (ms, 3) << " ms)\n\n"
         << "I/O Sample-Rate: " << sampleRateText (sampleRate) << " Hz";
    return text;
}

juce::String ageLine (juce::int64 elapsedMs)
{
    // Single precision, as the stored times have always been read.
    const auto elapsed = (float) elapsedMs;
    const auto days = (int) (elapsed / 86400000.0f);
    const auto hours = (int) (elapsed / 3600000.0f);
    const auto minutes = (int) (elapsed / 60000.0f);
    const auto seconds = (int) (elapsed / 1000.0f + 0.5f);

    if (days >= 1)
        return "Searched for updates " + juce::String (days) + " day(s) ago.";
    if (hours >= 1)
        return "Searched for updates " + juce::String (hours) + " hour(s) ago.";
    if (minutes >= 1)
        return "Searched for updates " + juce::String (minutes) + " minute(s) ago.";
    if (seconds < 1)
        return "Searched for updates just a moment ago.";

    return "Searched for updates " + juce::String (seconds) + " second(s) ago.";
}

UpdateStatus updateStatus (const UpdateInputs& in)
{
    if (in.errorText.isNotEmpty())
        return { "Can't check update, " + in.errorText + "\n", true, true };

    if (in.storedVersion.isEmpty())
        return { {}, std::nullopt, std::nullopt };

    if (in.storedTime.isEmpty())
        return { "Haven't searched for updates yet", true, false };

    if (in.updateAvailable)
        return { "A product update is available!\nPlease download version " + in.storedVersion, true, true };

    // A time that is no number counts as 0.
    const auto trimmed = in.storedTime.trim();
    const bool numeric = trimmed.isNotEmpty() && trimmed.containsOnly ("-0123456789");
    const juce::int64 stored = numeric ? trimmed.getLargeIntValue() : 0;

    return { "Product is up to date.\n" + ageLine (in.nowMs - stored), true, false };
}

juce::int64 currentTimeMs()
{
    return juce::Time::currentTimeMillis();
}

} // namespace SettingsTexts
