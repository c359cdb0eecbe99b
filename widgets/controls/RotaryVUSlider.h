#pragma once

#include "widgets/controls/BetterSlider.h"

/**
    A parameter-bound knob with a meter arc drawn over it: a ring segment
    covering [meterLow, meterHigh] of the knob's sweep in `meterColour`. The
    arc is rebuilt only when the range changes, and only the sector between
    the old and the new end is repainted, so a steady meter costs nothing.

    Only RotaryVUSlider2, which supplies the drawing and the layout, is created.
    Message thread only.
*/
class RotaryVUSlider : public BetterSlider
{
public:
    explicit RotaryVUSlider (const juce::String& name = {});
    ~RotaryVUSlider() override;

    // Clamps both ends to 0..1 and orders them; rebuilds the arc (repainting
    // what changed) only when they differ from the shown range.
    void setMeterRange (float low, float high);

    // The arc's thickness factor; it takes effect when the arc is next rebuilt.
    void setMeterThickness (float thickness);

    // Repaints only when the colour changes.
    void setMeterColour (juce::Colour colour);

    virtual void rebuildMeterArcs();

    float meterThickness = 1.0f;
    juce::Colour meterColour { 0xffff0000 };
    float meterLow = 1.0f, meterHigh = 1.0f;
    float drawnLow = 0.0f, drawnHigh = 0.0f; // the ends of the arc last built
    juce::Path meterPath;

    // When on, knob and meter are drawn over the children instead of in the
    // normal paint pass.
    bool paintOverChildrenMode = false;

protected:
    // Half the meter's sweep in degrees, either side of 12 o'clock.
    [[nodiscard]] virtual float meterHalfSweep() const { return 132.0f; }

    void drawKnobAndMeter (juce::Graphics&);

private:
    [[nodiscard]] float meterAngle (float value) const;
    void repaintSector (float fromValue, float toValue, float innerProportion);

    JUCE_DECLARE_NON_COPYABLE (RotaryVUSlider)
};

// The editor's main knob: the meter spans the knob's full 280-degree track.
class RotaryVUSlider2 : public RotaryVUSlider
{
public:
    RotaryVUSlider2();

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

protected:
    [[nodiscard]] float meterHalfSweep() const override { return 140.0f; }
};
