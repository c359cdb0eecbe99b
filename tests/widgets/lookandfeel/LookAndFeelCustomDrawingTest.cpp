/*
 * Draws single parts of LookAndFeelCustom through its own draw methods into images filled with
 * backdrop and checks the pixels, mostly at every UI scale. paintedArea and lightestChannel reduce
 * a region to one number: the coverage of a fill colour, or the brightest near-grey level. Where a
 * test attaches the look to a temporary JUCE component, it detaches it again after rendering. The
 * tests cover disabled dimming, toggle box shapes and marks, pressed-button offsets, label
 * backgrounds, popup items and separators, bar sliders that paint nothing, and tab text sized by
 * tab depth.
 */
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/base/Scalable.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace looks;

using namespace WidgetTest;

namespace
{
// How much of `fill` each pixel carries over the backdrop, summed: the
// painted area in pixels, independent of anti-aliasing.
double paintedArea (const juce::Image& image, juce::Rectangle<int> area, juce::Colour fill)
{
    // full is the colour of a pixel fully covered by fill, and span is its blue distance from the
    // backdrop. Bare backdrop adds 0, full cover adds 1, and anti-aliased edges add a fraction.
    // Only blue is read, so fill must change the backdrop's blue channel or span is zero.
    const auto full = over (backdrop, fill);
    const double span = (double) full.getBlue() - (double) backdrop.getBlue();
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += ((double) image.getPixelAt (x, y).getBlue() - (double) backdrop.getBlue()) / span;

    return sum;
}

int lightestChannel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Each pixel scores its lowest channel, so only near-grey or white pixels score high. The
    // region's best score is returned, or 0 for an empty area.
    int lightest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            lightest = std::max (lightest, (int) std::min ({ c.getRed(), c.getGreen(), c.getBlue() }));
        }

    return lightest;
}

struct Fixture
{
    // The scale is set right after construction, before any draw call reads it.
    explicit Fixture (float s) { lookAndFeel.scale = s; }
    LookAndFeelCustom lookAndFeel;
};
} // namespace

