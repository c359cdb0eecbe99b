/*
 * Checks the colour tables of the overlay, text-editor, context-menu, toolbar and heading
 * look-and-feel classes against LookAndFeel_V4. A static name-to-factory map lets table rows name
 * a class by string, and every lookup builds a fresh instance, so a colour read in one case cannot
 * be affected by another. The first test compares chosen ids by ARGB value. The second checks that
 * ids the classes leave alone match a default LookAndFeel_V4, and that the heading class matches
 * it even on ids the others override.
 */
#include "widgets/lookandfeel/LookAndFeelContextMenu.h"
#include "widgets/lookandfeel/LookAndFeelOverlayButton.h"
#include "widgets/lookandfeel/LookAndFeelOverlayVariants.h"
#include "widgets/lookandfeel/LookAndFeelToolbar.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace looks;

namespace
{
using Factory = std::function<std::unique_ptr<juce::LookAndFeel>()>;

// Wraps the default constructor of a type in a Factory; each call of the returned function makes a
// new, separately owned instance.
template <typename LookAndFeelType>
Factory make()
{
    return [] { return std::make_unique<LookAndFeelType>(); };
}

// Built once on first use through a function-local static; keys must match the names in
// overlayColourCases, since at() throws std::out_of_range for an unknown name.
const std::map<std::string, Factory>& lookAndFeels()
{
    static const std::map<std::string, Factory> all {
        { "Overlay", make<LookAndFeelOverlay>() },
        { "OverlaySymbol", make<LookAndFeelOverlaySymbol>() },
        { "OverlayCheckbox", make<LookAndFeelOverlayCheckbox>() },
        { "LfTextEditor", make<LfTextEditor>() },
        { "LfBubbleTextEditor", make<LfBubbleTextEditor>() },
        { "OverlayButton", make<LookAndFeelOverlayButton>() },
        { "BigLabel", make<LookAndFeelBigLabel>() },
        { "ContextMenu", make<LookAndFeelContextMenu>() },
        { "Toolbar", make<LookAndFeelToolbar>() },
        { "ToolbarSymbol", make<LookAndFeelToolbarSymbol>() },
        { "ToolbarAB", make<LookAndFeelToolbarAB>() },
        { "ToolbarBA", make<LookAndFeelToolbarBA>() },
    };
    return all;
}

// One expected colour: which class, the colour id to look up and the ARGB value findColour must
// return.
struct OverlayColourCase
{
    const char* lookAndFeel;
    int id;
    // Compared as a packed ARGB integer, so the alpha byte counts: 0x00ffffff and 0xffffffff are
    // different results.
    juce::uint32 expected;
};

// A handful of ids per class: its own rows, rows it inherits and rows that
// keep the classic value.
const OverlayColourCase overlayColourCases[] {
    { "Overlay", juce::TextButton::buttonColourId, 0xff111111 },
    { "Overlay", juce::TextEditor::backgroundColourId, 0xfff2f2f2 },
    { "Overlay", juce::PopupMenu::backgroundColourId, 0xff383838 },
    { "Overlay", juce::AlertWindow::textColourId, 0xff111111 },
    { "Overlay", juce::ComboBox::outlineColourId, 0x00000000 },
    { "Overlay", juce::Slider::trackColourId, 0x00ffffff },
    { "Overlay", juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { "Overlay", 0x1005006, 0xffd3d3d3 }, // the keyboard's up/down button, by its older number
    { "OverlaySymbol", juce::TextButton::textColourOffId, 0xff111111 },
    { "OverlayCheckbox", juce::TextButton::buttonColourId, 0xffffffff },
    { "OverlayCheckbox", juce::TextEditor::backgroundColourId, 0xffe3e3e3 },
    { "LfTextEditor", juce::AlertWindow::outlineColourId, 0xff666666 },
    { "LfTextEditor", juce::Slider::trackColourId, 0x7fffffff },
    { "LfTextEditor", juce::CaretComponent::caretColourId, 0xff111111 },
    { "LfTextEditor", juce::PopupMenu::backgroundColourId, 0xff383838 },
    { "LfBubbleTextEditor", juce::TextEditor::textColourId, 0xff000000 },
    { "LfBubbleTextEditor", juce::Label::textColourId, 0xff000000 },
    { "LfBubbleTextEditor", juce::TextEditor::shadowColourId, 0x50000000 },
    { "OverlayButton", juce::TextButton::textColourOffId, 0xffffffff },
    { "OverlayButton", juce::TextEditor::focusedOutlineColourId, 0xffffffff },
    { "OverlayButton", juce::ComboBox::outlineColourId, 0x99808080 },
    { "OverlayButton", juce::Slider::trackColourId, 0x7fffffff },
    { "OverlayButton", juce::PopupMenu::highlightedBackgroundColourId, 0x99222222 },
    { "ContextMenu", juce::PopupMenu::backgroundColourId, 0xffffffff },
    { "ContextMenu", juce::PopupMenu::highlightedBackgroundColourId, 0xffe0e0e0 },
    { "ContextMenu", juce::PopupMenu::highlightedTextColourId, 0xff000000 },
    { "ContextMenu", juce::ComboBox::outlineColourId, 0xb2808080 },
    { "ContextMenu", juce::TooltipWindow::outlineColourId, 0x4c000000 },
    { "ContextMenu", juce::Label::textWhenEditingColourId, 0xff000000 },
    { "Toolbar", juce::TextButton::buttonColourId, 0xff666666 },
    { "Toolbar", juce::PopupMenu::backgroundColourId, 0xff323232 },
    { "Toolbar", juce::TextEditor::shadowColourId, 0x38000000 },
    { "Toolbar", juce::TextEditor::backgroundColourId, 0xffffffff },
    { "Toolbar", juce::Toolbar::separatorColourId, 0x20000000 },
    { "ToolbarSymbol", juce::TextButton::textColourOnId, 0xffffffff },
    { "ToolbarAB", juce::TooltipWindow::backgroundColourId, 0xffffffff },
    { "ToolbarBA", juce::Slider::thumbColourId, 0xff666666 },
};
} // namespace

TEST (LookAndFeelColourTables, EachClassSetsItsOwnValues)
{
    for (const auto& c : overlayColourCases)
    {
        // The trailing () calls the factory, so each row reads its own freshly built object.
        const auto lookAndFeel = lookAndFeels().at (c.lookAndFeel)();
        // The id is printed in hex to match how the rows list raw ids.
        EXPECT_EQ (lookAndFeel->findColour (c.id).getARGB(), c.expected)
            << c.lookAndFeel << " id 0x" << std::hex << c.id;
    }
}

// Ids outside the shared list are LookAndFeel_V4's, whatever the class; the
// overlay headings set no table at all.
TEST (LookAndFeelColourTables, IdsOutsideTheListKeepTheFrameworkScheme)
{
    // Reference scheme: a default LookAndFeel_V4 with nothing changed.
    const juce::LookAndFeel_V4 framework;
    const int untouched[] { juce::ToggleButton::tickColourId, juce::TreeView::selectedItemBackgroundColourId,
                            juce::ComboBox::focusedOutlineColourId, juce::Label::backgroundWhenEditingColourId,
                            juce::PropertyComponent::backgroundColourId };

    // Walks every entry of the map, twelve classes, so adding a class to the map covers it here
    // without a new row.
    for (const auto& [name, factory] : lookAndFeels())
    {
        const auto lookAndFeel = factory();

        // Compares Colour objects directly, so all four channels must match the framework value.
        for (int id : untouched)
            EXPECT_EQ (lookAndFeel->findColour (id), framework.findColour (id)) << name << " id 0x" << std::hex << id;
    }

    // The heading class is checked on ids that other classes do override, so any table it set
    // would show up as a mismatch.
    const auto heading = lookAndFeels().at ("BigLabel")();

    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::Label::textColourId,
                    (int) juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (heading->findColour (id), framework.findColour (id)) << "id 0x" << std::hex << id;
}
