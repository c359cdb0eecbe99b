#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The popup-menu row of the context-menu and toolbar look-and-feels: one
// drawing with the few measures in which the two differ. Message thread.
struct MenuItemStyle
{
    float scale = 1.0f;
    int separatorInset = 4;               // on each side
    juce::Colour separatorDark { 0x20000000 };
    juce::Colour separatorLight { 0x10ffffff };
    bool fitFontToRow = true;             // lower the font to the row height / 1.3
    int iconPad = 5;
    int textRightTrim = 3;
    std::optional<float> shortcutFontHeight; // its own regular font; else the item font, 0.75 high, squeezed
};

// The menu row as JUCE hands it to a look-and-feel's drawPopupMenuItem;
// colours are looked up in `lookAndFeel`, which also gives the tick shape.
struct MenuItemContent
{
    bool isSeparator = false;
    bool isActive = true;
    bool isHighlighted = false;
    bool isTicked = false;
    bool hasSubMenu = false;
    juce::String text;
    juce::String shortcutKeyText;
    const juce::Drawable* icon = nullptr;
    const juce::Colour* textColour = nullptr;
};

void drawMenuItem (juce::Graphics& g, juce::LookAndFeel& lookAndFeel, juce::Rectangle<int> area,
                   const MenuItemContent& item, const MenuItemStyle& style);

// The row size both look-and-feels ask for: separators 50 wide and half the
// standard height (10 without one); items 1.5 times their font high (halves to
// even) and as wide as their text plus twice that height.
void idealMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, juce::Font font,
                        int& idealWidth, int& idealHeight);
