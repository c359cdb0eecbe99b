#include "tests/editor/product/ProductEditorFixture.h"

#include "widgets/style/Palette.h"

#include <map>
#include <string>
#include <vector>

// Where the product editor's controls sit at scales 1.0 and 1.5 (its default
// size at each), who their parents are, and what they say.

namespace
{
using Rect = juce::Rectangle<int>;

struct Expected
{
    const char* name;
    Rect bounds;
};

struct ScaleCase
{
    float scale;
    int width, height, helpX;
    std::vector<Expected> rectangles;
};

// Worked out by hand from the layout rules; plot children in the plot's
// coordinates (the plot fills the display, which starts below the toolbar).
const std::vector<ScaleCase>& scaleCases()
{
    static const std::vector<ScaleCase> cases {
    { 1.0f, 734, 539, 656,
      {
          { "display", { 0, 29, 734, 510 } },
          { "fullScreenButton", { 631, 3, 24, 22 } },
          { "freqKnob", { 166, 393, 110, 110 } },
          { "slopeKnob", { 287, 393, 78, 78 } },
          { "minPhaseButton", { 292, 471, 32, 24 } },
          { "linPhaseButton", { 327, 471, 32, 24 } },
          { "mixKnob", { 376, 411, 90, 90 } },
          { "dynamicButton", { 481, 415, 71, 24 } },
          { "evenButton", { 481, 446, 34, 24 } },
          { "oddButton", { 518, 446, 34, 24 } },
          { "reflectButton", { 481, 471, 71, 24 } },
          { "bypassButton", { 644, 415, 71, 24 } },
          { "widthLabel", { 644, 450, 71, 20 } },
          { "widthSlider", { 644, 470, 71, 24 } },
          { "analyserInButton", { 551, 4, 32, 23 } },
          { "analyserOutButton", { 586, 4, 32, 23 } },
          { "energyLabel", { 568, 450, 56, 20 } },
          { "energySlider", { 568, 470, 56, 24 } },
          { "resizeCorner", { 704, 509, 30, 30 } },
          { "resizeRightEdge", { 724, 0, 10, 539 } },
          { "dcArea", { 0, 0, 10, 539 } },
          { "resizeBottomEdge", { 0, 529, 734, 10 } },
          { "resizeHandle", { 718, 494, 16, 16 } } } },
    { 1.5f, 1101, 808, 982,
      {
          { "display", { 0, 43, 1101, 765 } },
          { "fullScreenButton", { 944, 5, 36, 33 } },
          { "freqKnob", { 249, 589, 166, 166 } },
          { "slopeKnob", { 432, 589, 118, 118 } },
          { "minPhaseButton", { 440, 707, 48, 36 } },
          { "linPhaseButton", { 493, 707, 48, 36 } },
          { "mixKnob", { 567, 616, 136, 136 } },
          { "dynamicButton", { 726, 622, 107, 36 } },
          { "evenButton", { 726, 669, 51, 36 } },
          { "oddButton", { 782, 669, 51, 36 } },
          { "reflectButton", { 726, 707, 107, 36 } },
          { "bypassButton", { 966, 622, 107, 36 } },
          { "widthLabel", { 966, 675, 107, 30 } },
          { "widthSlider", { 966, 705, 107, 36 } },
          { "analyserInButton", { 824, 6, 48, 35 } },
          { "analyserOutButton", { 877, 6, 48, 35 } },
          { "energyLabel", { 858, 675, 84, 30 } },
          { "energySlider", { 858, 705, 84, 36 } },
          { "resizeCorner", { 1056, 763, 45, 45 } },
          { "resizeRightEdge", { 1086, 0, 15, 808 } },
          { "dcArea", { 0, 0, 15, 808 } },
          { "resizeBottomEdge", { 0, 793, 1101, 15 } },
          { "resizeHandle", { 1077, 741, 24, 24 } } } }
    };
    return cases;
}
} // namespace

