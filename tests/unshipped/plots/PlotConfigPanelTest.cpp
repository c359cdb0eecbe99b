#include "unshipped/plots/PlotConfigPanel.h"
#include "tests/common/MessagePump.h"
#include "tests/plots/support/Ink.h"
#include "widgets/style/FontCache.h"
#include "unshipped/style/TraceSwatch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace looks;

namespace
{
using Bounds = juce::Rectangle<int>;

std::vector<Bounds> rowControlBounds (PlotConfigPanelRow& row)
{
    std::vector<Bounds> bounds;

    for (juce::Component* c : std::initializer_list<juce::Component*> { &row.enableToggle, &row.nameButton, &row.gainSlider,
                                                                         &row.sourceSelector, &row.kindSelector, &row.holdSelector,
                                                                         &row.smoothingSelector, &row.colourSelector, &row.styleSelector })
        bounds.push_back (c->getBounds());

    return bounds;
}

std::vector<int> rowTops (PlotConfigPanel& panel)
{
    std::vector<int> tops;

    for (int i = 0; i < PlotConfigPanel::numRows; ++i)
        tops.push_back (panel.getRow (i).getY());

    return tops;
}

void setTracesOn (PlotConfigPanel& panel, std::initializer_list<bool> on)
{
    int i = 0;

    for (bool b : on)
        panel.getRow (i++).setTraceOn (b);
}

bool near (juce::Colour a, juce::Colour b, int tolerance) { return Ink::distance (a, b) <= tolerance; }
} // namespace

TEST (PlotConfigPanelRow, ControlsLineUpAtEachScaleWithAndWithoutGain)
{
    struct Case
    {
        float scale;
        bool withGain;
        // x and width of: toggle, name, gain, source, kind, hold, smoothing, colour, style
        std::vector<std::pair<int, int>> columns;
    };

    const Case cases[] = {
        { 1.0f, true, { { 8, 25 }, { 30, 124 }, { 158, 38 }, { 200, 62 }, { 272, 54 }, { 330, 68 }, { 408, 68 }, { 486, 32 }, { 522, 32 } } },
        { 1.0f, false, { { 8, 25 }, { 30, 166 }, { 200, 0 }, { 204, 62 }, { 276, 54 }, { 334, 68 }, { 412, 68 }, { 490, 32 }, { 526, 32 } } },
        { 1.5f, true, { { 12, 38 }, { 45, 186 }, { 237, 57 }, { 300, 93 }, { 408, 81 }, { 495, 102 }, { 612, 102 }, { 729, 48 }, { 783, 48 } } },
        { 1.5f, false, { { 12, 38 }, { 45, 249 }, { 300, 0 }, { 306, 93 }, { 414, 81 }, { 501, 102 }, { 618, 102 }, { 735, 48 }, { 789, 48 } } },
    };

    for (const auto& c : cases)
    {
        PlotConfigPanelRow row (c.withGain);
        row.setScale (c.scale, true);
        const int h = roundScaled (26, c.scale);
        row.setBounds (0, 0, roundScaled (564, c.scale), h);

        const auto bounds = rowControlBounds (row);
        ASSERT_EQ (bounds.size(), c.columns.size());

        for (size_t i = 0; i < bounds.size(); ++i)
        {
            EXPECT_EQ (bounds[i], Bounds (c.columns[i].first, 0, c.columns[i].second, h))
                << "scale " << c.scale << (c.withGain ? " with" : " without") << " gain, control " << i;
        }
    }
}

