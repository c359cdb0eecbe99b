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
constexpr std::array<ColourRow, 35> customRows { {
    { juce::TextButton::buttonColourId, 0xff3d454c },  // accent, saturation x 0.5, brightness x 0.3
    { juce::TextButton::buttonOnColourId, 0xff99ccff }, // accent
    { juce::TextButton::textColourOnId, 0xe6ffffff },  // white, alpha x 0.9
    { juce::TextButton::textColourOffId, 0xe67a8999 }, // accent, saturation x 0.5, brightness x 0.6, alpha x 0.9
    { juce::ToggleButton::textColourId, 0xffffffff },
    { juce::TextEditor::backgroundColourId, 0xff141414 }, // near black
    { juce::TextEditor::textColourId, 0xffffffff },
    { juce::TextEditor::highlightColourId, 0xff606060 },
    { juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { juce::TextEditor::focusedOutlineColourId, 0xffffcc99 },
    { juce::CaretComponent::caretColourId, 0xffaaaaaa },
    { juce::Label::backgroundColourId, 0xff141414 }, // near black
    { juce::Label::textColourId, 0xffffffff },
    { juce::Label::textWhenEditingColourId, 0xffffffff },
    { juce::ScrollBar::thumbColourId, 0xff656565 },
    { juce::PopupMenu::backgroundColourId, 0xff36383a },
    { juce::PopupMenu::textColourId, 0xfff0f0f0 },
    { juce::PopupMenu::headerTextColourId, 0xfff0f0f0 },
    { juce::PopupMenu::highlightedTextColourId, 0xfff0f0f0 },
    { juce::PopupMenu::highlightedBackgroundColourId, 0xff404245 },
    { juce::ComboBox::buttonColourId, 0xff3d454c }, // accent, saturation x 0.5, brightness x 0.3
    { juce::ComboBox::textColourId, 0xffffffff },
    { juce::ComboBox::backgroundColourId, 0x45000000 },
    { juce::ComboBox::arrowColourId, 0x99ffffff },
    { juce::Slider::thumbColourId, 0xffffffff },
    { juce::Slider::trackColourId, 0x80404040 },
    { juce::Slider::rotarySliderFillColourId, 0xff4b8699 },
    { juce::Slider::rotarySliderOutlineColourId, 0x884b8699 },
    { juce::Slider::textBoxTextColourId, 0xffffffff },
    { juce::Slider::textBoxBackgroundColourId, 0xff141414 }, // near black
    { juce::Slider::textBoxHighlightColourId, 0xff606060 },
    { juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff606060 },
    { juce::CodeEditorComponent::highlightColourId, 0xff606060 },
    { juce::ColourSelector::labelTextColourId, 0xffffffff },
} };

constexpr auto customColours = ColourTable::withRows (ColourTable::classicScheme, customRows);
} // namespace

const std::array<ColourRow, 98>& LookAndFeelCustom::colourTable()
{
    return customColours;
}
} // namespace looks
