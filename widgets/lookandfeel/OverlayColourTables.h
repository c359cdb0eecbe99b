/*
 * Builds three layered colour tables at compile time. overlayTable sets the overlay rows over
 * ColourTable::classicScheme, textEditorTable sets its rows over overlayTable, and bubbleTable
 * sets two rows over that. Each table names the one before it, so the definitions must stay in
 * this order. Being inline constexpr, each has one definition across every file that includes the
 * header.
 */
#pragma once

#include "widgets/lookandfeel/ColourTable.h"

// The colour tables of the overlay look-and-feel family: the overlay table
// (light panels, dark menus, white tooltips) and the text-editor table, which
// its text-entry variants lay over it.
namespace OverlayColours
{
// The array size must match the rows written: a larger count leaves value-initialised rows at the
// end, and a smaller one does not compile. The same holds for the two arrays below.
inline constexpr std::array<ColourRow, 30> overlayRows { {
    { juce::TextButton::buttonColourId, 0xff111111 },
    { juce::TextButton::buttonOnColourId, 0xff111111 },
    { juce::TextButton::textColourOnId, 0xff111111 },
    { juce::TextButton::textColourOffId, 0xff111111 },
    { juce::TextEditor::backgroundColourId, 0xfff2f2f2 },
    { juce::TextEditor::textColourId, 0xff222222 },
    { juce::TextEditor::highlightColourId, 0x20000000 },
    { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
    { juce::TextEditor::shadowColourId, 0x30000000 },
    { juce::ScrollBar::thumbColourId, 0xaa222222 },
    { juce::PopupMenu::backgroundColourId, 0xff383838 },
    { juce::PopupMenu::textColourId, 0xffffffff },
    { juce::PopupMenu::headerTextColourId, 0x66ffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { juce::ComboBox::outlineColourId, 0x00000000 },
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0xff000000 },
    { juce::TextPropertyComponent::outlineColourId, 0x00000000 },
    { juce::ListBox::outlineColourId, 0x00000000 },
    { juce::Slider::thumbColourId, 0x00000000 },
    { juce::Slider::trackColourId, 0x00ffffff },
    { juce::Slider::rotarySliderOutlineColourId, 0x00000000 },
    { juce::Slider::textBoxHighlightColourId, 0x00000000 },
    { juce::Slider::textBoxOutlineColourId, 0x00000000 },
    { juce::AlertWindow::textColourId, 0xff111111 },
    { juce::AlertWindow::outlineColourId, 0xffffffff },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0x20000000 },
    { juce::CodeEditorComponent::highlightColourId, 0x20000000 },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
} };

// Ids not listed in overlayRows keep the classic scheme's colour.
inline constexpr auto overlayTable = ColourTable::withRows (ColourTable::classicScheme, overlayRows);

// Where the text-entry variants differ from the overlay table.
inline constexpr std::array<ColourRow, 14> textEditorRows { {
    { juce::TextButton::buttonColourId, 0xffffffff },
    { juce::TextButton::buttonOnColourId, 0xffffffff },
    { juce::TextEditor::backgroundColourId, 0xffe3e3e3 },
    { juce::TextEditor::textColourId, 0xff111111 },
    { juce::TextEditor::highlightedTextColourId, 0xff111111 },
    { juce::TextEditor::shadowColourId, 0x50000000 },
    { juce::CaretComponent::caretColourId, 0xff111111 },
    { juce::Label::textColourId, 0xff111111 },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::trackColourId, 0x7fffffff },
    { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { juce::Slider::textBoxHighlightColourId, 0x20000000 },
    { juce::AlertWindow::textColourId, 0xff000000 },
    { juce::AlertWindow::outlineColourId, 0xff666666 },
} };

// Only the 14 listed ids change. Popup-menu, combo-box and tooltip colours stay as overlayRows set
// them.
inline constexpr auto textEditorTable = ColourTable::withRows (overlayTable, textEditorRows);

// The help bubble's fields and labels write in plain black.
inline constexpr std::array<ColourRow, 2> bubbleRows { {
    { juce::TextEditor::textColourId, 0xff000000 },
    { juce::Label::textColourId, 0xff000000 },
} };

// This gives four layers: the classic scheme, overlayRows, textEditorRows, then these two black
// text colours on top.
inline constexpr auto bubbleTable = ColourTable::withRows (textEditorTable, bubbleRows);
} // namespace OverlayColours