TEST (PlotConfigPanelRow, ScaleReachesTheLooksAndTheControlsFonts)
{
    PlotConfigPanelRow row;
    row.setBounds (0, 0, 564, 26);

    for (float scale : { 1.5f, 1.0f })
    {
        row.setScale (scale, true);
        row.setBounds (0, 0, roundScaled (564, scale), roundScaled (26, scale));
        EXPECT_EQ (row.getScale(), scale);

        for (const ScalableLookAndFeel* look : { static_cast<ScalableLookAndFeel*> (&row.customLook), static_cast<ScalableLookAndFeel*> (&row.comboLook),
                                                 static_cast<ScalableLookAndFeel*> (&row.colourLook), static_cast<ScalableLookAndFeel*> (&row.styleLook) })
            EXPECT_EQ (look->scale, scale);

        EXPECT_EQ (row.gainSlider.getScale(), scale);
        EXPECT_EQ (row.gainSlider.getTextBoxWidth(), roundScaled (64, scale));
        EXPECT_EQ (row.gainSlider.getTextBoxHeight(), roundScaled (23, scale));

        // The selectors' text is set in the look's scaled font.
        auto* label = dynamic_cast<juce::Label*> (row.sourceSelector.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 16.0f * scale);
    }
}

TEST (PlotConfigPanelRow, SummaryLeavesOutTheDefaults)
{
    struct Case
    {
        const char *source, *kind, *hold, *smoothing, *expected;
    };

    const Case cases[] = {
        { "LR Avg", "Input", "Default", "Raw", "Input" },
        { "Mid", "Input", "Default", "Raw", "Mid, Input" },
        { "", "Output", "Infinite", "Raw", "Output Inf" },
        { "Side", "Output", "3 s", "1/6 oct", "Side, Output 3 s, 1/6 oct" },
        { "LR Avg", "Difference", "10 s", "1/3 oct", "Difference 10 s, 1/3 oct" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PlotConfigPanelRow::summaryFor (c.source, c.kind, c.hold, c.smoothing), juce::String (c.expected)) << c.expected;

    PlotConfigPanelRow row;
    row.sourceSelector.setText ("Left", juce::dontSendNotification);
    row.holdSelector.setText ("Infinite", juce::dontSendNotification);
    row.smoothingSelector.setText ("1/12 oct", juce::dontSendNotification);
    EXPECT_EQ (row.getSummary(), "Left, In Inf, 1/12 oct") << "the selectors' current texts";
}

TEST (PlotConfigPanelRow, ColourSelectorWheelMovesTheTraceColourOneStep)
{
    PlotConfigPanelRow row;
    row.setColourIndex (13);
    juce::MouseWheelDetails down {};
    down.deltaY = -1.0f;
    const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &row.colourSelector, &row.colourSelector, juce::Time(), {}, juce::Time(), 1, false);

    for (int expected : { 14, 14 })
    {
        row.colourSelector.mouseWheelMove (e, down);
        EXPECT_EQ (row.getColourIndex(), expected);
        EXPECT_EQ (row.colourSelector.getSelectedIndex(), expected);
        EXPECT_EQ (row.styleLook.swatchColourIndex, expected);
    }

    row.setColourIndex (40);
    EXPECT_EQ (row.getColourIndex(), 14);
    row.setColourIndex (-3);
    EXPECT_EQ (row.getColourIndex(), 0);
}

