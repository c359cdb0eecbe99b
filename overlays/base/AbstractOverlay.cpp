/*
 * Shared drawing for overlays. It provides shadowed text (a light copy one pixel below, then the
 * text itself) and WindowOverlay, a panel that paints its background and title-bar shading and
 * asks to close when pressed outside its margins. WindowOverlay's layout is recomputed from the UI
 * scale on each resize, and paintWindow resets the panel to the component's bounds before drawing.
 */
#include "overlays/base/AbstractOverlay.h"

#include "widgets/style/FontCache.h"

AbstractOverlay::AbstractOverlay()
{
    // Drawing goes into a cached image, so paint runs again only when the overlay is repainted.
    setBufferedToImage (true);
}

AbstractOverlay::~AbstractOverlay() = default;

void AbstractOverlay::drawShadowedFittedText (juce::Graphics& g, const juce::String& text, int x, int y, int width,
                                              int height, bool bold, juce::Justification justification,
                                              bool useColour, juce::Colour colour, float fontHeight) const
{
    // The shadow is drawn first, one pixel lower, so the text sits on top; without useColour the
    // text is half-transparent black.
    g.setFont (bold ? FontCache::getBoldFont (fontHeight) : FontCache::getRegularFont (fontHeight));
    g.setColour (juce::Colour (0x7fffffff));
    g.drawText (text, x, y + 1, width, height, justification, true);
    g.setColour (useColour ? colour : juce::Colour (0x55000000));
    g.drawText (text, x, y, width, height, justification, true);
}

void AbstractOverlay::drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int baselineY,
                                        int maxWidth, juce::Colour colour) const
{
    // The font height follows the UI scale, 14 pixels at 1.0.
    g.setFont (FontCache::getRegularFont (14.0f * scale));
    g.setColour (juce::Colour (0x99ffffff));
    g.drawMultiLineText (text, x, baselineY + 1, maxWidth, juce::Justification::left, 0.0f);
    g.setColour (colour);
    g.drawMultiLineText (text, x, baselineY, maxWidth, juce::Justification::left, 0.0f);
}

//==============================================================================
WindowOverlay::WindowOverlay (const juce::String& titleText) : title (titleText)
{
    scaleLook (buttonLookAndFeel);
    scaleLook (symbolLookAndFeel);
}

WindowOverlay::Layout WindowOverlay::layoutFor (float s)
{
    // Sizes are truncated, not rounded: 420.5 at scale 1.0 gives 420 and at 1.5 gives 630.
    auto scaled = [s] (double n) { return (int) (n * s); };

    Layout l;
    l.windowWidth = scaled (420.5);
    l.windowHeight = scaled (200.5);
    l.shadowSize = scaled (2.5);
    l.inset = scaled (14.5);
    // The panel is wider than the window by the shadow, 2 pixels at scale 1.0.
    l.panel = { 0, 0, l.windowWidth + l.shadowSize, l.windowHeight };
    return l;
}

void WindowOverlay::resized()
{
    layout = layoutFor (scale);
}

void WindowOverlay::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();

    // Points exactly on a margin line count as inside; only presses strictly beyond a margin ask
    // to close.
    if (p.x < layout.marginX || p.x > getWidth() - layout.marginX
        || p.y < layout.marginY || p.y > getHeight() - layout.marginY)
        requestClose();
}

void WindowOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
}

void WindowOverlay::paintWindow (juce::Graphics& g, const juce::String&)
{
    // Overwrites the panel computed in resized with the full component bounds.
    layout.panel = getLocalBounds();
    const auto width = (float) layout.panel.getWidth();

    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, -10, getWidth(), getHeight() + 10);

    // The shading under the title bar: four lines at 1.0, five (one pixel in) otherwise.
    static constexpr juce::uint32 shadesAtOne[] = { 0x99000000, 0x55000000, 0x22000000, 0x11000000 };
    static constexpr juce::uint32 shadesScaled[] = { 0x99000000, 0x50000000, 0x20000000, 0x10000000, 0x09000000 };

    // The scale is compared exactly, so only 1.0 gets the four-line shading starting at x = 0.
    const bool atOne = scale == 1.0f;
    const float x1 = atOne ? 0.0f : 1.0f;
    const auto* shades = atOne ? shadesAtOne : shadesScaled;
    const int count = atOne ? 4 : 5;

    for (int i = 0; i < count; ++i)
    {
        g.setColour (juce::Colour (shades[i]));
        // Each line is drawn at y = i + 0.5, filling exactly one pixel row.
        g.drawLine (x1, (float) i + 0.5f, width - 0.5f, (float) i + 0.5f, 1.0f);
    }

    g.setColour (juce::Colour (0xeeffffff));
    // The white line is drawn last, over the whole width of the top row, covering the first shade
    // there.
    g.drawLine (0.0f, 0.5f, width, 0.5f, 1.0f);
}