TEST (LookAndFeelCustomDrawing, DisabledComboBoxIsDimmedWhole)
{
    for (float s : uiScales)
    {
        Fixture f (s);
        juce::ComboBox box;
        box.setLookAndFeel (&f.lookAndFeel);
        // Fixed, unscaled size. drawComboBox is given zero button geometry, so only the body and
        // arrow are examined.
        const int w = 120, h = 30;

        auto draw = [&] (bool enabled)
        {
            box.setEnabled (enabled);
            auto image = makeImage (w, h);
            juce::Graphics g (image);
            f.lookAndFeel.drawComboBox (g, w, h, false, 0, 0, 0, 0, box);
            return image;
        };

        const auto enabled = draw (true);
        const auto disabled = draw (false);

        const juce::Point<int> flat { 20, h / 2 };
        // ay centres a 4 * s tall arrow vertically, and the probe sits 9 * s in from the right
        // edge and 1.5 * s below ay. At scale 1: ay 13, so arrow is (110, 14).
        const float ay = ((float) h - 4.0f * s) * 0.5f;
        const juce::Point<int> arrow { (int) ((float) w - 9.0f * s) - 1, (int) (ay + 1.5f * s) };

        EXPECT_LE (channelDistance (enabled.getPixelAt (flat.x, flat.y), over (backdrop, juce::Colour (0x45000000))), 2) << s;
        // The arrow pixel is expected as the arrow colour over the body colour over the backdrop.
        EXPECT_LE (channelDistance (enabled.getPixelAt (arrow.x, arrow.y),
                                    over (over (backdrop, juce::Colour (0x45000000)), juce::Colour (0x80ffffff))), 3) << s;

        // Every pixel, background and arrow alike, lies 30 % of the way from
        // the backdrop to its enabled colour.
        for (auto p : { flat, arrow, juce::Point<int> { w - 3, h / 2 } })
            EXPECT_LE (channelDistance (disabled.getPixelAt (p.x, p.y),
                                        backdrop.interpolatedWith (enabled.getPixelAt (p.x, p.y), 0.3f)), 2)
                << s << " at " << p.x << "," << p.y;

        // Detaching only here keeps the look attached for both the enabled and the disabled
        // render.
        box.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelCustomDrawing, ToggleBoxIsRoundInARadioGroupAndSquareOutside)
{
    for (float s : uiScales)
    {
        Fixture f (s);
        const int h = roundScaled (24, s);
        const int top = (h - scaledPixels (18, s)) / 2;
        // Truncated box side. boxArea adds 2 pixels so anti-aliased edges fall inside the measured
        // region.
        const int box = (int) (18.0f * s);
        // A white box colour gives the area measure plenty of contrast.
        const auto fill = juce::Colours::white.withAlpha ((juce::uint8) 0x66);

        auto draw = [&] (int radioGroup, bool on)
        {
            juce::ToggleButton button ("Dynamic");
            button.setLookAndFeel (&f.lookAndFeel);
            button.setSize (roundScaled (120, s), h);
            button.setRadioGroupId (radioGroup);
            button.setColour (juce::TextButton::buttonColourId, juce::Colours::white);
            button.setToggleState (on, juce::dontSendNotification);
            auto image = makeImage (button.getWidth(), h);
            juce::Graphics g (image);
            f.lookAndFeel.drawToggleButton (g, button, false, false);
            button.setLookAndFeel (nullptr);
            return image;
        };

        const juce::Rectangle<int> boxArea (0, top, box + 2, box + 2);
        const double side = 16.0 * s;
        // A 16 * s square with corner radius 4 * s loses (4 - pi) r squared across its four
        // corners, and the circle is the inscribed disc. At scale 1: square about 242.3, circle
        // about 201.1, each with a 4 % tolerance.
        const double square = side * side - (4.0 - juce::MathConstants<double>::pi) * std::pow (4.0 * s, 2.0);
        const double circle = juce::MathConstants<double>::pi * std::pow (side / 2.0, 2.0);

        EXPECT_NEAR (paintedArea (draw (0, false), boxArea, fill), square, 0.04 * square) << s;
        EXPECT_NEAR (paintedArea (draw (1, false), boxArea, fill), circle, 0.04 * circle) << s;

        // With the toggle on, the light ink inside boxArea is the mark: a check in the square box
        // and a dot in the radio box. Both must centre on the box's midpoint, 9 * s in.
        const auto check = inkBounds (draw (0, true), isLight, boxArea);
        const auto dot = inkBounds (draw (1, true), isLight, boxArea);
        ASSERT_TRUE (check.has_value() && dot.has_value()) << s;
        const auto centre = juce::Point<float> (9.0f * s, (float) top + 9.0f * s);

        for (const auto& mark : { *check, *dot })
        {
            EXPECT_NEAR (mark.toFloat().getCentreX(), centre.x, 2.0f) << s;
            EXPECT_NEAR (mark.toFloat().getCentreY(), centre.y, 2.0f) << s;
        }

        // The dot's ink box must be near square, and the check must be more than 2 pixels wider
        // than the dot.
        EXPECT_LE (std::abs (dot->getWidth() - dot->getHeight()), 2) << "a filled circle, at " << s;
        EXPECT_GT (check->getWidth(), dot->getWidth() + 2) << "the check mark is the larger glyph, at " << s;
    }
}

TEST (LookAndFeelCustomDrawing, ToggleTextStartsAfterTheBoxAndDimsWhenDisabled)
{
    for (float s : uiScales)
    {
        Fixture f (s);
        const int h = roundScaled (24, s);

        auto draw = [&] (bool enabled)
        {
            juce::ToggleButton button ("Reflect");
            button.setLookAndFeel (&f.lookAndFeel);
            button.setSize (roundScaled (120, s), h);
            button.setEnabled (enabled);
            auto image = makeImage (button.getWidth(), h);
            juce::Graphics g (image);
            f.lookAndFeel.drawToggleButton (g, button, false, false);
            button.setLookAndFeel (nullptr);
            return image;
        };

        const auto enabled = draw (true);
        const auto text = inkBounds (enabled, isLight);
        ASSERT_TRUE (text.has_value()) << s;
        // Text must start within 3 pixels after (int) (24.5 * s), which is 24 to 27 at scale 1.
        EXPECT_GE (text->getX(), (int) (24.5 * s)) << s;
        EXPECT_LE (text->getX(), (int) (24.5 * s) + 3) << s;

        const auto textArea = juce::Rectangle<int> ((int) (24.5 * s), 0, enabled.getWidth() - (int) (24.5 * s), h);
        EXPECT_GT (lightestChannel (enabled, textArea), 230) << s;
        const int dimmed = lightestChannel (draw (false), textArea);
        // The expected disabled level is 30 % of the way from the backdrop's red to white, with a
        // tolerance of 12 steps.
        const int expected = (int) (backdrop.getRed() + 0.3 * (255 - backdrop.getRed()));
        EXPECT_NEAR (dimmed, expected, 12) << s;
    }
}

TEST (LookAndFeelCustomDrawing, PressedButtonDrawsBodyAndTextLower)
{
    for (float s : uiScales)
    {
        Fixture f (s);
        juce::TextButton button ("Even");
        button.setLookAndFeel (&f.lookAndFeel);
        button.setSize (roundScaled (100, s), roundScaled (30, s));
        button.setToggleState (true, juce::dontSendNotification);
        const int w = button.getWidth(), h = button.getHeight();

        auto draw = [&] (bool down)
        {
            auto image = makeImage (w, h);
            juce::Graphics g (image);
            f.lookAndFeel.drawButtonBackground (g, button, {}, false, down);
            f.lookAndFeel.drawButtonText (g, button, false, down);
            return image;
        };

        const auto up = draw (false);
        const auto down = draw (true);

        // The body moves down by s: its top row is bare when pressed, and it
        // reaches below the released button's bottom edge e + m.
        const int m = std::max ((int) (h - 2.0 * s), 0);
        // Probes the centre column, where painted means more than 6 steps from the backdrop.
        const int x = w / 2;
        auto painted = [&] (const juce::Image& image, int y) { return channelDistance (image.getPixelAt (x, y), backdrop) > 6; };

        EXPECT_TRUE (painted (up, 0)) << s;
        EXPECT_TRUE (painted (up, m - 1)) << s;
        EXPECT_FALSE (painted (down, 0)) << s;
        EXPECT_TRUE (painted (down, m)) << s;

        // The released body covers rows 0 to m - 1, and pressed it covers up to s + m. At scale 1
        // with h 30: m is 28, so rows 28 and 29 must be bare when released and row 29 when
        // pressed.
        for (int y = m; y < h; ++y)
            EXPECT_LE (channelDistance (up.getPixelAt (x, y), backdrop), 1) << s << " row " << y;

        for (int y = (int) std::ceil (s + (float) m); y < h; ++y)
            EXPECT_LE (channelDistance (down.getPixelAt (x, y), backdrop), 1) << s << " row " << y;

        button.setLookAndFeel (nullptr);

        // The expected text shift is (int) (2.5 * s) - (int) (1.5 * s): 1 at scale 1 and 1.5, and
        // 2 at 1.25.
        const auto upText = inkBounds (up, isLight);
        const auto downText = inkBounds (down, isLight);
        ASSERT_TRUE (upText.has_value() && downText.has_value()) << s;
        // The text moves by whole pixels, so its ink moves exactly as far.
        EXPECT_EQ (downText->getY() - upText->getY(), (int) (2.5 * s) - (int) (1.5 * s)) << s;
    }
}

TEST (LookAndFeelCustomDrawing, EditableLabelGetsABackgroundAndDisabledTextDims)
{
    for (float s : uiScales)
    {
        Fixture f (s);

        auto draw = [&] (bool editable, bool enabled)
        {
            juce::Label label ({}, "1.50 kHz");
            label.setSize (roundScaled (90, s), roundScaled (24, s));
            label.setEditable (editable);
            label.setEnabled (enabled);
            label.setLookAndFeel (&f.lookAndFeel);
            auto image = makeImage (label.getWidth(), label.getHeight());
            juce::Graphics g (image);
            f.lookAndFeel.drawLabel (g, label);
            label.setLookAndFeel (nullptr);
            return image;
        };

        const auto plain = draw (false, true);
        const auto editable = draw (true, true);
        const int midY = plain.getHeight() / 2;

        // A plain label leaves the backdrop at its left edge. An editable one gets the dark fill
        // of the Label background row in the colour table.
        EXPECT_LE (channelDistance (plain.getPixelAt (2, midY), backdrop), 1) << s;
        EXPECT_LE (channelDistance (editable.getPixelAt (2, midY), juce::Colour (0xff141414)), 2) << s;

        EXPECT_GT (lightestChannel (plain, plain.getBounds()), 230) << s;
        // Disabled text must stay below 120 while enabled text exceeds 230.
        EXPECT_LT (lightestChannel (draw (false, false), plain.getBounds()), 120) << s;
    }
}

TEST (LookAndFeelCustomDrawing, PopupMenuItemsKeepTheirTextColourAndSeparatorsAreOneLine)
{
    LookAndFeelCustom lookAndFeel;
    // A highlighted item must not switch to this colour.
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::red);
    const juce::Rectangle<int> area (0, 0, 200, 24);

    auto draw = [&] (bool active, bool highlighted)
    {
        auto image = makeImage (200, 24);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, area, false, active, highlighted, false, false, "Default", {}, nullptr, nullptr);
        return image;
    };

    const auto highlighted = draw (true, true);
    // The highlighted item fills out to x 198 with the table's highlighted background. No
    // red-dominant pixel may appear, and the text stays near white.
    EXPECT_LE (channelDistance (highlighted.getPixelAt (198, 12), juce::Colour (0xff404245)), 1);
    EXPECT_FALSE (inkBounds (highlighted, [] (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 100; }).has_value());
    EXPECT_GT (lightestChannel (highlighted, area), 220);

    const auto inactive = draw (false, true);
    // An inactive item gets no bar even when highlighted, and its text is dimmed below 160.
    EXPECT_LE (channelDistance (inactive.getPixelAt (198, 12), backdrop), 1) << "no highlight on an inactive item";
    EXPECT_LT (lightestChannel (inactive, area), 160);

    auto separator = makeImage (200, 10);
    {
        juce::Graphics g (separator);
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    }
    // The separator is one line at row 4, in the popup text colour at alpha 0x4c over the
    // backdrop. Rows 3 and 5 and the inset at x 3 stay bare.
    const auto line = over (backdrop, juce::Colour (0xfff0f0f0).withAlpha ((juce::uint8) 0x4c));
    EXPECT_LE (channelDistance (separator.getPixelAt (100, 4), line), 1);
    EXPECT_LE (channelDistance (separator.getPixelAt (100, 3), backdrop), 1);
    EXPECT_LE (channelDistance (separator.getPixelAt (100, 5), backdrop), 1);
    EXPECT_LE (channelDistance (separator.getPixelAt (3, 4), backdrop), 1);
}

