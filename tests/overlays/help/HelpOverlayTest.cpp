/*
 * Tests the help overlay, which shows a floating tip for the registered control under the mouse.
 * The fixture places a plain editor on screen. open builds a fresh overlay with four help areas at
 * a given scale. Each test sets fields on the scripted environment (mouse position, wheel count,
 * focus) and then calls tick, which reads that input and updates the tip. Results are read back
 * through getTip, getTracker and the alerts captured by the prompts recorder, and a user help file
 * exists only when a test writes one.
 */
#include <gtest/gtest.h>

#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/help/HelpTipGeometry.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/TestDataFolder.h"
#include "tests/overlays/help/HelpTestEnvironment.h"

#include <memory>

namespace
{
// The overlay and writeUserFile must use the same name, since HelpResources::getUserFile resolves
// the user file from it and the overlay has to find what a test writes.
const juce::String productName { "KVL Brackwater" };

// An 800 x 600 editor at (100, 50) on screen with the help overlay over it
// and a few of the product's controls registered.
class HelpOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing the data folder removes any user help file an earlier test wrote, which would
        // otherwise change titles and raise alerts.
        TestDataFolder::makeFresh();
        // With the editor at (100, 50), every screen point is an editor point shifted by that
        // offset.
        editor.setBounds (100, 50, 800, 600);
    }

    void TearDown() override
    {
        overlay.reset();
    }

    DynamicHelpOverlay& open (float scale = 1.0f)
    {
        // Each call replaces and destroys any earlier overlay, so loading and any file-error alert
        // happen again on every open; tests reopen to switch help on again.
        overlay = std::make_unique<DynamicHelpOverlay> (productName, environment);
        overlay->clearHelpAreas();
        // Areas are in editor coordinates and are numbered in registration order, so
        // unknownControl, added fourth, becomes area 3.
        overlay->addHelpArea (frequencyKnob, "frequency", 2);
        overlay->addHelpArea (mixKnob, "mix", 2);
        overlay->addHelpArea (slopeKnob, "slope", 2);
        // This key has no entry in any help source, so hovering it must show nothing.
        overlay->addHelpArea (unknownControl, "noSuchKey", 0);
        overlay->setScale (scale);
        // Sizing the overlay to the editor's 800 x 600 sets the tip's maximum width to the 333
        // checked later.
        overlay->setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (*overlay);
        return *overlay;
    }

    static void writeUserFile (const juce::String& text)
    {
        auto file = HelpResources::getUserFile (productName);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }

    // Turns an editor-local area into the screen point the environment reports: the mix knob's
    // centre (340, 340) becomes (440, 390). dx moves the point sideways while keeping it inside
    // the same area.
    void mouseAt (juce::Rectangle<int> area, int dx = 0)
    {
        environment.mouse = editor.getPosition() + area.getCentre().translated (dx, 0);
    }

    // Returns the 1-based tick on which the tip first became visible, or 0 if it stays hidden for
    // limit ticks, so a wrong delay fails with 0 instead of looping.
    int ticksUntilTip (int limit = 20)
    {
        for (int n = 1; n <= limit; ++n)
        {
            overlay->tick();
            if (overlay->getTip().isVisible())
                return n;
        }
        return 0;
    }

    const juce::Rectangle<int> frequencyKnob { 100, 300, 80, 80 }, mixKnob { 300, 300, 80, 80 },
        slopeKnob { 500, 300, 80, 80 }, unknownControl { 100, 100, 50, 20 };
    // This point lies outside every registered area.
    const juce::Point<int> nowhere { 700, 40 };

    RecordingPrompts prompts;
    ScriptedHelpEnvironment environment;
    juce::Component editor;
    std::unique_ptr<DynamicHelpOverlay> overlay;
};
} // namespace

TEST_F (HelpOverlayTest, PutsAHiddenAlwaysOnTopTipOnTheDesktopAndLetsClicksThrough)
{
    // Counting desktop windows first lets the last check confirm that destroying the overlay also
    // removes the tip window it added.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    auto& help = open();
    auto& tip = help.getTip();

    EXPECT_TRUE (tip.isOnDesktop());
    EXPECT_FALSE (tip.isVisible());
    EXPECT_TRUE (tip.isAlwaysOnTop());
    ASSERT_NE (tip.getPeer(), nullptr);
    // The tip window ignores clicks and key presses and is temporary, so it never takes input away
    // from the editor.
    const int flags = tip.getPeer()->getStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowIsTemporary, 0);

    bool self = true, children = true;
    // The overlay claims no clicks for itself or its children, so the controls beneath it keep
    // working while help is on.
    help.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (help.getCachedComponentImage(), nullptr);
    // The fresh folder has no user file, so opening raises no alert.
    EXPECT_TRUE (prompts.prompts.empty());

    overlay.reset();
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "the tip goes with its overlay";
}

