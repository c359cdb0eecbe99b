/*
 * Builds one trace row out of nine child controls whose user changes all funnel through
 * settingsChanged into onSettingsChanged. colourIndex is the shared colour state: showColourIndex
 * keeps it clamped and copies it into the style look's swatch colour. setColourIndex also moves
 * the colour selector to it. The selectors hold 1-based item ids over fixed text tables, and the
 * collapsed summary is built from those texts. Painting draws only when collapsed and on: a style
 * swatch, the name, and the summary right-aligned. The name is split into head and tail when long.
 */
#include "unshipped/plots/PlotConfigPanelRow.h"

#include "widgets/style/FontCache.h"
#include "widgets/style/Palette.h"
#include "unshipped/style/TraceSwatch.h"

#include <algorithm>
#include <cmath>

namespace
{
// summaryFor compares against "LR Avg", "Default", "Infinite" and "Raw" verbatim, so renaming
// these items changes what the summary leaves out.
const char* const sourceItems[] { "LR Avg", "LR Max", "Left", "Right", "Mid", "Side" };
// Short enough for the narrow kind selector at every scale.
const char* const kindItems[] { "In", "Out", "Diff" };
const char* const holdItems[] { "Default", "Infinite", "1 s", "3 s", "10 s" };
const char* const smoothingItems[] { "Raw", "1/24 oct", "1/12 oct", "1/6 oct", "1/3 oct" };
const char* const styleItems[] { "Line", "Light fill", "Fill", "Fade" };

// Item i gets id i + 1 and the first item is selected without notification, so a fresh selector
// reads id 1 and getStyleIndex gives 0.
template <size_t N>
void fill (ComboSlider& box, const char* const (&items)[N])
{
    for (size_t i = 0; i < N; ++i)
        box.addItem (items[i], (int) i + 1);

    box.setSelectedId (1, juce::dontSendNotification);
}

// How many characters of a long name stay together at its end.
constexpr int nameTailLength = 20;
} // namespace

PlotConfigPanelRow::PlotConfigPanelRow (bool withGain) : hasGain (withGain)
{
    for (auto* look : std::initializer_list<looks::ScalableLookAndFeel*> { &customLook, &comboLook, &colourLook, &styleLook })
        scaleLook (*look);

    scalePart (gainSlider);
    enableToggle.setLookAndFeel (&customLook);
    enableToggle.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff101010));
    // Repainting is needed because the collapsed summary is drawn only while the trace is on.
    // onTraceToggled runs before onSettingsChanged.
    enableToggle.onClick = [this]
    {
        repaint();

        if (onTraceToggled)
            onTraceToggled();

        settingsChanged();
    };

    nameButton.setLookAndFeel (&comboLook);
    nameButton.onClick = [this]
    {
        if (onNameClicked)
            onNameClicked();
    };

    colourSelector.setLookAndFeel (&colourLook);
    colourSelector.setNumItems (TraceSwatch::numColours);
    // The selector starts on the row's starting colourIndex of 5.
    colourSelector.setSelectedIndex (colourIndex);
    colourSelector.addComboListener (this);
    // A click opens the row's own colour menu, which updates colourIndex and the selector
    // together.
    colourSelector.onClick = [this] { showColourMenu(); };

    setUpSelectors();
    setUpGainSlider();

    // addChildComponent adds each control hidden.
    for (auto* c : std::initializer_list<juce::Component*> { &enableToggle, &nameButton, &gainSlider, &sourceSelector,
                                                             &kindSelector, &holdSelector, &smoothingSelector,
                                                             &colourSelector, &styleSelector })
        addChildComponent (c);

    enableToggle.setVisible (true);
    gainSlider.setVisible (true);
    holdSelector.setVisible (true);
}

PlotConfigPanelRow::~PlotConfigPanelRow()
{
    colourSelector.removeComboListener (this);
}

void PlotConfigPanelRow::setUpSelectors()
{
    fill (sourceSelector, sourceItems);
    fill (kindSelector, kindItems);
    fill (holdSelector, holdItems);
    fill (smoothingSelector, smoothingItems);
    fill (styleSelector, styleItems);

    for (auto* box : { &sourceSelector, &kindSelector, &holdSelector, &smoothingSelector, &styleSelector })
    {
        box->dragEnabled = false;
        // Only the style selector gets styleLook, which draws a swatch in place of its text; the
        // other four use customLook.
        box->setLookAndFeel (box == &styleSelector ? static_cast<juce::LookAndFeel*> (&styleLook) : &customLook);
        // The repaint is there because a collapsed row's summary reads these selectors' texts.
        box->onChange = [this]
        {
            repaint();
            settingsChanged();
        };
    }

    // Brings the style look's swatch into line with the starting colourIndex; showColourIndex
    // keeps it in step afterwards.
    styleLook.swatchColourIndex = colourIndex;
}

