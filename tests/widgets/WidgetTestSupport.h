#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// Drawing probes for the widget tests: images are compared by per-channel
// tolerances, flat areas, darkest pixels and ink bounding boxes, never by
// exact glyph pixels (FreeType draws them differently from other renderers).
namespace WidgetTest
{
inline constexpr float uiScales[] = { 1.0f, 1.25f, 1.5f };

// The dark background the controls are drawn on in the editor.
inline const juce::Colour backdrop { 0xff202224 };

[[nodiscard]] juce::Image makeImage (int width, int height, juce::Colour fill = backdrop);

// Renders a component (with its children) into a new ARGB image.
[[nodiscard]] juce::Image render (juce::Component& component, juce::Colour fill = backdrop);

// The largest per-channel difference (alpha, red, green, blue).
[[nodiscard]] int channelDistance (juce::Colour a, juce::Colour b);

// `src` composited over opaque `dst`, as the renderer blends it.
[[nodiscard]] juce::Colour over (juce::Colour dst, juce::Colour src);

// Bounding box of the pixels that pass `isInk`; nothing when none do.
[[nodiscard]] std::optional<juce::Rectangle<int>> inkBounds (const juce::Image& image, const std::function<bool (juce::Colour)>& isInk,
                                                             juce::Rectangle<int> within = {});

[[nodiscard]] bool isLight (juce::Colour c);

// How many pixels of the two images differ by more than `tolerance`.
[[nodiscard]] int countDifferences (const juce::Image& a, const juce::Image& b, int tolerance = 2);

// A mouse event on `component` from the main mouse source.
[[nodiscard]] juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                           juce::ModifierKeys mods, juce::Point<float> downPosition, bool dragged = false);

// Records how often a component's cached image is invalidated: a stand-in
// for counting repaints of a buffered component.
struct RepaintRecorder : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++wholeRepaints; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
    void releaseResources() override {}

    int wholeRepaints = 0;
    juce::RectangleList<int> areas;
    [[nodiscard]] int count() const { return wholeRepaints + areas.getNumRectangles(); }
    void reset() { wholeRepaints = 0; areas.clear(); }
};

// Installs `lookAndFeel` as the process default for the scope, so texts made
// from font names use our typefaces; clears it again before the look-and-feel
// goes.
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel);
    ~ScopedDefaultLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};
} // namespace WidgetTest