TEST_F (HelpOverlayTest, AControlUnderTheMouseShowsItsTipBesideIt)
{
    struct Case
    {
        float scale;
        int margin;
    };

    // The margin scales with the tip: 14 at scale 1, and 14 * 1.5 = 21 at scale 1.5.
    for (const auto& c : { Case { 1.0f, 14 }, Case { 1.5f, 21 } })
    {
        // The mouse is placed before open, so the single tick below already finds the mix knob
        // under it.
        mouseAt (mixKnob);
        auto& help = open (c.scale);
        help.tick();

        auto& tip = help.getTip();
        ASSERT_TRUE (tip.isVisible()) << c.scale;
        EXPECT_EQ (tip.getTitle(), "Mix");
        EXPECT_EQ (tip.getDescriptionBox().getText(), "Dry/Wet control");
        EXPECT_EQ (tip.getAlpha(), 1.0f);
        EXPECT_EQ (tip.getArea(), mixKnob);
        EXPECT_EQ (tip.getSide(), 2);
        EXPECT_EQ (tip.getScale(), c.scale);

        // Above the knob, centred on it, in screen coordinates with the window's margin around the body.
        const auto window = tip.getBounds();
        // The body's bottom edge is tied to the knob's top edge through px(14, scale), so the gap
        // grows with the scale. Both are compared in screen coordinates by adding the editor's
        // position.
        const auto body = window.reduced (c.margin);
        EXPECT_EQ (body.getBottom(), editor.getY() + mixKnob.getY() - HelpTipGeometry::px (14, c.scale) + 1);
        EXPECT_EQ (body.getCentreX(), editor.getX() + mixKnob.getCentreX());
        EXPECT_EQ (body.getWidth(), HelpTipGeometry::px (tip.getMaxWidth(), c.scale));
        EXPECT_EQ (tip.getMaxWidth(), 333);
    }
}

TEST_F (HelpOverlayTest, TimingThroughTheDesktopInput)
{
    // Four idle ticks off every control come first, so the expected 7 counts from the first tick
    // over the frequency knob, not from opening.
    environment.mouse = editor.getPosition() + nowhere;
    auto& help = open();

    for (int i = 0; i < 4; ++i)
        help.tick();

    mouseAt (frequencyKnob);
    EXPECT_EQ (ticksUntilTip(), 7);
    EXPECT_EQ (help.getTip().getTitle(), "Frequency");

    // Straight on to the next control: at once.
    mouseAt (slopeKnob);
    help.tick();
    EXPECT_EQ (help.getTip().getTitle(), "Slope");

    // A wheel movement hides it; focus lost keeps it away.
    ++environment.wheels;
    help.tick();
    EXPECT_FALSE (help.getTip().isVisible());
    environment.focused = false;
    mouseAt (mixKnob);
    help.tick();
    EXPECT_FALSE (help.getTip().isVisible());
    // With focus lost, the tracker records no hovered area even though the mouse is over the mix
    // knob.
    EXPECT_EQ (help.getTracker().hoveredArea, -1);

    // Only one tick without a tip passed while the window had the focus.
    environment.focused = true;
    // The 5-pixel shift changes the mouse position while staying inside the mix knob.
    mouseAt (mixKnob, 5);
    EXPECT_EQ (ticksUntilTip(), 1);
    EXPECT_EQ (help.getTip().getTitle(), "Mix");
}

TEST_F (HelpOverlayTest, AKeyWithoutHelpShowsNothing)
{
    mouseAt (unknownControl);
    auto& help = open();

    for (int i = 0; i < 10; ++i)
        help.tick();

    EXPECT_FALSE (help.getTip().isVisible());
    // Area 3 is found under the mouse, so the tip stays hidden because its key has no text, not
    // because no area matched.
    EXPECT_EQ (help.findHelpAreaAt (unknownControl.getCentre()), 3);
}

TEST_F (HelpOverlayTest, ABlindTitleTakesTheTipsPlaceInvisibly)
{
    // The user file replaces only the mix entry; the other keys keep their shipped text.
    writeUserFile (R"({"help": {"mix": {"title": "*BLIND*", "description": "hidden"}}})");
    mouseAt (mixKnob);
    auto& help = open();
    help.tick();

    auto& tip = help.getTip();
    ASSERT_TRUE (tip.isVisible());
    // A blind title still makes the tip visible, but the tip and its description box are both
    // fully transparent.
    EXPECT_EQ (tip.getAlpha(), 0.0f);
    EXPECT_EQ (tip.getDescriptionBox().getAlpha(), 0.0f);

    mouseAt (slopeKnob);
    help.tick();
    // Moving on to an ordinary control reuses the same tip object and restores full opacity.
    EXPECT_TRUE (tip.isVisible());
    EXPECT_EQ (tip.getTitle(), "Slope");
    EXPECT_EQ (tip.getAlpha(), 1.0f);
}

