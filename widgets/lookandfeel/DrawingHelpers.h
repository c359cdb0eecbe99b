#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Small pieces shared by the look-and-feels of this folder. Message thread.
namespace LnfDraw
{
// v * scale truncated toward zero, for the constants our drawing code scales
// without the half (a constant written with the half uses scaledPixels).
[[nodiscard]] inline int truncScaled (double v, double scale)
{
    return (int) (v * scale);
}

// Rounds to the nearest integer, halves to the even neighbour.
[[nodiscard]] inline int roundHalfEven (double v)
{
    return (int) std::nearbyint (v);
}

// The colour with its 8-bit alpha multiplied and rounded to the nearest integer
// (halves to even), at most 255. Integer arithmetic on purpose: going through
// JUCE's float alpha can land one unit off.
[[nodiscard]] inline juce::Colour withAlphaTimes (juce::Colour colour, double factor)
{
    const int alpha = juce::jlimit (0, 255, roundHalfEven (colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

// Half the alpha when the component (or one of its parents) is disabled.
[[nodiscard]] inline juce::Colour dimmedUnlessEnabled (juce::Colour colour, const juce::Component& component)
{
    return component.isEnabled() ? colour : withAlphaTimes (colour, 0.5);
}

// Draws everything made while it lives at half opacity when `dim` is set. A
// scope opened inside another one does nothing, so a disabled drawing that
// calls another disabled drawing is halved once, not twice.
class HalfOpacityScope
{
public:
    HalfOpacityScope (juce::Graphics& graphics, bool dim) : g (graphics)
    {
        if (dim && depth() == 0)
        {
            g.beginTransparencyLayer (0.5f);
            opened = true;
            ++depth();
        }
    }

    ~HalfOpacityScope()
    {
        if (opened)
        {
            --depth();
            g.endTransparencyLayer();
        }
    }

private:
    static int& depth()
    {
        static int openScopes = 0; // message thread only
        return openScopes;
    }

    juce::Graphics& g;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE (HalfOpacityScope)
};

// The scroll arrow of a long popup menu: the menu background fading out
// towards the outer edge, and a triangle pointing up or down.
void drawMenuScrollArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow,
                          juce::Colour background, juce::Colour arrow);

// A tooltip's box: background, a 1-pixel frame and the laid-out text.
void drawTooltipBox (juce::Graphics& g, const juce::TextLayout& layout, int width, int height,
                     juce::Colour background, juce::Colour outline);

// A tooltip text laid out with balanced line lengths.
[[nodiscard]] juce::TextLayout layoutTooltip (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                              juce::Justification justification, float maxWidth);

// The width of a toggle button's text, rounded up, measured with a font made
// from a height alone (so its typeface is the default look-and-feel's).
[[nodiscard]] int toggleTextWidth (const juce::ToggleButton& button, float fontHeight);
} // namespace LnfDraw