void PlotConfigPanelRow::setUpGainSlider()
{
    gainSlider.setLookAndFeel (&customLook);
    gainSlider.setSliderStyle (juce::Slider::LinearBarVertical);
    // Gain steps 0.5 dB from -24 to +24 dB, and a double click returns it to 0 dB.
    gainSlider.setRange (-24.0, 24.0, 0.5);
    gainSlider.setValue (0.0, juce::dontSendNotification);
    gainSlider.setDoubleClickReturnValue (true, 0.0);
    gainSlider.setTextValueSuffix (" dB");
    gainSlider.setColour (juce::Slider::textBoxTextColourId, paletteWhite);
    gainSlider.setColour (juce::Label::textColourId, paletteWhite);
    gainSlider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x45000000));
    gainSlider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x45000000));
    // The text box size depends on scale through T, so scaleChanged sets it again.
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, T (64), T (23));
    gainSlider.onValueChange = [this] { settingsChanged(); };
}

//==============================================================================
void PlotConfigPanelRow::setExpanded (bool shouldBeExpanded)
{
    expanded = shouldBeExpanded;

    // In a collapsed row every control is hidden, and paint's summary is the row's only content.
    for (auto* c : std::initializer_list<juce::Component*> { &enableToggle, &colourSelector, &styleSelector, &nameButton,
                                                             &smoothingSelector, &sourceSelector, &kindSelector,
                                                             &holdSelector, &gainSlider })
        c->setVisible (shouldBeExpanded);

    repaint();
}

void PlotConfigPanelRow::scaleChanged()
{
    gainSlider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, T (64), T (23));

    // Fonts and text boxes are made by the looks: have every control take
    // its look up again at the new scale.
    for (auto* c : getChildren())
        c->sendLookAndFeelChange();

    // Lays the controls out again with the T values of the new scale.
    resized();
}

//==============================================================================
bool PlotConfigPanelRow::isTraceOn() const
{
    return enableToggle.getToggleState();
}

void PlotConfigPanelRow::setTraceOn (bool on, juce::NotificationType notification)
{
    enableToggle.setToggleState (on, notification);
    repaint();
}

juce::String PlotConfigPanelRow::getTraceName() const
{
    return nameButton.getButtonText();
}

void PlotConfigPanelRow::setTraceName (const juce::String& name)
{
    nameButton.setButtonText (name);
    repaint();
}

void PlotConfigPanelRow::setColourIndex (int index)
{
    // Clamps first, then moves the selector to the clamped value: 20 becomes 14 in both the row
    // and the selector.
    showColourIndex (index);
    colourSelector.setSelectedIndex (colourIndex);
}

void PlotConfigPanelRow::showColourIndex (int index)
{
    // For example, -1 becomes 0 and 15 becomes 14 (numColours is 15).
    colourIndex = std::clamp (index, 0, TraceSwatch::numColours - 1);
    styleLook.swatchColourIndex = colourIndex;
    styleSelector.repaint();
    colourSelector.repaint();
    repaint();
}

int PlotConfigPanelRow::getStyleIndex() const
{
    // With nothing selected the id is 0, giving -1, for which TraceSwatch::draw paints nothing.
    return styleSelector.getSelectedId() - 1;
}

void PlotConfigPanelRow::setStyleIndex (int index)
{
    // Clamped to 0 … 3 and shifted to an id. With no notification, onChange and onSettingsChanged
    // do not run.
    styleSelector.setSelectedId (std::clamp (index, 0, TraceSwatch::numStyles - 1) + 1, juce::dontSendNotification);
    repaint();
}

double PlotConfigPanelRow::getGainDb() const
{
    // Without the gain layout, 0 dB is returned whatever the slider holds.
    return hasGain ? gainSlider.getValue() : 0.0;
}

void PlotConfigPanelRow::wheelStepped (SubMenuComboButton*, int direction)
{
    // Told before the button moves its own index, which it then does itself:
    // take on the index it is about to show.
    const int before = colourIndex;
    // At either end of the table the clamp holds the index: stepping +1 from 14 stays at 14, so
    // nothing is reported.
    showColourIndex (colourSelector.getSelectedIndex() + direction);

    if (colourIndex != before)
        settingsChanged();
}

void PlotConfigPanelRow::settingsChanged()
{
    if (onSettingsChanged)
        onSettingsChanged();
}

void PlotConfigPanelRow::showColourMenu()
{
    juce::PopupMenu menu;

    for (int i = 0; i < TraceSwatch::numColours; ++i)
    {
        juce::PopupMenu::Item item (TraceSwatch::colourName (i));
        // Ids start at 1 because a result of 0 means the menu was dismissed.
        item.itemID = i + 1;
        item.isTicked = i == colourIndex;
        item.colour = TraceSwatch::baseColour (i);
        menu.addItem (item);
    }

    menu.setLookAndFeel (&customLook);
    // The menu returns after this call, so the row may be gone by then; the SafePointer catches
    // that. Choosing the colour already shown changes and reports nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&colourSelector),
                        [safe = juce::Component::SafePointer<PlotConfigPanelRow> (this)] (int result)
                        {
                            if (safe != nullptr && result > 0 && result - 1 != safe->colourIndex)
                            {
                                safe->setColourIndex (result - 1);
                                safe->settingsChanged();
                            }
                        });
}