TEST (LookAndFeelCustomDrawing, BarSlidersDrawNothingThroughTheLinearSliderHook)
{
    LookAndFeelCustom lookAndFeel;

    // Both bar styles are drawn with a red background colour set, yet the image must equal its
    // copy exactly.
    for (auto style : { juce::Slider::LinearBar, juce::Slider::LinearBarVertical })
    {
        juce::Slider slider (style, juce::Slider::TextBoxBelow);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::red);
        auto image = makeImage (40, 100);
        const auto before = image.createCopy();
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 0, 40, 100, 50.0f, 0.0f, 100.0f, style, slider);
        EXPECT_EQ (countDifferences (image, before, 0), 0) << style;
    }
}

TEST (LookAndFeelCustomDrawing, TabTextUsesAPlainFontOfTheTabsDepth)
{
    LookAndFeelCustom lookAndFeel;
    // The tab font is made from a name, so our look-and-feel must answer for it.
    const ScopedDefaultLookAndFeel asDefault (lookAndFeel);
    lookAndFeel.setColour (juce::TabbedButtonBar::tabTextColourId, juce::Colours::white);

    // depth is the bar's height, and so the tab's height. over sets the mouse-over flag passed to
    // drawTabButtonText.
    auto draw = [&] (int depth, bool over)
    {
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
        bar.setLookAndFeel (&lookAndFeel);
        bar.addTab ("Analyser", juce::Colours::black, 0);
        bar.setBounds (0, 0, 300, depth);
        auto* tab = bar.getTabButton (0);
        auto image = makeImage (tab->getWidth(), tab->getHeight());
        {
            juce::Graphics g (image);
            lookAndFeel.drawTabButtonText (*tab, g, over, false);
        }
        bar.setLookAndFeel (nullptr);
        return image;
    };

    const auto small = inkBounds (draw (20, true), isLight);
    const auto large = inkBounds (draw (40, true), isLight);
    ASSERT_TRUE (small.has_value() && large.has_value());
    // Doubling the depth from 20 to 40 must roughly double the glyph height, within 0.35 of the
    // ratio.
    EXPECT_NEAR ((double) large->getHeight() / small->getHeight(), 2.0, 0.35);

    // Takes the maximum red channel over the whole image, which follows the text's alpha because
    // the tab text colour was set to white.
    auto lightest = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                best = std::max (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    };
    EXPECT_GT (lightest (draw (30, true)), lightest (draw (30, false)) + 20) << "80 % alpha when the mouse is away";
}
