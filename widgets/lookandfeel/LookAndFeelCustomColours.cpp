#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include "widgets/lookandfeel/ColourTable.h"

namespace looks
{
// The control look's own rows over the shared list; every other id keeps its
// classic value, so the controls this editor never shows stay readable.
// Literal ARGB values throughout: the entries made from palette colours are
// written as the results the artwork was tuned with, never recomputed through
// the framework's HSB arithmetic (which rounds differently in JUCE 7).
namespace
{
namespace C = ColourId;

constexpr std::array<ColourRow, 35> customRows { {
    { C::TextButton::buttonColourId, 0xff3d454c },  // accent, saturation x 0.5, brightness x 0.3
    { C::TextButton::buttonOnColourId, 0xff99ccff }, // accent
    { C::TextButton::textColourOnId, 0xe6ffffff },  // white, alpha x 0.9
    { C::TextButton::textColourOffId, 0xe67a8999 }, // accent, saturation x 0.5, brightness x 0.6, alpha x 0.9
    { C::ToggleButton::textColourId, 0xffffffff },
    { C::TextEditor::backgroundColourId, 0xff141414 }, // near black
    { C::TextEditor::textColourId, 0xffffffff },
    { C::TextEditor::highlightColourId, 0xff606060 },
    { C::TextEditor::highlightedTextColourId, 0xffffffff },
    { C::TextEditor::focusedOutlineColourId, 0xffffcc99 },
    { C::CaretComponent::caretColourId, 0xffaaaaaa },
    { C::Label::backgroundColourId, 0xff141414 }, // near black
    { C::Label::textColourId, 0xffffffff },
    { C::Label::textWhenEditingColourId, 0xffffffff },
    { C::ScrollBar::thumbColourId, 0xff656565 },
    { C::PopupMenu::backgroundColourId, 0xff36383a },
    { C::PopupMenu::textColourId, 0xfff0f0f0 },
    { C::PopupMenu::headerTextColourId, 0xfff0f0f0 },
    { C::PopupMenu::highlightedTextColourId, 0xfff0f0f0 },
    { C::PopupMenu::highlightedBackgroundColourId, 0xff404245 },
    { C::ComboBox::buttonColourId, 0xff3d454c }, // accent, saturation x 0.5, brightness x 0.3
    { C::ComboBox::textColourId, 0xffffffff },
    { C::ComboBox::backgroundColourId, 0x45000000 },
    { C::ComboBox::arrowColourId, 0x99ffffff },
    { C::Slider::thumbColourId, 0xffffffff },
    { C::Slider::trackColourId, 0x80404040 },
    { C::Slider::rotarySliderFillColourId, 0xff4b8699 },
    { C::Slider::rotarySliderOutlineColourId, 0x884b8699 },
    { C::Slider::textBoxTextColourId, 0xffffffff },
    { C::Slider::textBoxBackgroundColourId, 0xff141414 }, // near black
    { C::Slider::textBoxHighlightColourId, 0xff606060 },
    { C::TooltipWindow::backgroundColourId, 0xffffffff },
    { C::DirectoryContentsDisplayComponent::highlightColourId, 0xff606060 },
    { C::CodeEditorComponent::highlightColourId, 0xff606060 },
    { C::ColourSelector::labelTextColourId, 0xffffffff },
} };

constexpr auto customColours = ColourTable::withRows (ColourTable::classicScheme, customRows);
} // namespace

const std::array<ColourRow, 98>& LookAndFeelCustom::colourTable()
{
    return customColours;
}
} // namespace looks