TEST (PlotConfigPanelRow, CollapsedRowPaintsSwatchNameAndSummaryOnlyWhileOn)
{
    for (float scale : { 1.0f, 1.5f })
    {
        PlotConfigPanelRow row;
        row.setScale (scale, true);
        row.setExpanded (false);
        row.setBounds (0, 0, roundScaled (340, scale), roundScaled (26, scale));
        row.setTraceName ("Input spectrum");
        row.setColourIndex (4);
        row.setStyleIndex (2);
        row.sourceSelector.setText ("Mid", juce::dontSendNotification);
        const auto T = [scale] (int n) { return roundScaled (n, scale); };

        row.setTraceOn (false);
        EXPECT_TRUE (Ink::bounds (Ink::paint (row), row.getLocalBounds(), Ink::opaque).isEmpty()) << scale << ": off paints nothing";

        row.setTraceOn (true);
        const auto image = Ink::paint (row);

        // The swatch: the trace colour at opacity 0x99 in its box.
        const Bounds swatch (T (12), T (9), T (16), T (10));
        const auto swatchInk = Ink::bounds (image, swatch.expanded (3), [] (juce::Colour c) { return c.getAlpha() > 0x80 && c.getAlpha() < 0xb0; });
        EXPECT_EQ (swatchInk, swatch) << scale;
        EXPECT_TRUE (near (image.getPixelAt (swatch.getCentreX(), swatch.getCentreY()), juce::Colour (0xff99ffc1).withAlpha ((juce::uint8) 0x99), 2));

        // The name in white from the left; the summary in grey, right-aligned.
        const auto white = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 230 && c.getGreen() > 230 && c.getBlue() > 230; };
        const auto grey = [] (juce::Colour c) { return c.getAlpha() > 200 && std::abs (c.getRed() - 0xa0) < 16 && std::abs (c.getGreen() - 0xa0) < 16 && std::abs (c.getBlue() - 0xa0) < 16; };
        const auto name = Ink::bounds (image, row.getLocalBounds(), white);
        const auto summary = Ink::bounds (image, row.getLocalBounds(), grey);
        ASSERT_FALSE (name.isEmpty()) << scale;
        ASSERT_FALSE (summary.isEmpty()) << scale;
        EXPECT_NEAR (name.getX(), T (38), 3) << scale;
        EXPECT_NEAR (summary.getRight(), row.getWidth() - T (10), 3) << scale;
        EXPECT_LT (name.getRight(), summary.getX()) << scale;

        // Expanded, the controls speak for themselves: the row's own paint adds nothing.
        row.setExpanded (true);
        juce::Image own (juce::Image::ARGB, row.getWidth(), row.getHeight(), true);
        {
            juce::Graphics g (own);
            row.paint (g);
        }
        EXPECT_TRUE (Ink::bounds (own, row.getLocalBounds(), Ink::opaque).isEmpty()) << scale;
    }
}

TEST (PlotConfigPanelRow, LongNameKeepsItsEnd)
{
    PlotConfigPanelRow row;
    row.setExpanded (false);
    row.setTraceOn (true);
    row.setBounds (0, 0, 220, 26);
    row.setTraceName ("A rather long trace name that ends in Output Left");
    const auto image = Ink::paint (row);
    const auto white = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getRed() > 230 && c.getBlue() > 230; };
    const auto name = Ink::bounds (image, row.getLocalBounds(), white);
    const auto summary = Ink::bounds (image, row.getLocalBounds(), [] (juce::Colour c)
                                      { return c.getAlpha() > 200 && std::abs (c.getRed() - 0xa0) < 16 && std::abs (c.getGreen() - 0xa0) < 16 && std::abs (c.getBlue() - 0xa0) < 16; });

    // The name fills the free space: from x 38 to the width less 48 + 12
    // pixels and the summary's text width ("In", semibold 14).
    ASSERT_FALSE (name.isEmpty());
    ASSERT_FALSE (summary.isEmpty());
    const float freeEnd = 38.0f + 220.0f - 60.0f - FontCache::getSemiBoldFont (14.0f).getStringWidthFloat ("In");
    EXPECT_NEAR (name.getX(), 38, 3);
    EXPECT_NEAR (name.getRight(), freeEnd, 3);
    EXPECT_LT (name.getRight(), summary.getX());

    // Its end is the last letters whole ("...Left"), not an ellipsis: the
    // rightmost columns hold ink well above the baseline.
    const auto tailTop = Ink::bounds (image, { name.getRight() - 3, 0, 3, 26 }, white);
    EXPECT_LT (tailTop.getY(), name.getBottom() - 6) << tailTop.toString();
}

