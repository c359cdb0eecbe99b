#pragma once

#include "widgets/lookandfeel/ColourIds.h"

// The colour tables of the overlay look-and-feel family: the overlay table
// (light panels, dark menus, white tooltips) and the text-editor table, which
// its text-entry variants lay over it.
namespace OverlayColours
{
inline constexpr std::array<ColourIds::Row, 30> overlayRows { {
    { 0x1000100, 0xff111111 }, // TextButton::buttonColourId
    { 0x1000101, 0xff111111 }, // TextButton::buttonOnColourId
    { 0x1000103, 0xff111111 }, // TextButton::textColourOnId
    { 0x1000102, 0xff111111 }, // TextButton::textColourOffId
    { 0x1000200, 0xfff2f2f2 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff222222 }, // TextEditor::textColourId
    { 0x1000202, 0x20000000 }, // TextEditor::highlightColourId
    { 0x1000206, 0x00000000 }, // TextEditor::focusedOutlineColourId
    { 0x1000207, 0x30000000 }, // TextEditor::shadowColourId
    { 0x1000400, 0xaa222222 }, // ScrollBar::thumbColourId
    { 0x1000700, 0xff383838 }, // PopupMenu::backgroundColourId
    { 0x1000600, 0xffffffff }, // PopupMenu::textColourId
    { 0x1000601, 0x66ffffff }, // PopupMenu::headerTextColourId
    { 0x1000900, 0x99222222 }, // PopupMenu::highlightedBackgroundColourId
    { 0x1000c00, 0x00000000 }, // ComboBox::outlineColourId
    { 0x1000a00, 0xffffffff }, // ComboBox::textColourId
    { 0x1000b00, 0xff000000 }, // ComboBox::backgroundColourId
    { 0x100e403, 0x00000000 }, // TextPropertyComponent::outlineColourId
    { 0x1002810, 0x00000000 }, // ListBox::outlineColourId
    { 0x1001300, 0x00000000 }, // Slider::thumbColourId
    { 0x1001310, 0x00ffffff }, // Slider::trackColourId
    { 0x1001312, 0x00000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001600, 0x00000000 }, // Slider::textBoxHighlightColourId
    { 0x1001700, 0x00000000 }, // Slider::textBoxOutlineColourId
    { 0x1001810, 0xff111111 }, // AlertWindow::textColourId
    { 0x1001820, 0xffffffff }, // AlertWindow::outlineColourId
    { 0x1001b00, 0xffffffff }, // TooltipWindow::backgroundColourId
    { 0x1000540, 0x20000000 }, // DirectoryContentsDisplayComponent::highlightColourId
    { 0x1004502, 0x20000000 }, // CodeEditorComponent::highlightColourId
    { 0x1007001, 0xffffffff }, // ColourSelector::labelTextColourId
} };

inline constexpr auto overlayTable = ColourIds::withRows (ColourIds::classicScheme, overlayRows);

// Where the text-entry variants differ from the overlay table.
inline constexpr std::array<ColourIds::Row, 14> textEditorRows { {
    { 0x1000100, 0xffffffff }, // TextButton::buttonColourId
    { 0x1000101, 0xffffffff }, // TextButton::buttonOnColourId
    { 0x1000200, 0xffe3e3e3 }, // TextEditor::backgroundColourId
    { 0x1000201, 0xff111111 }, // TextEditor::textColourId
    { 0x1000203, 0xff111111 }, // TextEditor::highlightedTextColourId
    { 0x1000207, 0x50000000 }, // TextEditor::shadowColourId
    { 0x1000204, 0xff111111 }, // CaretComponent::caretColourId
    { 0x1000281, 0xff111111 }, // Label::textColourId
    { 0x1001300, 0xffffffff }, // Slider::thumbColourId
    { 0x1001310, 0x7fffffff }, // Slider::trackColourId
    { 0x1001312, 0x66000000 }, // Slider::rotarySliderOutlineColourId
    { 0x1001600, 0x20000000 }, // Slider::textBoxHighlightColourId
    { 0x1001810, 0xff000000 }, // AlertWindow::textColourId
    { 0x1001820, 0xff666666 }, // AlertWindow::outlineColourId
} };

inline constexpr auto textEditorTable = ColourIds::withRows (overlayTable, textEditorRows);

// The help bubble's fields and labels write in plain black.
inline constexpr std::array<ColourIds::Row, 2> bubbleRows { {
    { 0x1000201, 0xff000000 }, // TextEditor::textColourId
    { 0x1000281, 0xff000000 }, // Label::textColourId
} };

inline constexpr auto bubbleTable = ColourIds::withRows (textEditorTable, bubbleRows);
} // namespace OverlayColours
