/*
 * Checks how creating the processor as an AAX instance reads the two on_load AAX options into the
 * global flags aaxForceOldStepMode and aaxUseLegacyPluginID. Each test stores the settings through
 * useAaxOptionSettings, builds a processor, then compares the flags and the stored text. A missing
 * setting is written as "0" and leaves the flags alone. A processor made any other way reads
 * nothing and sets neither flag.
 */
#include <gtest/gtest.h>

#include "aax/binding/AaxProcessorFactory.h"
#include "core/settings/AaxHostOptions.h"
#include "core/settings/SettingsAccess.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/aax/AaxTestSettings.h"

#include <optional>

namespace
{
// Reads both keys back from the on_load section. Each must exist and hold exactly the expected
// text, so a test can tell a read from a rewrite.
void expectStoredOptions (const juce::String& expected)
{
    SettingsAccess settings;
    juce::String value;

    for (auto* key : { "AAX_stepped_force_old_behavior", "AAX_useLegacyPluginID" })
    {
        ASSERT_TRUE (settings.getSetting ("on_load", key, value)) << key;
        EXPECT_EQ (value, expected) << key;
    }
}
} // namespace

TEST (AaxHostOptions, AaxInstanceReadsBothSettingsAsIntegers)
{
    struct Case
    {
        const char* text;
        bool flag;
    };

    // The flag is whether the text reads as a nonzero integer: "-1" and "2" give true, "yes" and
    // "" give false, and the trailing space in "1 " still reads as 1.
    const Case cases[] { { "0", false }, { "1", true }, { "2", true }, { "-1", true },
                         { "yes", false }, { "", false }, { "1 ", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        useAaxOptionSettings (juce::String (c.text), juce::String (c.text));

        const auto processor = AaxProcessorFactory::createAsAax (AaxProcessorFactory::product());
        EXPECT_EQ (aaxForceOldStepMode.load(), c.flag);
        EXPECT_EQ (aaxUseLegacyPluginID.load(), c.flag);
        expectStoredOptions (c.text); // read, never rewritten
    }
}

TEST (AaxHostOptions, MissingSettingsAreWrittenAndLeaveTheFlags)
{
    useAaxOptionSettings (std::nullopt, std::nullopt);
    // Both flags start true, so their staying true below shows the "0" defaults that were written
    // were not read back into them.
    ASSERT_TRUE (aaxForceOldStepMode.load());
    ASSERT_TRUE (aaxUseLegacyPluginID.load());

    const auto processor = AaxProcessorFactory::createAsAax (AaxProcessorFactory::product());
    EXPECT_TRUE (aaxForceOldStepMode.load());
    EXPECT_TRUE (aaxUseLegacyPluginID.load());
    expectStoredOptions ("0");
}

TEST (AaxHostOptions, OtherDeliverablesKeepNoFlags)
{
    useAaxOptionSettings ("1", "1");
    // "1" is stored but the flag is false beforehand, so a flag still false after construction
    // shows the non-AAX processor read nothing.
    ASSERT_FALSE (aaxForceOldStepMode.load());

    KvlHalyardAudioProcessor processor;
    EXPECT_NE (processor.wrapperType, juce::AudioProcessor::wrapperType_AAX);
    EXPECT_FALSE (aaxForceOldStepMode.load());
    EXPECT_FALSE (aaxUseLegacyPluginID.load());
    expectStoredOptions ("1");

    // Making an AAX instance leaves no AAX mark on later instances.
    const auto aaxProcessor = AaxProcessorFactory::createAsAax (AaxProcessorFactory::product());
    EXPECT_EQ (aaxProcessor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    EXPECT_NE (juce::PluginHostType::getPluginLoadedAs(), juce::AudioProcessor::wrapperType_AAX);
    KvlHalyardAudioProcessor later;
    EXPECT_NE (later.wrapperType, juce::AudioProcessor::wrapperType_AAX);
}