TEST (PlotConfigPanel, SizeAndRowsFollowTheTracesAtEachScale)
{
    struct Case
    {
        float scale;
        bool expanded;
        std::vector<bool> on;
        int width, height;
        std::vector<int> tops;
    };

    const Case cases[] = {
        { 1.0f, true, { true, false, true, false }, 564, 220, { 42, 72, 102, 132 } },
        { 1.5f, true, { true, false, true, false }, 846, 330, { 63, 108, 153, 198 } },
        { 1.0f, false, { false, false, false, false }, 220, 74, { 38, 38, 38, 38 } },
        { 1.0f, false, { true, false, false, false }, 220, 94, { 38, 64, 64, 64 } },
        { 1.0f, false, { true, false, true, false }, 220, 120, { 38, 64, 64, 90 } },
        { 1.0f, false, { true, true, true, true }, 220, 172, { 38, 64, 90, 116 } },
        { 1.5f, false, { false, false, false, false }, 330, 105, { 57, 57, 57, 57 } },
        { 1.5f, false, { true, false, true, false }, 330, 179, { 57, 96, 96, 135 } },
        { 1.5f, false, { true, true, true, true }, 330, 257, { 57, 96, 135, 174 } },
    };

    for (const auto& c : cases)
    {
        PlotConfigPanel panel;

        for (int i = 0; i < PlotConfigPanel::numRows; ++i)
            panel.getRow (i).setTraceName ("T" + juce::String (i));

        panel.setScale (c.scale, true);
        setTracesOn (panel, { c.on[0], c.on[1], c.on[2], c.on[3] });
        panel.setExpanded (c.expanded);

        const auto what = juce::String (c.scale) + (c.expanded ? " expanded " : " collapsed ") + juce::String (c.height);
        EXPECT_EQ (panel.getWidth(), c.width) << what;
        EXPECT_EQ (panel.getHeight(), c.height) << what;
        EXPECT_EQ (rowTops (panel), c.tops) << what;

        for (int i = 0; i < PlotConfigPanel::numRows; ++i)
        {
            EXPECT_EQ (panel.getRow (i).getWidth(), c.width) << what;
            EXPECT_EQ (panel.getRow (i).getHeight(), roundScaled (26, c.scale)) << what;
            EXPECT_EQ (panel.getRow (i).nameButton.isVisible(), c.expanded) << what;
        }

        EXPECT_EQ (panel.freezeToggle.isVisible(), c.expanded) << what;
        EXPECT_EQ (panel.expandButton.getBounds(), Bounds (c.width - roundScaled (28, c.scale), roundScaled (11, c.scale),
                                                           roundScaled (18, c.scale), roundScaled (16, c.scale))) << what;
    }
}

TEST (PlotConfigPanel, CollapsedWidthFollowsTheWidestTraceWithinItsLimits)
{
    for (float scale : { 1.0f, 1.5f })
    {
        PlotConfigPanel panel;
        panel.setScale (scale, true);
        setTracesOn (panel, { true, true, false, false });
        panel.getRow (0).setTraceName ("A");
        panel.getRow (1).setTraceName ("B");
        panel.setExpanded (false);
        EXPECT_EQ (panel.getWidth(), roundScaled (220, scale)) << "short names: the least width";

        // Required widths measure unscaled text, so the larger scale needs a longer name.
        panel.getRow (1).setTraceName (scale == 1.0f ? "Output spectrum, side chain" : "Output spectrum, side channel, left pair");
        panel.setExpanded (false);
        const int wanted = panel.getRow (1).requiredWidth();
        EXPECT_GT (wanted, roundScaled (220, scale));
        EXPECT_EQ (panel.getWidth(), std::min (wanted, roundScaled (340, scale)));

        panel.getRow (1).setTraceName ("An extremely long trace name that no panel of this size can hold at all");
        panel.setExpanded (false);
        EXPECT_EQ (panel.getWidth(), roundScaled (340, scale)) << "at most T(340)";

        // A switched-off trace does not count.
        panel.getRow (1).setTraceOn (false, juce::sendNotification);
        EXPECT_EQ (panel.getWidth(), roundScaled (220, scale)) << "switching a trace lays the panel out again";
    }
}

