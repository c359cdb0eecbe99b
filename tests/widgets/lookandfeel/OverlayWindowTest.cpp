/*
 * Tests the overlay look-and-feel's window parts: alert boxes, dialog title bars and drop shadows.
 * Each test makes a LookAndFeelOverlay, sets its scale, and either renders one drawing call into
 * an image with the shared helpers or inspects the buttons the look creates. Alert windows come
 * from the look's createAlertWindow and are owned by a unique_ptr inside each scope. buttonsOf and
 * buttonNamed find those buttons among the window's direct children. Where a test attaches the
 * look to a component, it detaches it again before the look is destroyed.
 */
#include "tests/widgets/OverlayRenderSupport.h"

#include <memory>
#include <vector>

using namespace looks;

using namespace OverlayTest;

namespace
{
// Collects the window's direct children that are TextButtons, in child order; labels and other
// children are skipped, so size checks count buttons only.
std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& window)
{
    std::vector<juce::TextButton*> buttons;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    return buttons;
}

// Returns the first button whose text matches exactly, case included, so "skip" and "Skip" differ;
// returns nullptr when none matches.
juce::TextButton* buttonNamed (juce::AlertWindow& window, const juce::String& name)
{
    for (auto* button : buttonsOf (window))
        if (button->getButtonText() == name)
            return button;

    return nullptr;
}

const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::KeyPress enter (juce::KeyPress::returnKey);

// The character itself is the key code and no modifiers are set, so letter ('s') matches a
// shortcut registered for lowercase s.
juce::KeyPress letter (char c)
{
    return juce::KeyPress ((int) c, 0, 0);
}
} // namespace

class OverlayWindows : public DefaultOverlayLookAndFeel {};

// Under the title band the alert window shows a white line and then fading
// shadow rows over its panel: three at scale 1, four at the other scales.
// The corners outside the rounded panel stay transparent.
TEST_F (OverlayWindows, AlertBoxBackgroundAndShadowRows)
{
    // whiteRow is the first row below the title band at each scale; shadowRows is how many fading
    // rows follow it.
    const struct { float scale; int whiteRow; int shadowRows; } cases[] { { 1.0f, 34, 3 }, { 1.25f, 42, 4 }, { 1.5f, 50, 4 } };

    for (const auto& c : cases)
    {
        LookAndFeelOverlay look;
        look.scale = c.scale;
        // The look builds the window; the unique_ptr takes ownership, so it is deleted at the end
        // of each pass.
        std::unique_ptr<juce::AlertWindow> alert (
            look.createAlertWindow ("Title", "Message", "OK", {}, {}, juce::MessageBoxIconType::InfoIcon, 1, nullptr));
        alert->setSize (300, 200);

        // An empty layout keeps message text out of the image, leaving only the background, band,
        // white line and shadow to check.
        juce::TextLayout noText;
        // The transparent canvas lets the corners outside the rounded panel be checked by alpha 0.
        const auto image = renderWith (300, 200, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
                                       { look.drawAlertBox (g, *alert, {}, noText); });
        const int x = 150;
        const auto panel = juce::Colour (0xffeeeeee);

        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "scale " << c.scale;
        EXPECT_EQ (image.getPixelAt (299, 199).getAlpha(), 0) << "scale " << c.scale;
        EXPECT_TRUE (pixelNear (image, x, 150, panel, 1)) << "scale " << c.scale;
        EXPECT_TRUE (pixelNear (image, x, c.whiteRow, juce::Colours::white, 2)) << "scale " << c.scale;

        // Starting at 0 means the first shadow row only has to be above black; each later row must
        // be strictly lighter than the one above, so the shadow fades towards the panel.
        int previous = 0;

        for (int row = 1; row <= c.shadowRows; ++row)
        {
            const int level = image.getPixelAt (x, c.whiteRow + row).getRed();
            // Each shadow row must stay more than 8 levels below the panel's 0xee, so it reads as
            // shadow rather than panel.
            EXPECT_LT (level, 0xee - 8) << "scale " << c.scale << " row " << row;
            EXPECT_GT (level, previous) << "scale " << c.scale << " row " << row;
            previous = level;
        }

        // The row just past the last shadow row must be plain panel again, which pins the shadow's
        // row count exactly.
        EXPECT_TRUE (pixelNear (image, x, c.whiteRow + c.shadowRows + 1, panel, 2)) << "scale " << c.scale;

        // The rim: white along the sides, with a one-pixel shadow outside it.
        EXPECT_TRUE (pixelNear (image, 2, 100, juce::Colours::white, 2)) << "scale " << c.scale;
        // Column 1 holds the one-pixel shadow outside the white rim at column 2, at alpha 0x22.
        EXPECT_EQ (image.getPixelAt (1, 100).getAlpha(), 0x22) << "scale " << c.scale;
    }
}

