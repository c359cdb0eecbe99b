#include "tests/editor/product/ProductEditorFixture.h"

#include "overlays/base/EditorHooks.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/settings/SettingsOverlay.h"
#include "widgets/style/Palette.h"

// What the product editor hands the inline help, how its switches look
// (pixel probes of flat areas, never of glyphs), and the help and settings
// its toolbar opens.

namespace
{
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const juce::String& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what << " " << actual.toString();
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what << " " << actual.toString();
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what << " " << actual.toString();
}

// A switch as drawn over a dark plot background, alpha included.
juce::Image drawOverBackground (juce::Component& c, juce::Colour background)
{
    juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST_F (ProductEditorTest, HelpAreasOfTheProductInAndOutOfFullScreen)
{
    auto& e = openEditor();
    auto c = e.getControls();
    const auto plotOrigin = e.getDisplay().getPosition();
    RecordingHelpAreas help;

    e.registerHelpAreas (help);
    EXPECT_TRUE (help.find ("help").has_value()) << "the base's toolbar areas come first";

    struct Row
    {
        const char* key;
        juce::Rectangle<int> bounds;
        int side;
    };

    for (const auto& r : { Row { "fullscreen", c.fullScreen.getBounds(), 0 },
                           Row { "resize", e.getMouseZones().corner, 3 },
                           Row { "resizeH", e.getMouseZones().rightEdge, 3 },
                           Row { "resizeV", e.getMouseZones().bottomEdge, 0 },
                           Row { "resizeHandle", c.resizeHandle.getBounds() + plotOrigin, 2 },
                           Row { "energy", (c.energyLabel.getBounds().getUnion (c.energy.getBounds())) + plotOrigin, 3 },
                           Row { "frequency", c.freq.getBounds() + plotOrigin, 2 },
                           Row { "bypass", c.bypass.getBounds() + plotOrigin, 3 },
                           Row { "analyzerIn", c.analyserIn.getBounds(), 0 },
                           Row { "even", c.even.getBounds() + plotOrigin, 1 },
                           Row { "dc", e.getMouseZones().dc, 3 },
                           Row { "width", c.width.getBounds() + plotOrigin, 3 } })
    {
        const auto area = help.find (r.key);
        ASSERT_TRUE (area.has_value()) << r.key;
        EXPECT_EQ (area->bounds, r.bounds) << r.key;
        EXPECT_EQ (area->side, r.side) << r.key;
    }

    // Correlation and display areas at 1.0: W 734, H 539, toolbar 29.
    EXPECT_EQ (help.find ("correlation").value_or (HelpArea {}).bounds, juce::Rectangle<int> (734 - 80, 29, 70, 539 - 140));
    EXPECT_EQ (help.find ("display").value_or (HelpArea {}).bounds, juce::Rectangle<int> (0, 20 + 29, 734, 539 - 170));
    EXPECT_EQ (help.list.size(), 5 + 22) << "five toolbar areas and the product's";

    e.enterFullScreen();
    e.registerHelpAreas (help);
    for (const char* key : { "resize", "resizeH", "resizeV", "resizeHandle" })
        EXPECT_FALSE (help.find (key).has_value()) << key << " is hidden in full screen";
    EXPECT_TRUE (help.find ("fullscreen").has_value());
    e.exitFullScreen();
}

TEST_F (ProductEditorTest, SwitchesShowTheirStateAndDimmingInTheirColours)
{
    auto& e = openEditor();
    auto c = e.getControls();
    const auto background = juce::Colour (0xff232527);

    // A probe in a switch's flat body, away from its text and rounded corners.
    const auto probe = [&] (juce::Component& button) {
        const auto image = drawOverBackground (button, background);
        return image.getPixelAt (3 + button.getWidth() / 10, button.getHeight() / 2);
    };
    const auto lightness = [] (juce::Colour colour) { return colour.getRed() + colour.getGreen() + colour.getBlue(); };

    tick();
    // The look-and-feel shades the body a little below its colour.
    const auto offBody = probe (c.bypass);
    const auto dynamicBody = probe (c.dynamic);
    expectColourNear (offBody, juce::Colour (KvlHalyardAudioProcessorEditor::toggleBodyColour), 12, "Bypass off");
    expectColourNear (dynamicBody, juce::Colour (KvlHalyardAudioProcessorEditor::toggleBodyColour), 20, "Dyn Bump off");

    controller().setParameterWithUndo (P::bypass, 1.0f);
    tick();

    // On: the blue accent shows through; the other switches fade towards the background.
    const auto onBody = probe (c.bypass);
    EXPECT_GT (onBody.getBlue() - onBody.getRed(), 30) << onBody.toString();
    EXPECT_GT (lightness (onBody), lightness (offBody) + 60) << onBody.toString();

    const auto dimmedBody = probe (c.dynamic);
    EXPECT_LT (lightness (dimmedBody), lightness (dynamicBody) - 20) << dimmedBody.toString();
    EXPECT_GT (lightness (dimmedBody), lightness (background)) << dimmedBody.toString();

    controller().setParameterWithUndo (P::bypass, 0.0f);
    tick();
    expectColourNear (probe (c.bypass), offBody, 2, "Bypass off again");
    expectColourNear (probe (c.dynamic), dynamicBody, 2, "Dyn Bump no longer dimmed");
}

TEST_F (ProductEditorTest, ToolbarOpensTheInlineHelpOverTheProductAndTheSettingsPage)
{
    auto& e = openEditor();
    auto c = e.getControls();
    tick();

    e.getToolbarButtons().help.triggerClick();
    MessagePump::flush();
    auto* help = dynamic_cast<DynamicHelpOverlay*> (e.getOverlay());
    ASSERT_NE (help, nullptr) << "the help button opens the inline help";

    // A point on the Bypass switch finds its key, one on the Freq knob its own.
    const auto& areas = help->getHelpAreas();
    const auto plotOrigin = e.getDisplay().getPosition();
    EXPECT_EQ (areas.get (areas.findAt (c.bypass.getBounds().getCentre() + plotOrigin)).key, "bypass");
    EXPECT_EQ (areas.get (areas.findAt (c.freq.getBounds().getCentre() + plotOrigin)).key, "frequency");
    EXPECT_EQ (areas.get (areas.findAt (c.analyserIn.getBounds().getCentre())).key, "analyzerIn");

    e.getToolbarButtons().help.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (e.getOverlay(), nullptr);

    e.getToolbarButtons().settings.triggerClick();
    MessagePump::flush();
    EXPECT_NE (dynamic_cast<SettingsOverlay*> (e.getDialogOverlay()), nullptr) << "the settings button opens the page";
}
