#include "widgets/lookandfeel/LookAndFeelCustom.h"

// Literal ARGB values throughout: the entries made from palette colours are
// written as the results the artwork was tuned with, never recomputed through
// the framework's HSB arithmetic (which rounds differently in JUCE 7). The
// rows without a comment carry the framework's classic standard values, so the
// controls this editor never shows keep a consistent, readable look.
const std::array<ColourRow, 98>& LookAndFeelCustom::colourTable()
{
    namespace C = ColourId;

    static constexpr std::array<ColourRow, 98> rows { {
        { C::TextButton::buttonColourId, 0xff3d454c },  // accent, saturation x 0.5, brightness x 0.3
        { C::TextButton::buttonOnColourId, 0xff99ccff }, // accent
        { C::TextButton::textColourOnId, 0xe6ffffff },  // white, alpha x 0.9
        { C::TextButton::textColourOffId, 0xe67a8999 }, // accent, saturation x 0.5, brightness x 0.6, alpha x 0.9
        { C::ToggleButton::textColourId, 0xffffffff },
        { C::TextEditor::backgroundColourId, 0xff141414 },
        { C::TextEditor::textColourId, 0xffffffff },
        { C::TextEditor::highlightColourId, 0xff606060 },
        { C::TextEditor::highlightedTextColourId, 0xffffffff },
        { C::TextEditor::outlineColourId, 0x00000000 },
        { C::TextEditor::focusedOutlineColourId, 0xffffcc99 },
        { C::TextEditor::shadowColourId, 0x38000000 },
        { C::CaretComponent::caretColourId, 0xffaaaaaa },
        { C::Label::backgroundColourId, 0xff141414 },
        { C::Label::textColourId, 0xffffffff },
        { C::Label::outlineColourId, 0x00000000 },
        { C::Label::textWhenEditingColourId, 0xffffffff },
        { C::ScrollBar::backgroundColourId, 0x00000000 },
        { C::ScrollBar::thumbColourId, 0xff656565 },
        { C::TreeView::linesColourId, 0x4c000000 },
        { C::TreeView::backgroundColourId, 0x00000000 },
        { C::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
        { C::PopupMenu::backgroundColourId, 0xff36383a },
        { C::PopupMenu::textColourId, 0xfff0f0f0 },
        { C::PopupMenu::headerTextColourId, 0xfff0f0f0 },
        { C::PopupMenu::highlightedTextColourId, 0xfff0f0f0 },
        { C::PopupMenu::highlightedBackgroundColourId, 0xff404245 },
        { C::ComboBox::buttonColourId, 0xff3d454c }, // accent, saturation x 0.5, brightness x 0.3
        { C::ComboBox::outlineColourId, 0xb2808080 },
        { C::ComboBox::textColourId, 0xffffffff },
        { C::ComboBox::backgroundColourId, 0x45000000 },
        { C::ComboBox::arrowColourId, 0x99ffffff },
        { C::TextPropertyComponent::backgroundColourId, 0xffffffff },
        { C::TextPropertyComponent::textColourId, 0xff000000 },
        { C::TextPropertyComponent::outlineColourId, 0xb2808080 },
        { C::ListBox::backgroundColourId, 0xffffffff },
        { C::ListBox::outlineColourId, 0xb2808080 },
        { C::ListBox::textColourId, 0xff000000 },
        { C::Slider::backgroundColourId, 0x00000000 },
        { C::Slider::thumbColourId, 0xffffffff },
        { C::Slider::trackColourId, 0x80404040 },
        { C::Slider::rotarySliderFillColourId, 0xff4b8699 },
        { C::Slider::rotarySliderOutlineColourId, 0x884b8699 },
        { C::Slider::textBoxTextColourId, 0xffffffff },
        { C::Slider::textBoxBackgroundColourId, 0xff141414 },
        { C::Slider::textBoxHighlightColourId, 0xff606060 },
        { C::Slider::textBoxOutlineColourId, 0xb2808080 },
        { C::ResizableWindow::backgroundColourId, 0xff777777 },
        { C::AlertWindow::backgroundColourId, 0xffededed },
        { C::AlertWindow::textColourId, 0xff000000 },
        { C::AlertWindow::outlineColourId, 0xff666666 },
        { C::ProgressBar::backgroundColourId, 0xffeeeeee },
        { C::ProgressBar::foregroundColourId, 0xffaaaaee },
        { C::TooltipWindow::backgroundColourId, 0xffffffff },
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
        { C::DirectoryContentsDisplayComponent::highlightColourId, 0xff606060 },
        { C::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
        { C::LassoComponent::lassoFillColourId, 0x66dddddd },
        { C::LassoComponent::lassoOutlineColourId, 0x99111111 },
        { C::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
        { C::MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
        { C::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
        { C::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
        { C::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
        { C::MidiKeyboardComponent::textLabelColourId, 0xff000000 },
        // The keyboard's up/down button colours by the numbers every table of
        // ours uses; JUCE 7 moved these ids (no keyboard is ever shown).
        { 0x1005006, 0xffd3d3d3 },
        { 0x1005007, 0xff000000 },
        { C::CodeEditorComponent::backgroundColourId, 0xffffffff },
        { C::CodeEditorComponent::highlightColourId, 0xff606060 },
        { C::CodeEditorComponent::defaultTextColourId, 0xff000000 },
        { C::CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
        { C::CodeEditorComponent::lineNumberTextId, 0x44000000 },
        { C::ColourSelector::backgroundColourId, 0xffe5e5e5 },
        { C::ColourSelector::labelTextColourId, 0xffffffff },
        { C::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
        { C::KeyMappingEditorComponent::textColourId, 0xff000000 },
        { C::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
        { C::FileChooserDialogBox::titleTextColourId, 0xff000000 },
    } };

    return rows;
}
