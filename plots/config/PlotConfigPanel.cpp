#include "plots/config/PlotConfigPanel.h"

#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"
#include "widgets/style/Palette.h"

#include <algorithm>

namespace
{
struct TraceDefaults
{
    const char* name;
    bool on;
    int colourIndex;
    int styleIndex;
    int kindId;
};

const TraceDefaults traceDefaults[PlotConfigPanel::numRows] {
    { "Input spectrum", true, 5, 2, 1 },
    { "Output spectrum", true, 0, 0, 2 },
    { "Trace 3", false, 4, 0, 1 },
    { "Trace 4", false, 8, 0, 1 },
};

template <size_t N>
void fill (ComboSlider& box, const char* const (&items)[N], int selectedId)
{
    box.clear (juce::dontSendNotification);

    for (size_t i = 0; i < N; ++i)
        box.addItem (items[i], (int) i + 1);

    box.setSelectedId (selectedId, juce::dontSendNotification);
}

const char* const rangeItems[] { "60 dB", "90 dB", "120 dB" };
const char* const tiltItems[] { "0 dB/oct", "3 dB/oct", "4.5 dB/oct" };
const char* const speedItems[] { "Slow", "Medium", "Fast" };
} // namespace

//==============================================================================
PlotConfigPanel::ExpandButton::ExpandButton() : ScalableButton ("expand")
{
    setClickingTogglesState (true);
    setButtonText (iconGlyphText (IconGlyph::wrench));
}

void PlotConfigPanel::ExpandButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const float alpha = isDown ? 1.0f : (isHighlighted ? 0.9f : 0.7f);
    g.setColour (paletteWhite.withAlpha (alpha));
    drawIconGlyph (g, getButtonText()[0], (float) getHeight(), getLocalBounds().toFloat());
}

//==============================================================================
PlotConfigPanel::PlotConfigPanel()
{
    scaleLook (customLook);
    expandButton.addListener (this);
    addAndMakeVisible (expandButton);

    for (int i = 0; i < numRows; ++i)
    {
        auto& row = rows[(size_t) i];
        row = std::make_unique<PlotConfigPanelRow>();
        scalePart (*row);
        // The row's own background belongs to the panel: a press there
        // starts dragging the panel.
        row->setInterceptsMouseClicks (false, true);
        row->onTraceToggled = [this] { updateSize(); };
        row->onSettingsChanged = [this, i]
        {
            // A collapsed row's summary may have grown or shrunk.
            if (! expanded)
                updateSize();

            if (onTraceSettingsChanged)
                onTraceSettingsChanged (i);
        };
        addAndMakeVisible (*row);
    }

    setUpFooter();
    restoreDefaults();
    setExpanded (false);
}

PlotConfigPanel::~PlotConfigPanel()
{
    expandButton.removeListener (this);
}

std::array<juce::Component*, 9> PlotConfigPanel::footerControls()
{
    return { &rangeLabel, &rangeSelector, &tiltLabel, &tiltSelector, &speedLabel,
             &speedSelector, &freezeToggle, &resetPeaksButton, &defaultsButton };
}

void PlotConfigPanel::setUpFooter()
{
    rangeLabel.setText ("Range", juce::dontSendNotification);
    tiltLabel.setText ("Tilt", juce::dontSendNotification);
    speedLabel.setText ("Speed", juce::dontSendNotification);

    for (auto* label : { &rangeLabel, &tiltLabel, &speedLabel })
        label->setColour (juce::Label::backgroundColourId, paletteTransparent);

    for (auto* box : { &rangeSelector, &tiltSelector, &speedSelector })
    {
        box->dragEnabled = false;
        box->onChange = [this] { displaySettingsChanged(); };
    }

    freezeToggle.onClick = [this] { displaySettingsChanged(); };
    // Dark like the trace toggles: the control look's own box colour all but
    // vanishes on the panel.
    freezeToggle.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff101010));

    resetPeaksButton.onClick = [this]
    {
        if (onResetPeaks)
            onResetPeaks();
    };

    defaultsButton.onClick = [this]
    {
        restoreDefaults();

        for (int i = 0; i < numRows && onTraceSettingsChanged != nullptr; ++i)
            onTraceSettingsChanged (i);

        displaySettingsChanged();
    };

    // The control look gives a button that is not switched on a dim text,
    // which on a push button reads as disabled: these two always act.
    for (auto* button : { &resetPeaksButton, &defaultsButton })
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xe6ffffff));

    for (auto* c : footerControls())
    {
        c->setLookAndFeel (&customLook);
        addChildComponent (c);
    }
}

void PlotConfigPanel::restoreDefaults()
{
    for (int i = 0; i < numRows; ++i)
    {
        auto& row = *rows[(size_t) i];
        const auto& d = traceDefaults[i];
        row.setTraceName (d.name);
        row.setTraceOn (d.on);
        row.setColourIndex (d.colourIndex);
        row.setStyleIndex (d.styleIndex);
        row.kindSelector.setSelectedId (d.kindId, juce::dontSendNotification);

        for (auto* box : { &row.sourceSelector, &row.holdSelector, &row.smoothingSelector })
            box->setSelectedId (1, juce::dontSendNotification);

        row.gainSlider.setValue (0.0, juce::dontSendNotification);
    }

    fill (rangeSelector, rangeItems, 2);
    fill (tiltSelector, tiltItems, 3);
    fill (speedSelector, speedItems, 2);
    freezeToggle.setToggleState (false, juce::dontSendNotification);
    updateSize();
}

void PlotConfigPanel::displaySettingsChanged()
{
    if (onDisplaySettingsChanged)
        onDisplaySettingsChanged();
}

