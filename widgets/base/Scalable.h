#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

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
// colour scheme plus the UI scale factor, which the owning Scalable writes
// when its scale changes. Message thread.
class ScalableLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ScalableLookAndFeel() = default;
    ~ScalableLookAndFeel() override = default;

    float scale = 1.0f;
};
} // namespace looks

// The base's long-standing full name, juce::ScalableLookAndFeel, stays valid
// as an alias, so code that names it so keeps compiling; the class itself is
// declared in our own namespace.
namespace juce
{
using ScalableLookAndFeel = looks::ScalableLookAndFeel;
} // namespace juce

// The one way a UI scale travels down the editor's tree. A scalable thing
// registers, once, the look-and-feels it owns and the scalable parts it
// passes the scale on to; setScale then stores the scale, writes it into
// those looks, hands it to those parts (in the order they were registered)
// and, when it changed or is forced, lets the thing react through
// scaleChanged. Nothing else writes a look's scale or a part's scale, so the
// looks and parts always carry their owner's scale. Message thread only.
class Scalable
{
public:
    Scalable() = default;
    Scalable (const Scalable&) = delete;
    Scalable& operator= (const Scalable&) = delete;
    virtual ~Scalable() = default;

    // Looks and parts take the scale whether or not it changed (force reaches
    // the parts too); the reaction runs only on a change or when forced.
    virtual void setScale (float newScale, bool force = false)
    {
        const bool changed = force || newScale != currentScale;
        currentScale = newScale;
        passOnScale (force);

        if (changed)
            scaleChanged();
    }

    [[nodiscard]] float getScale() const noexcept { return currentScale; }

protected:
    // The UI scale as the thing's own drawing and layout read it.
    const float& scale = currentScale;

    // A look-and-feel this thing owns; it takes the current scale at once.
    void scaleLook (looks::ScalableLookAndFeel& look)
    {
        if (std::find (ownLooks.begin(), ownLooks.end(), &look) == ownLooks.end())
            ownLooks.push_back (&look);

        look.scale = currentScale;
    }

    // A scalable part this thing owns and outlives; it gets every setScale.
    void scalePart (Scalable& part)
    {
        if (std::find (parts.begin(), parts.end(), &part) == parts.end())
            parts.push_back (&part);
    }

    // Writes the stored scale into the looks, then hands it to the parts.
    void passOnScale (bool force = false)
    {
        for (auto* look : ownLooks)
            look->scale = currentScale;

        for (auto* part : parts)
            part->setScale (currentScale, force);
    }

    // For a thing whose own entry point chooses the scale first (the
    // editor): stores it without passing it on.
    void storeScale (float newScale) noexcept { currentScale = newScale; }

    // The reaction to a new scale: lay out, repaint, resize.
    virtual void scaleChanged() {}

private:
    float currentScale = 1.0f;
    std::vector<looks::ScalableLookAndFeel*> ownLooks;
    std::vector<Scalable*> parts;
};

// The component flavour: a new scale lays it out again and repaints it
// unless it reacts otherwise.
class ScalableComponent : public juce::Component,
                          public Scalable
{
protected:
    void scaleChanged() override
    {
        resized();
        repaint();
    }
};

// The same base under the name the plot configuration parts know it by.
using ScalableComp = ScalableComponent;

// A JUCE button with a UI scale; subclasses draw it in paintButton.
class ScalableButton : public juce::Button,
                       public Scalable
{
public:
    explicit ScalableButton (const juce::String& name = {}) : juce::Button (name) {}

protected:
    void scaleChanged() override { repaint(); }
};