TEST (PlotConfigPanel, ExpandButtonAndToggleSwitchTheStateAndGlyph)
{
    PlotConfigPanel panel;
    panel.setTopLeftPosition (-40, 10);
    panel.setExpanded (false);
    EXPECT_EQ (panel.getX(), 2) << "the left edge stays on screen";
    EXPECT_EQ (panel.expandButton.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf0ad));

    panel.expandButton.triggerClick(); // delivered through the message loop
    MessagePump::runUntil ([&] { return panel.isExpanded(); });

    EXPECT_TRUE (panel.isExpanded());
    EXPECT_EQ (panel.getWidth(), 564);
    EXPECT_EQ (panel.expandButton.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf00d));
    EXPECT_TRUE (panel.getRow (3).enableToggle.isVisible());
    EXPECT_TRUE (panel.defaultsButton.isVisible());

    panel.toggleExpanded();
    EXPECT_FALSE (panel.isExpanded());
    EXPECT_FALSE (panel.expandButton.getToggleState());
    EXPECT_FALSE (panel.getRow (0).enableToggle.isVisible());
    EXPECT_FALSE (panel.defaultsButton.isVisible());
    EXPECT_EQ (panel.expandButton.getButtonText(), juce::String::charToString ((juce::juce_wchar) 0xf0ad));

    panel.toggleExpanded();
    EXPECT_TRUE (panel.isExpanded());

    panel.setScale (1.5f, true);
    EXPECT_EQ (panel.getX(), 3) << "trunc(2 * 1.5 + 0.5)";
    EXPECT_EQ (panel.getWidth(), 846);
    EXPECT_EQ (panel.getRow (2).customLook.scale, 1.5f);
    EXPECT_EQ (panel.customLook.scale, 1.5f);
}

TEST (PlotConfigPanel, PaintsHeaderBodyIconAndCaption)
{
    for (float scale : { 1.0f, 1.5f })
    {
        PlotConfigPanel panel;
        panel.setScale (scale, true);
        setTracesOn (panel, { false, false, false, false });
        panel.setExpanded (false);
        const auto T = [scale] (int n) { return roundScaled (n, scale); };
        const auto image = Ink::paint (panel);

        // Flat spots: the body below the header and the header strip right of the caption.
        const auto bodyColour = juce::Colour (0xff313439).withAlpha (0.94f);
        const auto headerColour = juce::Colour (0xff3a3d44).interpolatedWith (juce::Colour (0xff313439), 0.4f).withAlpha (0.85f);
        EXPECT_TRUE (near (image.getPixelAt (panel.getWidth() / 2, panel.getHeight() - T (12)), bodyColour, 2)) << scale;
        EXPECT_TRUE (near (image.getPixelAt (T (150), T (4)), bodyColour.overlaidWith (headerColour), 2)) << scale;

        // The icon: white ink inside its box, filling it to within a pixel across.
        const Bounds iconBox (T (10), T (9), T (20), T (20));
        const auto icon = Ink::bounds (image, iconBox.expanded (3), [] (juce::Colour c) { return c.getAlpha() > 0xc0 && c.getBrightness() > 0.8f; });
        ASSERT_FALSE (icon.isEmpty()) << scale;
        EXPECT_TRUE (iconBox.expanded (1).contains (icon)) << scale << " " << icon.toString();
        EXPECT_GE (icon.getWidth(), iconBox.getWidth() - 2) << scale;

        // The caption: white letters from x T(35) standing on the baseline T(26).
        const Bounds captionArea (T (33), 0, T (120), T (34));
        const auto white = [] (juce::Colour c) { return c.getAlpha() > 0xc0 && c.getBrightness() > 0.8f; };
        const auto caption = Ink::bounds (image, captionArea, white);
        ASSERT_FALSE (caption.isEmpty()) << scale;
        EXPECT_NEAR (caption.getX(), T (35), 3) << scale;
        EXPECT_NEAR (caption.getBottom(), T (26), 2) << scale;
        // Open Sans capitals stand about 0.52 of the font height.
        EXPECT_NEAR (caption.getHeight(), 0.52 * T (25), 2) << scale << ": capitals of the 25-pixel font";
    }
}

