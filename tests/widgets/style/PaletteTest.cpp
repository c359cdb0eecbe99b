/*
 * Checks every palette colour against its exact ARGB value, naming the entry on failure, along
 * with the two logo texts.
 */
#include "widgets/style/Palette.h"

#include <gtest/gtest.h>

namespace
{
struct PaletteCase
{
    const char* name;
    // A reference to the global colour, so the test reads the value the program itself uses.
    const juce::Colour& colour;
    juce::uint32 argb;
};

const PaletteCase paletteCases[] = {
    { "black", paletteBlack, 0xff000000 },
    { "white", paletteWhite, 0xffffffff },
    { "near black", paletteNearBlack, 0xff141414 },
    { "blue", paletteBlue, 0xff99ccff },
    { "mint", paletteMint, 0xff99ffc1 },
    { "rose", paletteRose, 0xffff7c8e },
    { "apricot", paletteApricot, 0xffffcc99 },
    { "orchid", paletteOrchid, 0xffff99ff },
    { "soft white", paletteSoftWhite, 0xffffffff },
    { "transparent", paletteTransparent, 0x00000000 },
    { "green yellow", paletteGreenYellow, 0xffadff2f },
};
} // namespace

TEST (Palette, EveryEntryHasItsExactValue)
{
    for (const auto& c : paletteCases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name;

    EXPECT_EQ (logoProductText, "BRACKWATER");
    EXPECT_EQ (logoMakerText, "SABLE MOOR LABS");
}
