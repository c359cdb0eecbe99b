#pragma once

#include "widgets/lookandfeel/ColourTable.h"

// The colour tables of the overlay look-and-feel family: the overlay table
// (light panels, dark menus, white tooltips) and the text-editor table, which
// its text-entry variants lay over it.
namespace OverlayColours
{
inline constexpr std::array<ColourRow, 30> overlayRows { {
    { ColourId::TextButton::buttonColourId, 0xff111111 },
    { ColourId::TextButton::buttonOnColourId, 0xff111111 },
    { ColourId::TextButton::textColourOnId, 0xff111111 },
    { ColourId::TextButton::textColourOffId, 0xff111111 },
    { ColourId::TextEditor::backgroundColourId, 0xfff2f2f2 },
    { ColourId::TextEditor::textColourId, 0xff222222 },
    { ColourId::TextEditor::highlightColourId, 0x20000000 },
    { ColourId::TextEditor::focusedOutlineColourId, 0x00000000 },
    { ColourId::TextEditor::shadowColourId, 0x30000000 },
    { ColourId::ScrollBar::thumbColourId, 0xaa222222 },
    { ColourId::PopupMenu::backgroundColourId, 0xff383838 },
    { ColourId::PopupMenu::textColourId, 0xffffffff },
    { ColourId::PopupMenu::headerTextColourId, 0x66ffffff },
    { ColourId::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { ColourId::ComboBox::outlineColourId, 0x00000000 },
    { ColourId::ComboBox::textColourId, 0xffffffff },
    { ColourId::ComboBox::backgroundColourId, 0xff000000 },
    { ColourId::TextPropertyComponent::outlineColourId, 0x00000000 },
    { ColourId::ListBox::outlineColourId, 0x00000000 },
    { ColourId::Slider::thumbColourId, 0x00000000 },
    { ColourId::Slider::trackColourId, 0x00ffffff },
    { ColourId::Slider::rotarySliderOutlineColourId, 0x00000000 },
    { ColourId::Slider::textBoxHighlightColourId, 0x00000000 },
    { ColourId::Slider::textBoxOutlineColourId, 0x00000000 },
    { ColourId::AlertWindow::textColourId, 0xff111111 },
    { ColourId::AlertWindow::outlineColourId, 0xffffffff },
    { ColourId::TooltipWindow::backgroundColourId, 0xffffffff },
    { ColourId::DirectoryContentsDisplayComponent::highlightColourId, 0x20000000 },
    { ColourId::CodeEditorComponent::highlightColourId, 0x20000000 },
    { ColourId::ColourSelector::labelTextColourId, 0xffffffff },
} };

inline constexpr auto overlayTable = ColourTable::withRows (ColourTable::classicScheme, overlayRows);

// Where the text-entry variants differ from the overlay table.
inline constexpr std::array<ColourRow, 14> textEditorRows { {
    { ColourId::TextButton::buttonColourId, 0xffffffff },
    { ColourId::TextButton::buttonOnColourId, 0xffffffff },
    { ColourId::TextEditor::backgroundColourId, 0xffe3e3e3 },
    { ColourId::TextEditor::textColourId, 0xff111111 },
    { ColourId::TextEditor::highlightedTextColourId, 0xff111111 },
    { ColourId::TextEditor::shadowColourId, 0x50000000 },
    { ColourId::CaretComponent::caretColourId, 0xff111111 },
    { ColourId::Label::textColourId, 0xff111111 },
    { ColourId::Slider::thumbColourId, 0xffffffff },
    { ColourId::Slider::trackColourId, 0x7fffffff },
    { ColourId::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { ColourId::Slider::textBoxHighlightColourId, 0x20000000 },
    { ColourId::AlertWindow::textColourId, 0xff000000 },
    { ColourId::AlertWindow::outlineColourId, 0xff666666 },
} };

inline constexpr auto textEditorTable = ColourTable::withRows (overlayTable, textEditorRows);

// The help bubble's fields and labels write in plain black.
inline constexpr std::array<ColourRow, 2> bubbleRows { {
    { ColourId::TextEditor::textColourId, 0xff000000 },
    { ColourId::Label::textColourId, 0xff000000 },
} };

inline constexpr auto bubbleTable = ColourTable::withRows (textEditorTable, bubbleRows);
} // namespace OverlayColours