TEST (PlotConfigPanel, EveryItemOfEverySelectorFitsItsBoxAtEachScale)
{
    // The control look draws a selector's text in its label, 4.5 pixels in
    // from either side plus four more at the right, and squashes it to no
    // less than 0.8 of its width before cutting it short with an ellipsis.
    const auto fits = [] (ComboSlider& box, float scale, const juce::String& text)
    {
        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        const int room = label->getWidth() - (int) (8.5 * (double) scale);
        return FontCache::getSemiBoldFont (16.0f * scale).getStringWidthFloat (text) * 0.8f < (float) room;
    };

    for (float scale : { 1.0f, 1.25f, 1.5f })
    {
        PlotConfigPanel panel;
        panel.setScale (scale, true);
        panel.setExpanded (true);
        auto& row = panel.getRow (0);

        for (auto* box : { &row.sourceSelector, &row.kindSelector, &row.holdSelector, &row.smoothingSelector,
                           &panel.rangeSelector, &panel.tiltSelector, &panel.speedSelector })
        {
            ASSERT_GT (box->getNumItems(), 1);

            for (int i = 0; i < box->getNumItems(); ++i)
                EXPECT_TRUE (fits (*box, scale, box->getItemText (i))) << "\"" << box->getItemText (i) << "\" at " << scale;
        }
    }
}

TEST (PlotConfigPanel, FooterSitsBelowTheRowsInsideThePanelWithLivelyButtons)
{
    for (float scale : { 1.0f, 1.25f, 1.5f })
    {
        PlotConfigPanel panel;
        panel.setScale (scale, true);
        panel.setExpanded (true);
        const int rowsBottom = panel.getRow (PlotConfigPanel::numRows - 1).getBottom();
        const auto inside = panel.getLocalBounds().reduced (roundScaled (4, scale));
        Bounds previous;

        for (juce::Component* c : std::initializer_list<juce::Component*> { &panel.rangeSelector, &panel.tiltSelector, &panel.speedSelector,
                                                                             &panel.freezeToggle, &panel.resetPeaksButton, &panel.defaultsButton })
        {
            const auto b = c->getBounds();
            EXPECT_TRUE (c->isVisible()) << scale;
            EXPECT_TRUE (inside.contains (b)) << scale << " " << b.toString();
            EXPECT_GT (b.getY(), rowsBottom) << scale << " " << b.toString();
            EXPECT_FALSE (b.intersects (previous)) << scale << " " << b.toString();
            previous = b;
        }

        // The push buttons' captions are drawn nearly white, not in the dim
        // colour of a button that is switched off.
        const auto image = Ink::paint (panel);

        for (auto* button : { &panel.resetPeaksButton, &panel.defaultsButton })
        {
            const auto text = Ink::bounds (image, button->getBounds(), [] (juce::Colour c)
                                           { return c.getRed() > 0xd0 && c.getGreen() > 0xd0 && c.getBlue() > 0xd0; });
            ASSERT_FALSE (text.isEmpty()) << scale << " " << button->getButtonText();
            EXPECT_NEAR (text.getCentreX(), button->getBounds().getCentreX(), 3) << scale;
            EXPECT_GT (text.getWidth(), button->getWidth() / 3) << scale << " " << button->getButtonText();
        }

        // The freeze box stands out darker than the panel around it, as the
        // trace toggles' boxes do.
        const auto freeze = panel.freezeToggle.getBounds();
        const auto box = image.getPixelAt (freeze.getX() + roundScaled (9, scale), freeze.getCentreY());
        const auto around = image.getPixelAt (freeze.getX() + roundScaled (9, scale), freeze.getY() - roundScaled (4, scale));
        EXPECT_LT (box.getRed() + 8, around.getRed()) << scale;
        EXPECT_LT (box.getBlue() + 8, around.getBlue()) << scale;
    }
}

namespace
{
juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> position, juce::Component* original = nullptr)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, original != nullptr ? original : &component, juce::Time::getCurrentTime(), position,
                             juce::Time::getCurrentTime(), 1, false);
}

// A wheel notch towards the next item over a selector's text, as the
// framework passes it up from the text label.
void wheelDownOver (ComboSlider& box)
{
    juce::MouseWheelDetails down {};
    down.deltaY = -1.0f;
    box.mouseWheelMove (eventAt (box, { 10.0f, 10.0f }, box.getChildComponent (0)), down);
}
} // namespace