TEST_F (HelpOverlayTest, ABrokenUserFileRaisesTheAlertEachTimeHelpIsSwitchedOn)
{
    // This JSON is cut off mid-object, so it cannot parse.
    writeUserFile (R"({"help": {"mix": {"title": "Unfinished", )");

    for (int round = 0; round < 2; ++round)
    {
        mouseAt (mixKnob);
        auto& help = open();

        // The alert count rises by exactly one per open, so the error is reported each time help
        // is opened.
        ASSERT_EQ (prompts.prompts.size(), (size_t) round + 1);
        const auto& alert = prompts.prompts.back();
        EXPECT_EQ (alert.kind, PromptLayer::Kind::plain);
        EXPECT_EQ (alert.title, "Help.json Error");
        EXPECT_TRUE (alert.text.contains ("error")) << alert.text;
        EXPECT_EQ (alert.buttons, juce::StringArray ("Ok"));
        // The alert is attached to the overlay that raised it.
        EXPECT_EQ (alert.associatedComponent, &help);

        // Loading went on: the shipped texts show.
        help.tick();
        EXPECT_EQ (help.getTip().getTitle(), "Mix");
        overlay.reset();
    }

    // Once the file parses, reopening adds no alert (the count stays at 2), and the user's title
    // replaces the shipped one.
    writeUserFile (R"({"help": {"mix": {"title": "Mended", "description": ""}}})");
    mouseAt (mixKnob);
    open().tick();
    EXPECT_EQ (prompts.prompts.size(), 2u);
    EXPECT_EQ (overlay->getTip().getTitle(), "Mended");
}

TEST_F (HelpOverlayTest, AnEmptyOrBinaryUserFileRaisesTheSameAlert)
{
    const struct
    {
        // The bytes are kept in a std::string so they can hold a zero byte. The binary case passes
        // its length of 13 explicitly, because building from a bare pointer would stop at that
        // leading zero.
        std::string bytes;
        const char* text;
    } cases[] = {
        { "", "The file is empty." },
        { std::string ("\0{\"help\": {}}", 13), "The file holds binary data, not JSON text." },
    };

    for (const auto& c : cases)
    {
        auto file = HelpResources::getUserFile (productName);
        file.getParentDirectory().createDirectory();
        // Deleting and recreating the file leaves it empty, so the empty case writes nothing more,
        // and the other case appends its raw bytes unchanged.
        ASSERT_TRUE (file.deleteFile() && file.create().wasOk());
        ASSERT_TRUE (file.appendData (c.bytes.data(), c.bytes.size()));
        // Clearing the recorder makes the size check count only this case's alert.
        prompts.prompts.clear();

        mouseAt (mixKnob);
        auto& help = open();
        ASSERT_EQ (prompts.prompts.size(), 1u) << c.text;
        EXPECT_EQ (prompts.prompts[0].title, "Help.json Error");
        EXPECT_EQ (prompts.prompts[0].text, c.text);
        EXPECT_EQ (prompts.prompts[0].buttons, juce::StringArray ("Ok"));

        help.tick();
        EXPECT_EQ (help.getTip().getTitle(), "Mix") << "the shipped texts show";
        overlay.reset();
    }
}

TEST_F (HelpOverlayTest, ResizingSetsTheTipsWidthAndKeepsAVisibleTip)
{
    auto& help = open();

    // trunc (width / 2.4) in single precision, at most 360.
    const std::pair<int, int> cases[] = { { 800, 333 }, { 1000, 360 }, { 300, 124 }, { 600, 249 },
                                          { 720, 300 }, { 863, 359 }, { 864, 360 } };

    for (const auto& [width, maxWidth] : cases)
    {
        // For example, 800 / 2.4 = 333.3 gives 333, while 1000 / 2.4 = 416.7 is capped at 360.
        // Width 863 gives 359, and 864 is the first width to reach the cap exactly.
        help.setSize (width, 600);
        EXPECT_EQ (help.getTip().getMaxWidth(), maxWidth) << width;
    }

    help.setSize (800, 600);
    mouseAt (mixKnob);
    help.tick();
    ASSERT_TRUE (help.getTip().isVisible());

    // Resizing while a tip shows resets the tracker's hovered and shown areas to -1 but leaves the
    // tip window up.
    help.setSize (700, 600);
    EXPECT_EQ (help.getTracker().hoveredArea, -1);
    EXPECT_EQ (help.getTracker().shownArea, -1);
    EXPECT_TRUE (help.getTip().isVisible());

    environment.mouse = editor.getPosition() + nowhere;
    // The next tick with the mouse away from every control hides the tip.
    help.tick();
    EXPECT_FALSE (help.getTip().isVisible());
}
