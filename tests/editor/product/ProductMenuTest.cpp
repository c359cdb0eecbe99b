#include "editor/product/ProductMenu.h"
#include "plugin/KvlHalyardAudioProcessor.h"

#include <gtest/gtest.h>

#include <vector>

// The product's context-menu items: order, texts, ids, ticks and enabled
// states in and out of full-screen mode, and what the items change.

namespace
{
// "id text" with " [off]" when disabled and " [x]" when ticked; "---" for a
// separator, "# text" for a section header and "> text" for a submenu whose
// items follow indented.
void appendLines (const juce::PopupMenu& menu, const juce::String& indent, std::vector<juce::String>& lines)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String line;

        if (item.isSeparator)
            line = "---";
        else if (item.isSectionHeader)
            line = "# " + item.text;
        else if (item.subMenu != nullptr)
            line = "> " + item.text;
        else
            line = juce::String (item.itemID) + " " + item.text;

        if (! item.isSeparator && ! item.isSectionHeader && ! item.isEnabled)
            line << " [off]";
        if (item.isTicked)
            line << " [x]";

        lines.push_back (indent + line);

        if (item.subMenu != nullptr)
            appendLines (*item.subMenu, indent + "  ", lines);
    }
}

std::vector<juce::String> menuLines (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;
    appendLines (menu, {}, lines);
    return lines;
}
} // namespace

TEST (ProductMenu, ItemsInOrderOutOfFullScreen)
{
    ProductMenu::State state;
    const std::vector<juce::String> expected {
        "70000 Fixed Latency (Click Free A/B-ing)",
        "---",
        "> Analyzer Tilt",
        "  90000 Flat [x]",
        "  90001 Stylus: Vertical",
        "> Analyzer Smoothing",
        "  90010 Raw [x]",
        "  90011 1/12 oct",
        "  90012 1/3 oct",
        "70001 Filter Slope in dB",
        "61000 Fast Animations",
        "62000 High Contrast",
        "---",
        "# Plugin Size",
        "10000 Fullscreen",
        "60000 Reset Plugin Size To Default",
        "> Defaults",
        "  60001 Use This Plugin's Size As New Default",
        "  60002 Revert To Factory Settings [off]",
        "---",
    };
    EXPECT_EQ (menuLines (ProductMenu::build (state)), expected);
}

TEST (ProductMenu, TicksFollowParametersAndSettings)
{
    ProductMenu::State state;
    state.fixedLatency = true;
    state.tilt = true;
    state.smoothing = 2;
    state.slopeInDecibels = true;
    state.fastAnimations = true;
    state.highContrast = true;
    state.defaultSizeStored = true;

    const auto lines = menuLines (ProductMenu::build (state));
    for (const char* ticked : { "70000 Fixed Latency (Click Free A/B-ing) [x]", "  90001 Stylus: Vertical [x]",
                                "  90000 Flat", "  90012 1/3 oct [x]", "  90010 Raw", "70001 Filter Slope in dB [x]",
                                "61000 Fast Animations [x]", "62000 High Contrast [x]",
                                "  60002 Revert To Factory Settings" })
        EXPECT_NE (std::find (lines.begin(), lines.end(), juce::String (ticked)), lines.end()) << ticked;

    state.smoothing = 1;
    const auto twelfth = menuLines (ProductMenu::build (state));
    EXPECT_NE (std::find (twelfth.begin(), twelfth.end(), juce::String ("  90011 1/12 oct [x]")), twelfth.end());
}

TEST (ProductMenu, FullScreenSwapsTheItemAndDisablesTheSizeItems)
{
    for (bool stored : { false, true })
    {
        ProductMenu::State state;
        state.fullScreen = true;
        state.defaultSizeStored = stored;
        const auto lines = menuLines (ProductMenu::build (state));
        const std::vector<juce::String> sizeSection (lines.end() - 7, lines.end());
        const std::vector<juce::String> expected {
            "# Plugin Size",
            "10001 Exit Fullscreen",
            "60000 Reset Plugin Size To Default [off]",
            "> Defaults [off]",
            "  60001 Use This Plugin's Size As New Default [off]",
            "  60002 Revert To Factory Settings [off]",
            "---",
        };
        EXPECT_EQ (sizeSection, expected) << "stored " << stored;
    }
}

TEST (ProductMenu, ItemsStandForParameterEditsAndSettingToggles)
{
    using P = KvlHalyardAudioProcessor;
    using Edit = ProductMenu::ParameterEdit;
    namespace Id = ProductMenu::Id;

    struct Case
    {
        int id;
        bool fixedLatencyOn;
        std::optional<Edit> edit;
    };

    for (const auto& c : { Case { Id::fixedLatency, false, Edit { P::fixedLatency, 1.0 } },
                           Case { Id::fixedLatency, true, Edit { P::fixedLatency, 0.0 } },
                           Case { Id::tiltFlat, false, Edit { P::analyserTilt, 0.0 } },
                           Case { Id::tiltStylus, false, Edit { P::analyserTilt, 1.0 } },
                           Case { Id::smoothingRaw, false, Edit { P::analyzerSmoothing, 0.0 } },
                           Case { Id::smoothingTwelfth, false, Edit { P::analyzerSmoothing, 1.0 } },
                           Case { Id::smoothingThird, false, Edit { P::analyzerSmoothing, 2.0 } },
                           Case { Id::highContrast, false, std::nullopt }, Case { Id::resetSize, false, std::nullopt },
                           Case { 5, false, std::nullopt } })
    {
        ProductMenu::State state;
        state.fixedLatency = c.fixedLatencyOn;
        EXPECT_EQ (ProductMenu::parameterEditFor (c.id, state), c.edit) << c.id;
    }

    struct Toggle
    {
        int id;
        const char* section;
        const char* key;
    };

    for (const auto& t : { Toggle { Id::slopeInDecibels, "filterslope", "decibel" },
                           Toggle { Id::fastAnimations, "animations", "fast" },
                           Toggle { Id::highContrast, "highcontrast", "active" } })
    {
        const auto key = ProductMenu::settingToggledBy (t.id);
        ASSERT_TRUE (key.has_value()) << t.id;
        EXPECT_STREQ (key->section, t.section);
        EXPECT_STREQ (key->key, t.key);
    }

    EXPECT_FALSE (ProductMenu::settingToggledBy (Id::fixedLatency).has_value());
    EXPECT_TRUE (ProductMenu::isProductId (Id::revertDefaultSize));
    EXPECT_FALSE (ProductMenu::isProductId (20)) << "the editor base's scale item";
    EXPECT_FALSE (ProductMenu::isProductId (0));
}