TEST (PlotConfigPanel, UserChangesReachTheOwnerWithTheirRow)
{
    PlotConfigPanel panel;
    panel.setExpanded (true);
    std::vector<int> traceCalls;
    int displayCalls = 0;
    panel.onTraceSettingsChanged = [&] (int row) { traceCalls.push_back (row); };
    panel.onDisplaySettingsChanged = [&] { ++displayCalls; };

    // Settings the program puts in tell no one.
    panel.getRow (0).setColourIndex (3);
    panel.getRow (0).setStyleIndex (1);
    panel.getRow (0).setTraceOn (false);
    panel.getRow (0).setTraceName ("Other");
    MessagePump::flush();
    EXPECT_TRUE (traceCalls.empty());

    wheelDownOver (panel.getRow (2).kindSelector);
    MessagePump::flush();
    EXPECT_EQ (panel.getRow (2).kindSelector.getSelectedItemIndex(), 1);
    EXPECT_EQ (traceCalls, std::vector<int> { 2 });

    // The colour selector's wheel: a step is a change, a step past the end is none.
    juce::MouseWheelDetails down {};
    down.deltaY = -1.0f;
    auto& colour = panel.getRow (1).colourSelector;
    panel.getRow (1).setColourIndex (13);

    for (int i = 0; i < 2; ++i)
        colour.mouseWheelMove (eventAt (colour, { 5.0f, 5.0f }), down);

    EXPECT_EQ (panel.getRow (1).getColourIndex(), 14);
    EXPECT_EQ (traceCalls, (std::vector<int> { 2, 1 }));

    panel.getRow (3).gainSlider.setValue (6.0, juce::sendNotificationSync);
    panel.getRow (0).enableToggle.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (traceCalls, (std::vector<int> { 2, 1, 3, 0 }));
    EXPECT_TRUE (panel.getRow (0).isTraceOn());
    EXPECT_DOUBLE_EQ (panel.getRow (3).getGainDb(), 6.0);
    EXPECT_EQ (displayCalls, 0);

    wheelDownOver (panel.speedSelector);
    panel.freezeToggle.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (displayCalls, 2);
    EXPECT_TRUE (panel.freezeToggle.getToggleState());

    // "Defaults": every row and the display settings back as they started, and said so.
    traceCalls.clear();
    panel.defaultsButton.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (traceCalls, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (displayCalls, 3);
    EXPECT_EQ (panel.getRow (2).kindSelector.getSelectedItemIndex(), 0);
    EXPECT_EQ (panel.getRow (1).getColourIndex(), 0);
    EXPECT_DOUBLE_EQ (panel.getRow (3).getGainDb(), 0.0);
    EXPECT_FALSE (panel.freezeToggle.getToggleState());
}

TEST (PlotConfigPanel, DraggingMovesThePanelButNeverPastTheLeftEdge)
{
    for (float scale : { 1.0f, 1.5f })
    {
        juce::Component parent;
        parent.setSize (1200, 800);
        PlotConfigPanel panel;
        parent.addAndMakeVisible (panel);
        panel.setScale (scale, true);
        panel.setTopLeftPosition (100, 50);

        // Positions relative to where the panel is when each event arrives.
        const juce::Point<float> press (40.0f, 20.0f);
        panel.mouseDown (eventAt (panel, press));
        panel.mouseDrag (eventAt (panel, press + juce::Point<float> (30.0f, 25.0f)));
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (130, 75)) << scale;

        panel.mouseDrag (eventAt (panel, press + juce::Point<float> (-30.0f, -25.0f) + juce::Point<float> (-400.0f, -10.0f)));
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (roundScaled (2, scale), 40)) << scale;

        panel.mouseDrag (eventAt (panel, press + juce::Point<float> (98.0f, -100.0f)));
        EXPECT_EQ (panel.getPosition(), juce::Point<int> (roundScaled (2, scale) + 98, 0)) << scale;
    }
}