//==============================================================================
juce::String PlotConfigPanelRow::summaryFor (const juce::String& source, const juce::String& kind,
                                             const juce::String& hold, const juce::String& smoothing)
{
    // For example, "LR Avg", "Out", "Infinite" and "Raw" give "Out Inf". An empty or default
    // source adds no leading part.
    const juce::String part1 = (source.isEmpty() || source == "LR Avg") ? juce::String() : source + ", ";
    const juce::String holdPart = hold == "Default" ? juce::String() : (hold == "Infinite" ? juce::String (" Inf") : " " + hold);
    const juce::String smoothingPart = smoothing == "Raw" ? juce::String() : smoothing;

    auto summary = part1 + kind + holdPart;

    if (smoothingPart.isNotEmpty())
        summary << ", " << smoothingPart;

    return summary;
}

juce::String PlotConfigPanelRow::getSummary() const
{
    return summaryFor (sourceSelector.getText(), kindSelector.getText(), holdSelector.getText(),
                       smoothingSelector.getText());
}

int PlotConfigPanelRow::requiredWidth() const
{
    const float summaryWidth = FontCache::getSemiBoldFont (14.0f).getStringWidthFloat (getSummary());
    const float nameWidth = FontCache::getSemiBoldFont (16.0f).getStringWidthFloat (getTraceName());
    return (int) (summaryWidth + nameWidth) + T (70);
}

//==============================================================================
void PlotConfigPanelRow::paint (juce::Graphics& g)
{
    // Nothing is painted when expanded (the controls show instead) or when the trace is off.
    if (expanded || ! isTraceOn())
        return;

    const int h = getHeight();
    const auto summary = getSummary();
    const auto summaryFont = FontCache::getSemiBoldFont ((float) T (14));

    g.setFont (summaryFont);
    g.setColour (juce::Colour (0xffa0a0a0));
    // Left of T(38) is kept for the swatch at T(12). The summary is right-aligned and stops T(10)
    // short of the right edge.
    g.drawFittedText (summary, T (38), 0, std::max (getWidth() - T (48), 0), h, juce::Justification::centredRight, 1);

    // The measured summary width is passed on so the name only takes the space the summary leaves.
    paintName (g, summaryFont.getStringWidthFloat (summary));

    TraceSwatch::draw (g, juce::Rectangle<int> (T (12), T (9), T (16), T (10)).toFloat(), colourIndex, getStyleIndex());
}

void PlotConfigPanelRow::paintName (juce::Graphics& g, float summaryWidth)
{
    const int h = getHeight();
    const int x = T (38);
    // At scale 1, with width 300 and a 100 px summary, free = 300 - 48 - 12 - 100 = 140, which
    // also leaves a 12 px gap before the summary.
    const int free = std::max (0, (int) ((float) (getWidth() - T (48) - T (12)) - summaryWidth));
    const auto name = getTraceName();
    const auto font = FontCache::getSemiBoldFont ((float) T (16));

    g.setFont (font);
    g.setColour (paletteWhite);

    // A name that fits, or one of at most 20 characters, is drawn whole and fitted into the free
    // width.
    if (font.getStringWidthFloat (name) <= (float) free || name.length() <= nameTailLength)
    {
        g.drawFittedText (name, x, 0, free, h, juce::Justification::centredLeft, 1);
        return;
    }

    // A long name keeps its end (often the distinguishing part) whole and
    // squeezes its beginning into what is left.
    const auto tail = name.substring (name.length() - nameTailLength).trim();
    const auto head = name.substring (0, name.length() - nameTailLength);
    // Capped at free, so the head's width never goes negative.
    const int tailWidth = std::min (free, (int) std::ceil (font.getStringWidthFloat (tail)));

    // The tail sits right-aligned across the whole free width, and the head fills the part left of
    // it.
    g.drawText (tail, x, 0, free, h, juce::Justification::centredRight, true);
    // Cut short, not squashed: the beginning keeps the letters of the end.
    g.drawFittedText (head, x, 0, free - tailWidth, h, juce::Justification::centredLeft, 1, 1.0f);
}

void PlotConfigPanelRow::resized()
{
    const int h = getHeight();
    int x = T (8);

    // Each control is placed after the previous one plus its gap; a negative gap makes neighbours
    // overlap.
    const auto place = [&] (juce::Component& c, int gap, int width)
    {
        x += gap;
        c.setBounds (x, 0, width, h);
        x += width;
    };

    place (enableToggle, 0, T (25));
    // At scale 1 with gain, the spans are: toggle 8–33, name 30–154, gain 158–196, source 200–262,
    // kind 272–326, hold 330–398, smoothing 408–476, colour 486–518, style 522–554.
    place (nameButton, -T (3), hasGain ? T (124) : T (124) + T (42));
    // Without gain, the slider gets zero width, but its T(4) gap is still added.
    place (gainSlider, T (4), hasGain ? T (38) : 0);
    place (sourceSelector, T (4), T (62));
    place (kindSelector, T (10), T (54));
    place (holdSelector, T (4), T (68));
    place (smoothingSelector, T (10), T (68));
    place (colourSelector, T (10), T (32));
    place (styleSelector, T (4), T (32));
}
