#pragma once

#include "widgets/lookandfeel/ColourIds.h"

#include <juce_gui_extra/juce_gui_extra.h>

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
inline constexpr Table classic { {
    { juce::TextButton::buttonColourId, 0xffbbbbff },
    { juce::TextButton::buttonOnColourId, 0xff4444ff },
    { juce::TextButton::textColourOnId, 0xff000000 },
    { juce::TextButton::textColourOffId, 0xff000000 },
    { juce::ToggleButton::textColourId, 0xff000000 },
    { juce::TextEditor::backgroundColourId, 0xffffffff },
    { juce::TextEditor::textColourId, 0xff000000 },
    { juce::TextEditor::highlightColourId, 0x401111ee },
    { juce::TextEditor::highlightedTextColourId, 0xff000000 },
    { juce::TextEditor::outlineColourId, 0x00000000 },
    { juce::TextEditor::focusedOutlineColourId, 0xffbbbbff },
    { juce::TextEditor::shadowColourId, 0x38000000 },
    { juce::CaretComponent::caretColourId, 0xff000000 },
    { juce::Label::backgroundColourId, 0x00000000 },
    { juce::Label::textColourId, 0xff000000 },
    { juce::Label::outlineColourId, 0x00000000 },
    { juce::Label::textWhenEditingColourId, 0xff000000 },
    { juce::ScrollBar::backgroundColourId, 0x00000000 },
    { juce::ScrollBar::thumbColourId, 0xffffffff },
    { juce::TreeView::linesColourId, 0x4c000000 },
    { juce::TreeView::backgroundColourId, 0x00000000 },
    { juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { juce::PopupMenu::backgroundColourId, 0xffffffff },
    { juce::PopupMenu::textColourId, 0xff000000 },
    { juce::PopupMenu::headerTextColourId, 0xff000000 },
    { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    { juce::PopupMenu::highlightedBackgroundColourId, 0x991111aa },
    { juce::ComboBox::buttonColourId, 0xffbbbbff },
    { juce::ComboBox::outlineColourId, 0xb2808080 },
    { juce::ComboBox::textColourId, 0xff000000 },
    { juce::ComboBox::backgroundColourId, 0xffffffff },
    { juce::ComboBox::arrowColourId, 0x99000000 },
    { juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
    { juce::TextPropertyComponent::textColourId, 0xff000000 },
    { juce::TextPropertyComponent::outlineColourId, 0xb2808080 },
    { juce::ListBox::backgroundColourId, 0xffffffff },
    { juce::ListBox::outlineColourId, 0xb2808080 },
    { juce::ListBox::textColourId, 0xff000000 },
    { juce::Slider::backgroundColourId, 0x00000000 },
    { juce::Slider::thumbColourId, 0xffbbbbff },
    { juce::Slider::trackColourId, 0x7fffffff },
    { juce::Slider::rotarySliderFillColourId, 0x7f0000ff },
    { juce::Slider::rotarySliderOutlineColourId, 0x66000000 },
    { juce::Slider::textBoxTextColourId, 0xff000000 },
    { juce::Slider::textBoxBackgroundColourId, 0xffffffff },
    { juce::Slider::textBoxHighlightColourId, 0x401111ee },
    { juce::Slider::textBoxOutlineColourId, 0xb2808080 },
    { juce::ResizableWindow::backgroundColourId, 0xff777777 },
    { juce::AlertWindow::backgroundColourId, 0xffededed },
    { juce::AlertWindow::textColourId, 0xff000000 },
    { juce::AlertWindow::outlineColourId, 0xff666666 },
    { juce::ProgressBar::backgroundColourId, 0xffeeeeee },
    { juce::ProgressBar::foregroundColourId, 0xffaaaaee },
    { juce::TooltipWindow::backgroundColourId, 0xffeeeebb },
    { juce::TooltipWindow::textColourId, 0xff000000 },
    { juce::TooltipWindow::outlineColourId, 0x4c000000 },
    { juce::TabbedComponent::backgroundColourId, 0x00000000 },
    { juce::TabbedComponent::outlineColourId, 0xff777777 },
    { juce::TabbedButtonBar::tabOutlineColourId, 0x80000000 },
    { juce::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { juce::Toolbar::backgroundColourId, 0xfff6f8f9 },
    { juce::Toolbar::separatorColourId, 0x4c000000 },
    { juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
    { juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
    { juce::Toolbar::labelTextColourId, 0xff000000 },
    { juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
    { juce::DrawableButton::textColourId, 0xff000000 },
    { juce::DrawableButton::textColourOnId, 0xff000000 },
    { juce::DrawableButton::backgroundColourId, 0x00000000 },
    { juce::DrawableButton::backgroundOnColourId, 0xaabbbbff },
    { juce::HyperlinkButton::textColourId, 0xcc1111ee },
    { juce::GroupComponent::outlineColourId, 0x66000000 },
    { juce::GroupComponent::textColourId, 0xff000000 },
    { juce::BubbleComponent::backgroundColourId, 0xeeeeeebb },
    { juce::BubbleComponent::outlineColourId, 0x77000000 },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0x401111ee },
    { juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { juce::LassoComponent<int>::lassoFillColourId, 0x66dddddd },
    { juce::LassoComponent<int>::lassoOutlineColourId, 0x99111111 },
    { ColourId::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
    { ColourId::MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
    { ColourId::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
    { ColourId::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { ColourId::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
    { ColourId::MidiKeyboardComponent::textLabelColourId, 0xff000000 },
    { ColourId::MidiKeyboardComponent::olderUpDownButtonBackgroundColourId, 0xffd3d3d3 },
    { ColourId::MidiKeyboardComponent::olderUpDownButtonArrowColourId, 0xff000000 },
    { juce::CodeEditorComponent::backgroundColourId, 0xffffffff },
    { juce::CodeEditorComponent::highlightColourId, 0x401111ee },
    { juce::CodeEditorComponent::defaultTextColourId, 0xff000000 },
    { juce::CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
    { juce::CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { juce::ColourSelector::backgroundColourId, 0xffe5e5e5 },
    { juce::ColourSelector::labelTextColourId, 0xff000000 },
    { juce::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
    { juce::KeyMappingEditorComponent::textColourId, 0xff000000 },
    { juce::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { juce::FileChooserDialogBox::titleTextColourId, 0xff000000 },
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
