#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The UI scale factor is 1.0, 1.25 or 1.5. A pixel constant n becomes
// trunc((n + 0.5) * scale), which for those scales is n * scale rounded half
// up. Computed in double: in float, 0.59f * 100 is 58.
[[nodiscard]] inline int scaledPixels (double n, double scale)
{
    return (int) ((n + 0.5) * scale);
}

// Rounding of a layout product as x * scale + 0.5, truncated.
[[nodiscard]] inline int roundScaled (double x, double scale)
{
    return (int) (x * scale + 0.5);
}

// The program's own look-and-feel classes live in `looks`, apart from the
// framework's names.
namespace looks
{
// Base of every look-and-feel of the program: LookAndFeel_V4 with its default
// colour scheme plus the UI scale factor, which the owner writes directly
// (then repaints or lays out the components that use it). Message thread.
class ScalableLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ScalableLookAndFeel() = default;
    ~ScalableLookAndFeel() override = default;

    float scale = 1.0f;
};
} // namespace looks

// A component whose paint and resized multiply their pixel constants by
// `scale`; owners write it, then repaint or call resized. Message thread.
class ScalableComponent : public juce::Component
{
public:
    float scale = 1.0f;
};

// A component that is told its scale: setScale stores it, marks it changed
// and lays out again; setScaleWithParts passes it on to owned parts as well.
class ScalableComp : public juce::Component
{
public:
    virtual void setScale (float newScale, bool force)
    {
        if (newScale != scale || force)
        {
            scale = newScale;
            scaleChanged = true;
            resized();
        }
    }

    // Tells the component and the parts it owns (looks, children) a new
    // scale. By default only the component itself takes it, as setScale.
    virtual void setScaleWithParts (float newScale) { setScale (newScale, false); }

    bool scaleChanged = false;
    float scale = 1.0f;
};

// A JUCE button with a UI scale; subclasses draw it in paintButton.
class ScalableButton : public juce::Button
{
public:
    explicit ScalableButton (const juce::String& name = {}) : juce::Button (name) {}

    float scale = 1.0f;
};