TEST_F (ProductEditorTest, EveryControlsRectangleAtEachScale)
{
    for (const auto& c : scaleCases())
    {
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        controller().setSetting ("ui_scale", "scale", juce::String (c.scale, 2));
        auto& e = openEditor();
        auto controls = e.getControls();
        const auto zones = e.getMouseZones();

        ASSERT_EQ (e.getWidth(), c.width);
        ASSERT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.getToolbarButtons().help.getX(), c.helpX) << c.scale;

        const std::map<std::string, Rect> actual {
            { "display", e.getDisplay().getBounds() },
            { "fullScreenButton", controls.fullScreen.getBounds() },
            { "freqKnob", controls.freq.getBounds() },
            { "slopeKnob", controls.slope.getBounds() },
            { "minPhaseButton", controls.minPhase.getBounds() },
            { "linPhaseButton", controls.linPhase.getBounds() },
            { "mixKnob", controls.mix.getBounds() },
            { "dynamicButton", controls.dynamic.getBounds() },
            { "evenButton", controls.even.getBounds() },
            { "oddButton", controls.odd.getBounds() },
            { "reflectButton", controls.reflect.getBounds() },
            { "bypassButton", controls.bypass.getBounds() },
            { "widthLabel", controls.widthLabel.getBounds() },
            { "widthSlider", controls.width.getBounds() },
            { "analyserInButton", controls.analyserIn.getBounds() },
            { "analyserOutButton", controls.analyserOut.getBounds() },
            { "energyLabel", controls.energyLabel.getBounds() },
            { "energySlider", controls.energy.getBounds() },
            { "resizeCorner", zones.corner },
            { "resizeRightEdge", zones.rightEdge },
            { "dcArea", zones.dc },
            { "resizeBottomEdge", zones.bottomEdge },
            { "resizeHandle", controls.resizeHandle.getBounds() },
        };

        for (const auto& expected : c.rectangles)
            EXPECT_EQ (actual.at (expected.name), expected.bounds)
                << expected.name << " at " << c.scale << ": " << actual.at (expected.name).toString();

        EXPECT_EQ (e.getDisplay().getPlot().getBounds(), Rect (0, 0, c.width, c.height - e.getToolbarHeight()));
        closeEditor();
    }
}

TEST_F (ProductEditorTest, ControlsSitOnThePlotOrInTheToolbarRow)
{
    auto& e = openEditor();
    auto c = e.getControls();
    auto* plot = &e.getDisplay().getPlot();

    for (auto* onPlot : std::initializer_list<juce::Component*> { &c.freq, &c.mix, &c.slope, &c.dynamic, &c.bypass,
                                                                  &c.width, &c.widthLabel, &c.minPhase, &c.linPhase,
                                                                  &c.reflect, &c.even, &c.odd, &c.energyLabel,
                                                                  &c.energy, &c.resizeHandle })
        EXPECT_EQ (onPlot->getParentComponent(), plot) << onPlot->getName() << " " << onPlot->getTitle();

    for (auto* inToolbar : std::initializer_list<juce::Component*> { &c.analyserIn, &c.analyserOut, &c.fullScreen })
        EXPECT_EQ (inToolbar->getParentComponent(), &e);

    bool handleTakesClicks = true, handleChildrenTakeClicks = true;
    c.resizeHandle.getInterceptsMouseClicks (handleTakesClicks, handleChildrenTakeClicks);
    EXPECT_FALSE (handleTakesClicks);
    EXPECT_FALSE (handleChildrenTakeClicks);
    EXPECT_EQ (e.getDisplay().getPlot().getHandleList(), &e.getBandHandles());
    EXPECT_EQ (e.getBandHandles().size(), 0) << "the product adds no handle";
}

