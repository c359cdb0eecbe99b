/*
 * Checks how LookAndFeelCustom sizes and places slider, combo box and popup-menu parts from its
 * public scale field, against two tables of expected values. Most checks build a fresh
 * look-and-feel for each row. One test reuses a single object to show that a changed scale is read
 * on every call. Each test that attaches the look-and-feel to a component sets it back to nullptr
 * before the loop iteration ends.
 */
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <memory>

using namespace looks;

namespace
{
using juce::Slider;
using R = juce::Rectangle<int>;

// Expected sizes at one UI scale; several are a base value times the scale, e.g. thumb radius 8,
// 10, 12 and the text box 64 by 20 becoming 80 by 25 at 1.25.
struct ScaleCase
{
    float scale;
    int thumbRadius;
    int textBoxWidth, textBoxHeight;
    // Separator width is 50 s rounded (62.5 gives 63); the second field is the separator height
    // when the standard height passed in is 0, 10 s rounded (12.5 gives 13).
    int separatorWidth, separatorHeightWithoutStandard;
    int itemHeight;
    R comboText; // for a 150 x 30 box
};

const ScaleCase scaleCases[] = {
    { 1.0f, 8, 64, 20, 50, 10, 26, { 3, 0, 134, 28 } },
    { 1.25f, 10, 80, 25, 63, 13, 32, { 4, 0, 130, 27 } },
    { 1.5f, 12, 96, 30, 75, 15, 38, { 5, 0, 126, 27 } },
};

// One slider layout: style, text box position, slider size, requested text box size and scale,
// then the bounds getSliderLayout must return.
struct LayoutCase
{
    const char* name;
    Slider::SliderStyle style;
    Slider::TextEntryBoxPosition position;
    int width, height, textBoxWidth, textBoxHeight;
    float scale;
    R textBox, slider;
};

// yb = floor(0.59 * (H - th')) is worked out in double: 0.59f * 100 is 58.
const LayoutCase layoutCases[] = {
    { "knob, box below, capped width", Slider::RotaryVerticalDrag, Slider::TextBoxBelow, 100, 120, 80, 20, 1.0f, { 18, 59, 64, 20 }, { 0, 0, 100, 120 } },
    { "knob, box below, wider cap at 1.5", Slider::RotaryVerticalDrag, Slider::TextBoxBelow, 100, 120, 80, 20, 1.5f, { 10, 59, 80, 20 }, { 0, 0, 100, 120 } },
    { "horizontal, box left", Slider::LinearHorizontal, Slider::TextBoxLeft, 200, 30, 50, 20, 1.0f, { 0, 5, 50, 20 }, { 58, 0, 134, 30 } },
    { "horizontal, box right, squeezed", Slider::LinearHorizontal, Slider::TextBoxRight, 100, 20, 90, 30, 1.0f, { 36, 0, 64, 20 }, { 8, 0, 20, 20 } },
    { "vertical, box above at 1.25", Slider::LinearVertical, Slider::TextBoxAbove, 40, 200, 40, 20, 1.25f, { 0, 0, 40, 20 }, { 0, 30, 40, 160 } },
    { "vertical bar covers the slider", Slider::LinearBarVertical, Slider::TextBoxBelow, 30, 100, 30, 20, 1.0f, { 0, 0, 30, 100 }, { 1, 1, 28, 98 } },
    { "horizontal bar", Slider::LinearBar, Slider::TextBoxAbove, 60, 20, 60, 20, 1.5f, { 0, 0, 60, 20 }, { 1, 1, 58, 18 } },
    { "knob without a text box", Slider::RotaryVerticalDrag, Slider::NoTextBox, 90, 90, 60, 20, 1.0f, {}, { 0, 0, 90, 90 } },
    { "short knob keeps 15 pixels", Slider::RotaryVerticalDrag, Slider::TextBoxBelow, 80, 30, 60, 20, 1.0f, { 10, 8, 60, 15 }, { 0, 0, 80, 30 } },
};
} // namespace

TEST (LookAndFeelCustomLayout, SizesFollowTheUiScale)
{
    for (const auto& c : scaleCases)
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = c.scale;
        Slider slider;
        slider.setLookAndFeel (&lookAndFeel);

        // The thumb radius is read straight from the scale; the slider's own size plays no part
        // here.
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.thumbRadius) << c.scale;

        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        EXPECT_EQ (box->getWidth(), c.textBoxWidth) << c.scale;
        EXPECT_EQ (box->getHeight(), c.textBoxHeight) << c.scale;

        int w = 0, h = 0;
        // Separator width follows the scale alone, while its height is half the standard height,
        // so 24 gives 12 at every scale.
        lookAndFeel.getIdealPopupMenuItemSize ({}, true, 24, w, h);
        EXPECT_EQ (w, c.separatorWidth) << c.scale;
        EXPECT_EQ (h, 12) << "a separator is half the standard item height";
        // With a standard height of 0 the separator falls back to its scaled height instead.
        lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (h, c.separatorHeightWithoutStandard) << c.scale;

        lookAndFeel.getIdealPopupMenuItemSize ("", false, 24, w, h);
        EXPECT_EQ (h, c.itemHeight) << "ordinary items ignore the standard height, at " << c.scale;
        // An empty label gives an item twice as wide as tall; text widens it, so "Load preset"
        // must add more than 40 pixels.
        EXPECT_EQ (w, 2 * h) << c.scale;
        int longW = 0;
        lookAndFeel.getIdealPopupMenuItemSize ("Load preset", false, 24, longW, h);
        EXPECT_GT (longW, w + 40) << c.scale;

        juce::ComboBox box2;
        box2.setLookAndFeel (&lookAndFeel);
        // A right justification set on the box must carry over to the label that
        // positionComboBoxText lays out.
        box2.setJustificationType (juce::Justification::centredRight);
        box2.setSize (150, 30);
        juce::Label label;
        lookAndFeel.positionComboBoxText (box2, label);
        EXPECT_EQ (label.getBounds(), c.comboText) << c.scale;
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 16.0f * c.scale);
        box2.setLookAndFeel (nullptr);

        slider.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustomLayout, ANewScaleTakesEffectWithoutANewLookAndFeel)
{
    LookAndFeelCustom lookAndFeel;
    Slider slider;

    // One object serves every scale in turn, so a size fixed at construction would fail the second
    // and third rows.
    for (const auto& c : scaleCases)
    {
        lookAndFeel.scale = c.scale;
        EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), c.thumbRadius);
        EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 16.0f * c.scale);
    }
}

