#pragma once

#include "widgets/lookandfeel/ColourIds.h"

#include <array>
#include <cstddef>

// The colour ids that every own look-and-feel sets in its constructor, in the
// order they are set, each with its classic value. A look-and-feel's table is
// this list with the class's own rows put in place (withRows), applied once
// over LookAndFeel_V4's scheme with applyColourTable.
//
// The list is the one our artwork was drawn up against, not JUCE 7's own
// standard list, and it is never read from JUCE at run time. Two of its ids
// are numbers JUCE 7 gives other meanings or none: 0x1005006 and 0x1005007,
// once the keyboard's up/down button colours. No component of the plug-in
// reads them; they stay in the list so every table keeps its 98 rows.
//
// The ids are distinct (checked below), so the order of the rows never changes
// a resulting colour; it is kept as the tables were drawn up, the label's
// editing-text colour beside the other label rows.
namespace ColourTable
{
inline constexpr std::size_t count = 98;

using Table = std::array<ColourRow, count>;

namespace detail
{
namespace C = ColourId;

inline constexpr Table classic { {
    { C::TextButton::buttonColourId, 0xffbbbbff },
    { C::TextButton::buttonOnColourId, 0xff4444ff },
    { C::TextButton::textColourOnId, 0xff000000 },
    { C::TextButton::textColourOffId, 0xff000000 },
    { C::ToggleButton::textColourId, 0xff000000 },
    { C::TextEditor::backgroundColourId, 0xffffffff },
    { C::TextEditor::textColourId, 0xff000000 },
    { C::TextEditor::highlightColourId, 0x401111ee },
    { C::TextEditor::highlightedTextColourId, 0xff000000 },
    { C::TextEditor::outlineColourId, 0x00000000 },
    { C::TextEditor::focusedOutlineColourId, 0xffbbbbff },
    { C::TextEditor::shadowColourId, 0x38000000 },
    { C::CaretComponent::caretColourId, 0xff000000 },
    { C::Label::backgroundColourId, 0x00000000 },
    { C::Label::textColourId, 0xff000000 },
    { C::Label::outlineColourId, 0x00000000 },
    { C::Label::textWhenEditingColourId, 0xff000000 },
    { C::ScrollBar::backgroundColourId, 0x00000000 },
    { C::ScrollBar::thumbColourId, 0xffffffff },
    { C::TreeView::linesColourId, 0x4c000000 },
    { C::TreeView::backgroundColourId, 0x00000000 },
    { C::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { C::PopupMenu::backgroundColourId, 0xffffffff },
    { C::PopupMenu::textColourId, 0xff000000 },
    { C::PopupMenu::headerTextColourId, 0xff000000 },
    { C::PopupMenu::highlightedTextColourId, 0xffffffff },
    { C::PopupMenu::highlightedBackgroundColourId, 0x991111aa },
    { C::ComboBox::buttonColourId, 0xffbbbbff },
    { C::ComboBox::outlineColourId, 0xb2808080 },
    { C::ComboBox::textColourId, 0xff000000 },
    { C::ComboBox::backgroundColourId, 0xffffffff },
    { C::ComboBox::arrowColourId, 0x99000000 },
    { C::TextPropertyComponent::backgroundColourId, 0xffffffff },
    { C::TextPropertyComponent::textColourId, 0xff000000 },
    { C::TextPropertyComponent::outlineColourId, 0xb2808080 },
    { C::ListBox::backgroundColourId, 0xffffffff },
    { C::ListBox::outlineColourId, 0xb2808080 },
    { C::ListBox::textColourId, 0xff000000 },
    { C::Slider::backgroundColourId, 0x00000000 },
    { C::Slider::thumbColourId, 0xffbbbbff },
    { C::Slider::trackColourId, 0x7fffffff },
    { C::Slider::rotarySliderFillColourId, 0x7f0000ff },
    { C::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { C::Slider::textBoxTextColourId, 0xff000000 },
    { C::Slider::textBoxBackgroundColourId, 0xffffffff },
    { C::Slider::textBoxHighlightColourId, 0x401111ee },
    { C::Slider::textBoxOutlineColourId, 0xb2808080 },
    { C::ResizableWindow::backgroundColourId, 0xff777777 },
    { C::AlertWindow::backgroundColourId, 0xffededed },
    { C::AlertWindow::textColourId, 0xff000000 },
    { C::AlertWindow::outlineColourId, 0xff666666 },
    { C::ProgressBar::backgroundColourId, 0xffeeeeee },
    { C::ProgressBar::foregroundColourId, 0xffaaaaee },
    { C::TooltipWindow::backgroundColourId, 0xffeeeebb },
    { C::TooltipWindow::textColourId, 0xff000000 },
    { C::TooltipWindow::outlineColourId, 0x4c000000 },
    { C::TabbedComponent::backgroundColourId, 0x00000000 },
    { C::TabbedComponent::outlineColourId, 0xff777777 },
    { C::TabbedButtonBar::tabOutlineColourId, 0x80000000 },
    { C::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { C::Toolbar::backgroundColourId, 0xfff6f8f9 },
    { C::Toolbar::separatorColourId, 0x4c000000 },
    { C::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
    { C::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
    { C::Toolbar::labelTextColourId, 0xff000000 },
    { C::Toolbar::editingModeOutlineColourId, 0xffff0000 },
    { C::DrawableButton::textColourId, 0xff000000 },
    { C::DrawableButton::textColourOnId, 0xff000000 },
    { C::DrawableButton::backgroundColourId, 0x00000000 },
    { C::DrawableButton::backgroundOnColourId, 0xaabbbbff },
    { C::HyperlinkButton::textColourId, 0xcc1111ee },
    { C::GroupComponent::outlineColourId, 0x66000000 },
    { C::GroupComponent::textColourId, 0xff000000 },
    { C::BubbleComponent::backgroundColourId, 0xeeeeeebb },
    { C::BubbleComponent::outlineColourId, 0x77000000 },
    { C::DirectoryContentsDisplayComponent::highlightColourId, 0x401111ee },
    { C::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { C::LassoComponent::lassoFillColourId, 0x66dddddd },
    { C::LassoComponent::lassoOutlineColourId, 0x99111111 },
    { C::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
    { C::MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
    { C::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
    { C::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { C::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
    { C::MidiKeyboardComponent::textLabelColourId, 0xff000000 },
    { 0x1005006, 0xffd3d3d3 }, // the keyboard's up/down button background, by its older number
    { 0x1005007, 0xff000000 }, // the keyboard's up/down button arrow, by its older number
    { C::CodeEditorComponent::backgroundColourId, 0xffffffff },
    { C::CodeEditorComponent::highlightColourId, 0x401111ee },
    { C::CodeEditorComponent::defaultTextColourId, 0xff000000 },
    { C::CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
    { C::CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { C::ColourSelector::backgroundColourId, 0xffe5e5e5 },
    { C::ColourSelector::labelTextColourId, 0xff000000 },
    { C::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
    { C::KeyMappingEditorComponent::textColourId, 0xff000000 },
    { C::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { C::FileChooserDialogBox::titleTextColourId, 0xff000000 },
} };
} // namespace detail

// The list with the classic values.
inline constexpr const Table& classicScheme = detail::classic;

[[nodiscard]] constexpr bool idsAreDistinct (const Table& table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].id == table[j].id)
                return false;

    return true;
}

static_assert (idsAreDistinct (detail::classic), "each colour id is set once");

// `base` with each of `ownRows` put in place of the row with the same id.
// An id outside the list stops the build (a throw in a constant expression).
template <std::size_t N>
[[nodiscard]] constexpr Table withRows (Table base, const std::array<ColourRow, N>& ownRows)
{
    for (const auto& own : ownRows)
    {
        bool found = false;

        for (auto& row : base)
        {
            if (row.id == own.id)
            {
                row.argb = own.argb;
                found = true;
            }
        }

        if (! found)
            throw "colour id outside the shared list";
    }

    return base;
}
} // namespace ColourTable