//==============================================================================
void PlotConfigPanel::setExpanded (bool on)
{
    expanded = on;

    for (auto& row : rows)
        row->setExpanded (on);

    for (auto* c : footerControls())
        c->setVisible (on);

    expandButton.setToggleState (on, juce::dontSendNotification);
    expandButton.setButtonText (iconGlyphText (on ? IconGlyph::cross : IconGlyph::wrench));
    updateSize();
}

void PlotConfigPanel::toggleExpanded()
{
    expandButton.setToggleState (! expandButton.getToggleState(), juce::sendNotification);
}

void PlotConfigPanel::buttonClicked (juce::Button* button)
{
    if (button == &expandButton)
        setExpanded (expandButton.getToggleState());
}

void PlotConfigPanel::scaleChanged()
{
    for (auto* c : footerControls())
        c->sendLookAndFeelChange();

    updateSize();
    resized();
}

//==============================================================================
juce::Rectangle<int> PlotConfigPanel::computeSize() const
{
    if (expanded)
        return { T (564), T (18) + 4 * T (26) + 5 * T (4) + T (44) + T (34) };

    int enabledRows = 0;
    int width = T (220);

    for (const auto& row : rows)
    {
        if (row->isTraceOn())
        {
            ++enabledRows;
            width = std::max (width, row->requiredWidth());
        }
    }

    const int listHeight = std::max (T (34) + 12, T (34) + T (4) + 2 + (T (22) + T (4)) * enabledRows);
    return { std::min (width, T (340)), T (4) + T (24) + listHeight };
}

void PlotConfigPanel::updateSize()
{
    const auto size = computeSize();
    setBounds (std::max (getX(), roundScaled (2, scale)), getY(), size.getWidth(), size.getHeight());
    resized();
}

void PlotConfigPanel::resized()
{
    expandButton.setBounds (getWidth() - T (28), T (11), T (18), T (16));
    layOutRows();
}

void PlotConfigPanel::layOutRows()
{
    int y = T (34) + (expanded ? 2 * T (4) : T (4));

    for (auto& row : rows)
    {
        row->setBounds (0, y, getWidth(), T (26));

        if (expanded)
            y += T (26) + T (4);
        else if (row->isTraceOn())
            y += T (22) + T (4);
    }

    if (expanded)
        layOutFooter (y - T (4));
}

void PlotConfigPanel::layOutFooter (int top)
{
    const int labelTop = top + T (8);
    const int controlTop = labelTop + T (18);
    int x = T (38);

    for (auto [label, box] : { std::pair<juce::Label*, ComboSlider*> { &rangeLabel, &rangeSelector },
                               { &tiltLabel, &tiltSelector }, { &speedLabel, &speedSelector } })
    {
        label->setBounds (x, labelTop, T (84), T (18));
        box->setBounds (x, controlTop, T (84), T (26));
        x += T (84) + T (8);
    }

    x += T (4);
    freezeToggle.setBounds (x, controlTop, T (80), T (26));
    x += T (80) + T (8);
    resetPeaksButton.setBounds (x, controlTop, T (70), T (26));
    x += T (70) + T (8);
    defaultsButton.setBounds (x, controlTop, T (70), T (26));
}

//==============================================================================
void PlotConfigPanel::mouseDown (const juce::MouseEvent& e)
{
    dragStartMouse = e.getScreenPosition();
    dragStartPosition = getPosition();
}

void PlotConfigPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto target = dragStartPosition + (e.getScreenPosition() - dragStartMouse);
    setTopLeftPosition (std::max (target.x, roundScaled (2, scale)), std::max (target.y, 0));
}

void PlotConfigPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float corner = 6.0f * scale;
    const float header = (float) T (34);

    g.setColour (panelColour.withAlpha (0.94f));
    g.fillRoundedRectangle (bounds, corner);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, getWidth(), (int) header);
        g.setColour (juce::Colour (0xff3a3d44).interpolatedWith (panelColour, 0.4f).withAlpha (0.85f));
        g.fillRoundedRectangle (bounds, corner);
    }

    g.setColour (juce::Colour (0xff101010).withAlpha (0.35f));
    g.fillRect (1.0f, header, bounds.getWidth() - 2.0f, 1.0f);

    g.setColour (juce::Colour (0xff94979b).withAlpha (0.4f));
    g.drawRoundedRectangle (bounds.reduced (0.5f), corner, 1.0f);

    paintIcon (g);

    g.setColour (paletteWhite);
    g.setFont (FontCache::getRegularFont ((float) T (25)));
    g.drawSingleLineText ("LUMEN", T (35), T (26));
}

void PlotConfigPanel::paintIcon (juce::Graphics& g) const
{
    // A small spectrum: two peaks over a flat floor, in a 20 by 20 box.
    juce::Path icon;
    icon.startNewSubPath (0.0f, 20.0f);
    icon.lineTo (0.0f, 15.0f);
    icon.cubicTo (3.0f, 15.0f, 4.0f, 6.0f, 7.0f, 6.0f);
    icon.cubicTo (10.0f, 6.0f, 10.0f, 12.0f, 12.0f, 12.0f);
    icon.cubicTo (14.0f, 12.0f, 15.0f, 0.0f, 17.0f, 0.0f);
    icon.cubicTo (19.0f, 0.0f, 20.0f, 8.0f, 20.0f, 10.0f);
    icon.lineTo (20.0f, 20.0f);
    icon.closeSubPath();

    const juce::Rectangle<float> box ((float) T (10), (float) T (9), (float) T (20), (float) T (20));
    icon.applyTransform (icon.getTransformToScaleToFit (box, true));

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xffffffff), (float) T (7),
                                                       juce::Colour (0xccffffff), (float) T (20)));
    g.fillPath (icon);
}