TEST (LookAndFeelCustomLayout, SliderLayoutPlacesAndCapsTheTextBox)
{
    for (const auto& c : layoutCases)
    {
        LookAndFeelCustom lookAndFeel;
        lookAndFeel.scale = c.scale;
        Slider slider (c.style, c.position);
        slider.setLookAndFeel (&lookAndFeel);
        // Set again with the requested width and height, which the slider stores and
        // getSliderLayout then reads back.
        slider.setTextBoxStyle (c.position, false, c.textBoxWidth, c.textBoxHeight);
        slider.setSize (c.width, c.height);

        // First row: the 80-wide box is capped at 64 s = 64 and centred, x = (100 - 64) / 2 = 18;
        // at 1.5 the cap of 96 exceeds 80, so the box keeps 80 and x = 10. Squeezed row: 90 by 30
        // shrinks to 64 by 20 at the right edge (x = 36), and the slider runs from 8 to 28,
        // leaving 8-pixel gaps; at 1.25 the gap is 10.
        const auto layout = lookAndFeel.getSliderLayout (slider);
        // The short knob's box is cut to 15 high, so y = floor(0.59 * (30 - 15)) = 8 and x = (80 -
        // 60) / 2 = 10.
        EXPECT_EQ (layout.textBoxBounds, c.textBox) << c.name;
        EXPECT_EQ (layout.sliderBounds, c.slider) << c.name;

        slider.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustomLayout, SliderTextBoxTakesItsColoursFromTheSlider)
{
    // Expected label and editor backgrounds per style; both come from the slider's box colour
    // 0xff336699 set below.
    struct Case { Slider::SliderStyle style; juce::uint32 background, editorBackground; };
    const Case cases[] = {
        { Slider::LinearBar, 0x00000000, 0xb2336699 },         // transparent, editor at alpha 0.7
        { Slider::LinearBarVertical, 0xff336699, 0xff336699 }, // only LinearBar is see-through
        { Slider::RotaryVerticalDrag, 0xff336699, 0xff336699 },
    };

    for (const auto& c : cases)
    {
        LookAndFeelCustom lookAndFeel;
        Slider slider (c.style, Slider::TextBoxBelow);
        slider.setColour (Slider::textBoxBackgroundColourId, juce::Colour (0xff336699));
        slider.setColour (juce::Label::textColourId, juce::Colour (0xff00ff00));

        // The slider is never attached here; the look-and-feel reads its colours from the slider
        // passed in.
        std::unique_ptr<juce::Label> box (lookAndFeel.createSliderTextBox (slider));
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId).getARGB(), c.background) << c.style;
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId).getARGB(), c.editorBackground) << c.style;
        EXPECT_EQ (box->findColour (juce::Label::textColourId).getARGB(), 0xff00ff00u);
        EXPECT_EQ (box->findColour (juce::Label::textWhenEditingColourId).getARGB(), 0xff00ff00u);
        // The editing background and the editor's text colour are fixed values that do not follow
        // the slider's colours.
        EXPECT_EQ (box->findColour (juce::Label::backgroundWhenEditingColourId).getARGB(), 0xff141414u);
        EXPECT_EQ (box->findColour (juce::TextEditor::textColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    }
}

TEST (LookAndFeelCustomLayout, NoDropShadowAndRegularTypefaceForEveryFont)
{
    LookAndFeelCustom lookAndFeel;
    juce::Component component;
    // No shadow object is made for a component.
    EXPECT_EQ (lookAndFeel.createDropShadowerForComponent (component), nullptr);

    const auto regular = lookAndFeel.getTypefaceForFont (juce::Font ("Serif", 12.0f, juce::Font::bold));
    ASSERT_NE (regular, nullptr);
    // A bold serif font and an unnamed italic one resolve to the same typeface object, so name,
    // weight and style are all ignored.
    EXPECT_EQ (regular.get(), lookAndFeel.getTypefaceForFont (juce::Font (20.0f, juce::Font::italic)).get());
    EXPECT_EQ (regular->getName(), "Open Sans");
}
