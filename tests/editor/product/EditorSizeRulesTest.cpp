/*
 * Checks the editor's size rules against expected rectangles at three scales, each passed with its
 * own toolbar height. The expected values follow one pattern: a stored or minimum content size
 * times the scale, rounded, with the toolbar added to the height.
 */
#include "editor/product/EditorSizeRules.h"

#include <gtest/gtest.h>

// The window-size rules of the product editor, per scale.

namespace
{
using Rect = juce::Rectangle<int>;
using Stored = EditorSizeRules::StoredDefault;

// One scale and the toolbar height used for every call at that scale; each expected height below
// includes it on top of the scaled content.
struct Scale
{
    float scale;
    int toolbar;
};

constexpr Scale scales[] = { { 1.0f, 29 }, { 1.25f, 36 }, { 1.5f, 43 } };
} // namespace

TEST (EditorSizeRules, DefaultAndMinimumSizesPerScale)
{
    struct Case
    {
        Stored stored;
        // For 800 x 480 at 1.25 the result is 1000 wide and 480 * 1.25 + 36 = 636 high. For a
        // stored height of 101 at 1.5, 151.5 + 43 = 194.5 comes out as 195.
        Rect expected[3]; // at 1.0, 1.25, 1.5
    };

    const Case cases[] = {
        // Nothing stored: 680 x 510 scaled (below the minimum width, which the
        // editor then raises it to).
        { { 0, 0 }, { { 0, 0, 680, 539 }, { 0, 0, 850, 674 }, { 0, 0, 1020, 808 } } },
        { { 800, 480 }, { { 0, 0, 800, 509 }, { 0, 0, 1000, 636 }, { 0, 0, 1200, 763 } } },
        // A side of 100 or less is ignored on its own.
        { { 100, 600 }, { { 0, 0, 680, 629 }, { 0, 0, 850, 786 }, { 0, 0, 1020, 943 } } },
        { { 900, 101 }, { { 0, 0, 900, 130 }, { 0, 0, 1125, 162 }, { 0, 0, 1350, 195 } } },
        { { -5, 100 }, { { 0, 0, 680, 539 }, { 0, 0, 850, 674 }, { 0, 0, 1020, 808 } } },
    };

    for (const auto& c : cases)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (EditorSizeRules::defaultSize (c.stored, scales[i].scale, scales[i].toolbar), c.expected[i])
                << c.stored.width << " x " << c.stored.height << " at " << scales[i].scale;

    // These are 734 x 400 scaled, plus the toolbar: at 1.25, 917.5 rounds to 918 and 500 + 36
    // gives 536.
    const Rect minimum[] = { { 0, 0, 734, 429 }, { 0, 0, 918, 536 }, { 0, 0, 1101, 643 } };

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (EditorSizeRules::minimumSize (scales[i].scale, scales[i].toolbar), minimum[i]);
}

TEST (EditorSizeRules, RequestsAreRaisedToTheMinimumAndCapped)
{
    struct Case
    {
        int w, h;
        float scale;
        int toolbar;
        juce::Point<int> expected;
    };

    // Each side is raised on its own: 680 x 539 keeps its height and only the width goes up to
    // 734. Both sides of 20000 x 9000 are capped at 8192.
    for (const auto& c : { Case { 0, 0, 1.0f, 29, { 734, 429 } },
                           Case { 680, 539, 1.0f, 29, { 734, 539 } },
                           Case { 900, 300, 1.25f, 36, { 918, 536 } },
                           Case { 20000, 9000, 1.5f, 43, { 8192, 8192 } },
                           Case { -400, 1000, 1.5f, 43, { 1101, 1000 } },
                           Case { 1234, 777, 1.0f, 29, { 1234, 777 } } })
        EXPECT_EQ (EditorSizeRules::clampSize (c.w, c.h, c.scale, c.toolbar), c.expected) << c.w << " x " << c.h;
}

TEST (EditorSizeRules, StoredDefaultIsAnySideAboveOneHundred)
{
    struct Case
    {
        Stored stored;
        bool isStored;
    };

    // The same rule at every scale: what is stored is unscaled.
    for (const auto& c : { Case { { 0, 0 }, false }, Case { { 100, 100 }, false }, Case { { 101, 0 }, true },
                           Case { { 0, 101 }, true }, Case { { 680, 510 }, true }, Case { { 700, 380 }, true },
                           Case { { -1, 50 }, false } })
        EXPECT_EQ (EditorSizeRules::isDefaultStored (c.stored), c.isStored)
            << c.stored.width << " x " << c.stored.height;
}

TEST (EditorSizeRules, WindowSizeStoredUnscaled)
{
    struct Case
    {
        int w, h;
        float scale;
        int toolbar;
        int expectedW, expectedH;
    };

    for (const auto& c : { Case { 1000, 636, 1.25f, 36, 800, 480 }, Case { 734, 429, 1.0f, 29, 734, 400 },
                           Case { 1101, 643, 1.5f, 43, 734, 400 }, Case { 1001, 638, 1.5f, 43, 667, 397 } })
    {
        // The inverse of defaultSize: the toolbar comes off the height, then both sides are
        // divided by the scale and rounded. So 1001 x 638 at 1.5 gives 667.3 and 396.7, which are
        // stored as 667 x 397.
        const auto stored = EditorSizeRules::unscaledContentSize (c.w, c.h, c.scale, c.toolbar);
        EXPECT_EQ (stored.width, c.expectedW) << c.w;
        EXPECT_EQ (stored.height, c.expectedH) << c.h;
    }

    // A missing setting and a non-number both read as 0, which counts as nothing stored.
    EXPECT_EQ (EditorSizeRules::settingAsInt (std::nullopt), 0);
    EXPECT_EQ (EditorSizeRules::settingAsInt (juce::String ("wide")), 0);
    EXPECT_EQ (EditorSizeRules::settingAsInt (juce::String ("812")), 812);
}