// One button closes with 0 on both Escape and Return; with two buttons the
// first is Return, the second Escape, and a shared first letter is the
// first button's shortcut only; with three, values 1, 2 and 0.
TEST_F (OverlayWindows, AlertButtonsValuesAndShortcuts)
{
    LookAndFeelOverlay look;
    EXPECT_EQ (look.getAlertBoxWindowFlags(), 0);

    {
        std::unique_ptr<juce::AlertWindow> alert (
            look.createAlertWindow ("T", "M", "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
        EXPECT_FALSE (alert->isOpaque());
        ASSERT_EQ (buttonsOf (*alert).size(), 1u);
        auto* ok = buttonNamed (*alert, "OK");
        // The command ID is the value the alert returns, so a lone OK returns 0, the same as
        // dismissing it.
        EXPECT_EQ (ok->getCommandID(), 0);
        EXPECT_TRUE (ok->isRegisteredForShortcut (escape));
        EXPECT_TRUE (ok->isRegisteredForShortcut (enter));
    }
    {
        std::unique_ptr<juce::AlertWindow> alert (
            look.createAlertWindow ("T", "M", "Save", "skip", {}, juce::MessageBoxIconType::QuestionIcon, 2, nullptr));
        auto* save = buttonNamed (*alert, "Save");
        auto* skip = buttonNamed (*alert, "skip");
        ASSERT_NE (save, nullptr);
        ASSERT_NE (skip, nullptr);
        EXPECT_EQ (save->getCommandID(), 1);
        EXPECT_EQ (skip->getCommandID(), 0);
        EXPECT_TRUE (save->isRegisteredForShortcut (enter));
        // With two buttons sharing the initial s, only the first button gets the letter shortcut.
        EXPECT_TRUE (save->isRegisteredForShortcut (letter ('s')));
        EXPECT_TRUE (skip->isRegisteredForShortcut (escape));
        EXPECT_FALSE (skip->isRegisteredForShortcut (letter ('s')));
    }
    {
        std::unique_ptr<juce::AlertWindow> alert (look.createAlertWindow (
            "T", "M", "Yes", "No", "Cancel", juce::MessageBoxIconType::QuestionIcon, 3, nullptr));
        EXPECT_EQ (buttonNamed (*alert, "Yes")->getCommandID(), 1);
        EXPECT_EQ (buttonNamed (*alert, "No")->getCommandID(), 2);
        EXPECT_EQ (buttonNamed (*alert, "Cancel")->getCommandID(), 0);
        EXPECT_TRUE (buttonNamed (*alert, "No")->isRegisteredForShortcut (letter ('n')));
        EXPECT_TRUE (buttonNamed (*alert, "Cancel")->isRegisteredForShortcut (escape));
        // With three buttons, Return is not bound to the first one.
        EXPECT_FALSE (buttonNamed (*alert, "Yes")->isRegisteredForShortcut (enter));
    }
}

// The dialog window asks for every title-bar button and gets the close
// button only, placed at the right of a title bar of trunc(30.5 s).
TEST_F (OverlayWindows, DialogCloseButtonPerScale)
{
    // The values give the close button's bounds relative to the title bar; e.g. at 1.25 it starts
    // 46 px left of the bar's right edge, 13 px down, and is 34 x 14.
    const struct { float scale; int fromRight; int down; int width; int height; } cases[] {
        { 1.0f, 36, 10, 27, 11 }, { 1.25f, 46, 13, 34, 14 }, { 1.5f, 55, 16, 40, 17 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelOverlay look;
        look.scale = c.scale;
        // Every title-bar button is requested; the look decides which ones are created.
        juce::DocumentWindow window ("Rename", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel (&look);
        // The title bar height is set before sizing, so the button layout uses it.
        window.setTitleBarHeight (scaledPixels (30, c.scale));
        window.setSize (400, 200);

        EXPECT_EQ (window.getMinimiseButton(), nullptr);
        EXPECT_EQ (window.getMaximiseButton(), nullptr);
        auto* close = window.getCloseButton();
        ASSERT_NE (close, nullptr) << "scale " << c.scale;
        EXPECT_EQ (close->getName(), "close");

        const auto titleBar = window.getTitleBarArea();
        const juce::Rectangle<int> expected (titleBar.getRight() - c.fromRight, titleBar.getY() + c.down, c.width,
                                             c.height);
        EXPECT_EQ (close->getBounds(), expected) << "scale " << c.scale;
        window.setLookAndFeel (nullptr);
    }
}

// The title bar runs from white to grey, and its name is drawn dark.
TEST_F (OverlayWindows, TitleBarGradientAndName)
{
    for (float s : uiScales)
    {
        LookAndFeelOverlay look;
        look.scale = s;
        juce::DocumentWindow window ("Rename", juce::Colours::lightgrey, juce::DocumentWindow::closeButton, false);
        const int height = scaledPixels (30, s);
        // The title bar is drawn straight onto red, 300 wide, marked active, with no icon.
        const auto image = renderWith (300, height, juce::Colours::red, [&] (juce::Graphics& g)
                                       { look.drawDocumentWindowTitleBar (window, g, 300, height, 0, 300, nullptr, true); });

        EXPECT_TRUE (pixelNear (image, 250, 1, juce::Colours::white, 2)) << "scale " << s;
        EXPECT_TRUE (pixelNear (image, 250, height - 1, juce::Colour (0xffd5d5d5), 8)) << "scale " << s;

        // Dark ink in the left 200 px is the window name; its left edge must lie within 3 px after
        // scaledPixels (10, s).
        const auto name = inkBounds (image, { 0, 0, 200, height }, darkerThan (80));
        ASSERT_FALSE (name.isEmpty()) << "scale " << s;
        EXPECT_GE (name.getX(), scaledPixels (10, s)) << "scale " << s;
        EXPECT_LE (name.getX(), scaledPixels (10, s) + 3) << "scale " << s;
    }
}

// A whole alert window draws its message without any frame around it (JUCE
// lays an invisible label over the message for screen readers).
TEST_F (OverlayWindows, AlertMessageHasNoFrame)
{
    LookAndFeelOverlay look;
    std::unique_ptr<juce::AlertWindow> alert (
        look.createAlertWindow ("Title", "Short message", "OK", {}, {}, juce::MessageBoxIconType::InfoIcon, 1, nullptr));
    alert->setLookAndFeel (&look);
    alert->setSize (320, 160);
    const auto image = renderComponent (*alert, juce::Colours::white);
    alert->setLookAndFeel (nullptr);

    // Columns 10 and 309 over rows 60 to 119 are where a frame around the message would fall;
    // nothing darker than 0xc0 there means no frame is drawn.
    for (int x : { 10, 320 - 11 })
        EXPECT_GT (darkestLevel (image, { x, 60, 1, 60 }), 0xc0) << "column " << x;
}

TEST_F (OverlayWindows, DropShadowerIsMadeForEveryWindow)
{
    LookAndFeelOverlay look;
    juce::Component window;
    // Even a plain component with no window flags gets a shadower.
    EXPECT_NE (look.createDropShadowerForComponent (window), nullptr);
}