TEST_F (ProductEditorTest, ControlTextsBindingsAndColours)
{
    auto& e = openEditor();
    auto c = e.getControls();

    struct Toggle
    {
        juce::TextButton& button;
        juce::String text;
        juce::Colour on;
    };

    for (const auto& t : { Toggle { c.bypass, "Bypass", paletteBlue }, Toggle { c.dynamic, "Dyn Bump", paletteMint },
                           Toggle { c.reflect, "Reflect", paletteMint },
                           Toggle { c.even, juce::CharPointer_UTF8 ("x\xc2\xb2"), paletteMint },
                           Toggle { c.odd, juce::CharPointer_UTF8 ("x\xc2\xb3"), paletteMint },
                           Toggle { c.linPhase, "Lin", paletteMint }, Toggle { c.minPhase, "Min", paletteMint },
                           Toggle { c.analyserIn, "In", paletteBlue }, Toggle { c.analyserOut, "Out", paletteBlue } })
    {
        EXPECT_EQ (t.button.getButtonText(), t.text);
        EXPECT_TRUE (t.button.getClickingTogglesState()) << t.text;
        EXPECT_FALSE (t.button.getWantsKeyboardFocus()) << t.text;
        EXPECT_EQ (t.button.findColour (juce::TextButton::buttonOnColourId), t.on) << t.text;
        EXPECT_EQ (t.button.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff414346)) << t.text;
        EXPECT_EQ (t.button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xe6999999)) << t.text;
        EXPECT_EQ (t.button.findColour (juce::TextButton::textColourOnId), paletteWhite) << t.text;
    }

    struct Knob
    {
        BetterSlider& slider;
        const char* name;
        int index;
    };

    for (const auto& k : { Knob { c.freq, "Freq", P::freq }, Knob { c.mix, "Mix", P::mix },
                           Knob { c.slope, "Slope", P::slope }, Knob { c.width, "Gain", P::width },
                           Knob { c.energy, "Energy", P::filterEnergyFactorNew } })
    {
        EXPECT_EQ (k.slider.getName(), k.name);
        EXPECT_EQ (k.slider.index, k.index) << k.name;
        EXPECT_EQ (k.slider.parameter, &param (k.index)) << k.name;
        const auto sliders = e.getBindings().getSliders();
        EXPECT_NE (std::find (sliders.begin(), sliders.end(), &k.slider), sliders.end()) << k.name;
        EXPECT_EQ (e.getBindings().indexOf (k.slider), k.index) << k.name;
    }

    EXPECT_EQ (c.mix.findColour (juce::Slider::rotarySliderOutlineColourId), juce::Colour (0xbf99ffc1));
    EXPECT_EQ (c.mix.meterColour, juce::Colour (0x7f99ffc1));
    EXPECT_FLOAT_EQ (c.mix.meterThickness, 0.55f);
    EXPECT_EQ (c.width.getSliderStyle(), juce::Slider::LinearBarVertical);
    EXPECT_EQ (c.width.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0x99404040));
    EXPECT_FLOAT_EQ (c.freq.ruler.markerValue, controller().getParameters().getFactoryDefaultNormalised (P::freq));

    EXPECT_EQ (c.widthLabel.getText(), "Stereo Diff");
    EXPECT_EQ (c.energyLabel.getText(), "Energy");
    EXPECT_EQ (c.widthLabel.findColour (juce::Label::textColourId), juce::Colour (0xccffffff));
    EXPECT_EQ (c.fullScreen.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf108));
    EXPECT_EQ (e.getFrameRate(), 100);
    EXPECT_EQ (e.getTimerWaitMs(), 10);
}

TEST_F (ProductEditorTest, DisplayRangesAndTheDerivedToggleColours)
{
    auto& e = openEditor();
    auto& d = e.getDisplay();
    EXPECT_EQ (d.getYMin(), -160.0f);
    EXPECT_EQ (d.getYMax(), 10.0f);
    EXPECT_EQ (d.getXMin(), 6.0f);
    EXPECT_EQ (d.getXMax(), 2000.0f);
    EXPECT_EQ (e.getBandHandles().getLowestFrequency(), 6.0f);
    EXPECT_EQ (e.getBandHandles().getLevelBoundA(), -160.0f);

    // The literals are JUCE's own derivation to within its rounding.
    const auto body = juce::Colour (0xff80848a).withMultipliedBrightness (0.51f);
    const auto offText = paletteMint.withMultipliedSaturation (0.0f).withMultipliedBrightness (0.6f).withMultipliedAlpha (0.9f);
    for (auto pair : { std::pair { body, juce::Colour (KvlHalyardAudioProcessorEditor::toggleBodyColour) },
                       std::pair { offText, juce::Colour (KvlHalyardAudioProcessorEditor::toggleOffTextColour) } })
    {
        EXPECT_NEAR (pair.first.getRed(), pair.second.getRed(), 1);
        EXPECT_NEAR (pair.first.getGreen(), pair.second.getGreen(), 1);
        EXPECT_NEAR (pair.first.getBlue(), pair.second.getBlue(), 1);
        EXPECT_NEAR (pair.first.getAlpha(), pair.second.getAlpha(), 1);
    }
}
