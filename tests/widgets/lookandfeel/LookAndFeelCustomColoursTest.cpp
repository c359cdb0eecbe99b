/*
 * Pins LookAndFeelCustom's colour table. The static_asserts check at compile time that ColourId's
 * keyboard ids equal JUCE's own. The tests check that the table holds exactly the 98 rows below,
 * in order, with literal ARGB values and no repeated id. They also check that two
 * LookAndFeelCustom objects and three combo-button looks each resolve every listed id to its
 * colour, while some unlisted ids keep LookAndFeel_V4's. Finally they check that a new instance
 * has scale 1 and that a colour set on one instance does not reach another.
 */
#include "unshipped/lookandfeel/ComboButtonLookAndFeels.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <set>

using namespace looks;

namespace
{
// The keyboard ids the plug-in names itself must be the framework's own.
#define BRACKWATER_SAME_ID(cls, name) static_assert (ColourId::cls::name == (int) juce::cls::name, #cls "::" #name);
// Each line expands to a static_assert comparing ColourId's constant with the JUCE constant cast
// to int. A mismatch stops the build, with the stringised class and name as the message.
BRACKWATER_SAME_ID (MidiKeyboardComponent, whiteNoteColourId)
BRACKWATER_SAME_ID (MidiKeyboardComponent, blackNoteColourId)
BRACKWATER_SAME_ID (MidiKeyboardComponent, keySeparatorLineColourId)
BRACKWATER_SAME_ID (MidiKeyboardComponent, mouseOverKeyOverlayColourId)
BRACKWATER_SAME_ID (MidiKeyboardComponent, keyDownOverlayColourId)
BRACKWATER_SAME_ID (MidiKeyboardComponent, textLabelColourId)
#undef BRACKWATER_SAME_ID

struct ColourCase
{
    // Used as table[position - 1], so a row is found by where it sits, not by searching for its
    // id.
    int position; // 1-based place in the table
    // Checked against the table row, used with findColour, and collected into a set to catch
    // duplicates.
    int id;
    // Packed ARGB compared exactly, with no tolerance, both against the table and against
    // findColour.
    juce::uint32 argb;
};


// The whole table, as the look was designed: the accent-derived rows are the
// tuned literals (0xe67a8999, not JUCE 7's HSB result 0xe67a8a99).
const ColourCase colourCases[] = {
    { 1, juce::TextButton::buttonColourId, 0xff3d454c },
    { 2, juce::TextButton::buttonOnColourId, 0xff99ccff },
    { 3, juce::TextButton::textColourOnId, 0xe6ffffff },
    { 4, juce::TextButton::textColourOffId, 0xe67a8999 },
    { 5, juce::ToggleButton::textColourId, 0xffffffff },
    { 6, juce::TextEditor::backgroundColourId, 0xff141414 },
    { 7, juce::TextEditor::textColourId, 0xffffffff },
    { 8, juce::TextEditor::highlightColourId, 0xff606060 },
    { 9, juce::TextEditor::highlightedTextColourId, 0xffffffff },
    { 10, juce::TextEditor::outlineColourId, 0x00000000 },
    { 11, juce::TextEditor::focusedOutlineColourId, 0xffffcc99 },
    { 12, juce::TextEditor::shadowColourId, 0x38000000 },
    { 13, juce::CaretComponent::caretColourId, 0xffaaaaaa },
    { 14, juce::Label::backgroundColourId, 0xff141414 },
    { 15, juce::Label::textColourId, 0xffffffff },
    { 16, juce::Label::outlineColourId, 0x00000000 },
    { 17, juce::Label::textWhenEditingColourId, 0xffffffff },
    { 18, juce::ScrollBar::backgroundColourId, 0x00000000 },
    { 19, juce::ScrollBar::thumbColourId, 0xff656565 },
    { 20, juce::TreeView::linesColourId, 0x4c000000 },
    { 21, juce::TreeView::backgroundColourId, 0x00000000 },
    { 22, juce::TreeView::dragAndDropIndicatorColourId, 0x80ff0000 },
    { 23, juce::PopupMenu::backgroundColourId, 0xff36383a },
    { 24, juce::PopupMenu::textColourId, 0xfff0f0f0 },
    { 25, juce::PopupMenu::headerTextColourId, 0xfff0f0f0 },
    { 26, juce::PopupMenu::highlightedTextColourId, 0xfff0f0f0 },
    { 27, juce::PopupMenu::highlightedBackgroundColourId, 0xff404245 },
    { 28, juce::ComboBox::buttonColourId, 0xff3d454c },
    { 29, juce::ComboBox::outlineColourId, 0xb2808080 },
    { 30, juce::ComboBox::textColourId, 0xffffffff },
    { 31, juce::ComboBox::backgroundColourId, 0x45000000 },
    { 32, juce::ComboBox::arrowColourId, 0x99ffffff },
    { 33, juce::TextPropertyComponent::backgroundColourId, 0xffffffff },
    { 34, juce::TextPropertyComponent::textColourId, 0xff000000 },
    { 35, juce::TextPropertyComponent::outlineColourId, 0xb2808080 },
    { 36, juce::ListBox::backgroundColourId, 0xffffffff },
    { 37, juce::ListBox::outlineColourId, 0xb2808080 },
    { 38, juce::ListBox::textColourId, 0xff000000 },
    { 39, juce::Slider::backgroundColourId, 0x00000000 },
    { 40, juce::Slider::thumbColourId, 0xffffffff },
    { 41, juce::Slider::trackColourId, 0x80404040 },
    { 42, juce::Slider::rotarySliderFillColourId, 0xff4b8699 },
    { 43, juce::Slider::rotarySliderOutlineColourId, 0x884b8699 },
    { 44, juce::Slider::textBoxTextColourId, 0xffffffff },
    { 45, juce::Slider::textBoxBackgroundColourId, 0xff141414 },
    { 46, juce::Slider::textBoxHighlightColourId, 0xff606060 },
    { 47, juce::Slider::textBoxOutlineColourId, 0xb2808080 },
    { 48, juce::ResizableWindow::backgroundColourId, 0xff777777 },
    { 49, juce::AlertWindow::backgroundColourId, 0xffededed },
    { 50, juce::AlertWindow::textColourId, 0xff000000 },
    { 51, juce::AlertWindow::outlineColourId, 0xff666666 },
    { 52, juce::ProgressBar::backgroundColourId, 0xffeeeeee },
    { 53, juce::ProgressBar::foregroundColourId, 0xffaaaaee },
    { 54, juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { 55, juce::TooltipWindow::textColourId, 0xff000000 },
    { 56, juce::TooltipWindow::outlineColourId, 0x4c000000 },
    { 57, juce::TabbedComponent::backgroundColourId, 0x00000000 },
    { 58, juce::TabbedComponent::outlineColourId, 0xff777777 },
    { 59, juce::TabbedButtonBar::tabOutlineColourId, 0x80000000 },
    { 60, juce::TabbedButtonBar::frontOutlineColourId, 0x90000000 },
    { 61, juce::Toolbar::backgroundColourId, 0xfff6f8f9 },
    { 62, juce::Toolbar::separatorColourId, 0x4c000000 },
    { 63, juce::Toolbar::buttonMouseOverBackgroundColourId, 0x4c0000ff },
    { 64, juce::Toolbar::buttonMouseDownBackgroundColourId, 0x800000ff },
    { 65, juce::Toolbar::labelTextColourId, 0xff000000 },
    { 66, juce::Toolbar::editingModeOutlineColourId, 0xffff0000 },
    { 67, juce::DrawableButton::textColourId, 0xff000000 },
    { 68, juce::DrawableButton::textColourOnId, 0xff000000 },
    { 69, juce::DrawableButton::backgroundColourId, 0x00000000 },
    { 70, juce::DrawableButton::backgroundOnColourId, 0xaabbbbff },
    { 71, juce::HyperlinkButton::textColourId, 0xcc1111ee },
    { 72, juce::GroupComponent::outlineColourId, 0x66000000 },
    { 73, juce::GroupComponent::textColourId, 0xff000000 },
    { 74, juce::BubbleComponent::backgroundColourId, 0xeeeeeebb },
    { 75, juce::BubbleComponent::outlineColourId, 0x77000000 },
    { 76, juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff606060 },
    { 77, juce::DirectoryContentsDisplayComponent::textColourId, 0xff000000 },
    { 78, juce::LassoComponent<int>::lassoFillColourId, 0x66dddddd },
    { 79, juce::LassoComponent<int>::lassoOutlineColourId, 0x99111111 },
    { 80, juce::MidiKeyboardComponent::whiteNoteColourId, 0xffffffff },
    { 81, juce::MidiKeyboardComponent::blackNoteColourId, 0xff000000 },
    { 82, juce::MidiKeyboardComponent::keySeparatorLineColourId, 0x66000000 },
    { 83, juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, 0x80ffff00 },
    { 84, juce::MidiKeyboardComponent::keyDownOverlayColourId, 0xffb6b600 },
    { 85, juce::MidiKeyboardComponent::textLabelColourId, 0xff000000 },
    { 86, 0x1005006, 0xffd3d3d3 }, // the keyboard's up/down buttons by their older numbers
    { 87, 0x1005007, 0xff000000 },
    { 88, juce::CodeEditorComponent::backgroundColourId, 0xffffffff },
    { 89, juce::CodeEditorComponent::highlightColourId, 0xff606060 },
    { 90, juce::CodeEditorComponent::defaultTextColourId, 0xff000000 },
    { 91, juce::CodeEditorComponent::lineNumberBackgroundId, 0x44999999 },
    { 92, juce::CodeEditorComponent::lineNumberTextId, 0x44000000 },
    { 93, juce::ColourSelector::backgroundColourId, 0xffe5e5e5 },
    { 94, juce::ColourSelector::labelTextColourId, 0xffffffff },
    { 95, juce::KeyMappingEditorComponent::backgroundColourId, 0x00000000 },
    { 96, juce::KeyMappingEditorComponent::textColourId, 0xff000000 },
    { 97, juce::FileSearchPathListComponent::backgroundColourId, 0xffffffff },
    { 98, juce::FileChooserDialogBox::titleTextColourId, 0xff000000 },
};
} // namespace

TEST (LookAndFeelCustomColours, TableHoldsEveryRowInOrderWithItsLiteralValue)
{
    // A size mismatch is fatal, so the indexed loop below never reads past the table's end.
    const auto& table = LookAndFeelCustom::colourTable();
    ASSERT_EQ (std::size (colourCases), table.size());

    std::set<int> ids;

    for (const auto& c : colourCases)
    {
        // Reading by position means a reordered table fails even when every id and colour pair is
        // present.
        const auto& row = table[(size_t) c.position - 1];
        EXPECT_EQ (row.id, c.id) << "row " << c.position;
        EXPECT_EQ (row.argb, c.argb) << "row " << c.position;
        // The set drops repeats, so its size equals the table size only if no id appears twice.
        ids.insert (row.id);
    }

    EXPECT_EQ (ids.size(), table.size()) << "every id appears once";
}

TEST (LookAndFeelCustomColours, EveryInstanceAndVariantStartsWithTheTableOverTheV4Scheme)
{
    // Two plain instances show the table is applied on every construction, not just the first. The
    // three combo-button looks are read through their LookAndFeel base.
    LookAndFeelCustom first;
    LookAndFeelCustom second;
    LookAndFeelComboButton comboButton;
    LookAndFeelColourComboButton colourComboButton;
    LookAndFeelStyleComboButton styleComboButton;
    const juce::LookAndFeel* instances[] = { &first, &second, &comboButton, &colourComboButton, &styleComboButton };

    // Every instance is checked against all 98 rows, and each failure is tagged with its row
    // position.
    for (const auto* lookAndFeel : instances)
        for (const auto& c : colourCases)
            EXPECT_EQ (lookAndFeel->findColour (c.id).getARGB(), c.argb) << "row " << c.position;

    // Ids the table does not name keep LookAndFeel_V4's colours.
    juce::LookAndFeel_V4 v4;
    // Six ids from different component classes. std::hex prints a failing id in hex, the way JUCE
    // writes its ids.
    const int untouched[] = { juce::ToggleButton::tickColourId, juce::ComboBox::focusedOutlineColourId,
                              juce::TreeView::selectedItemBackgroundColourId, juce::Label::backgroundWhenEditingColourId,
                              juce::ScrollBar::trackColourId, juce::TabbedButtonBar::tabTextColourId };

    for (int id : untouched)
        EXPECT_EQ (first.findColour (id), v4.findColour (id)) << std::hex << id;

    // A new instance starts at scale 1, and the drawing tests scale from that value.
    EXPECT_EQ (first.scale, 1.0f);
}

TEST (LookAndFeelCustomColours, ColourChangedOnOneInstanceLeavesTheOthers)
{
    // After one instance changes thumbColourId, a fresh instance must still report row 40's value.
    LookAndFeelCustom changed;
    changed.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    LookAndFeelCustom fresh;
    EXPECT_EQ (fresh.findColour (juce::Slider::thumbColourId).getARGB(), 0xffffffffu);
}
