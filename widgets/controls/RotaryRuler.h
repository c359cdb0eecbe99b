#pragma once

#include "widgets/base/Scalable.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tick ring around a knob: `tickCount` + 1 ticks over `sweepAngle`
    degrees from `startAngle` (clockwise from 12 o'clock), end markers, an
    optional marker at a normalised value (the parameter's default), an optional
    dark track, a horizontal fade and a drop shadow. It is drawn in the square
    `ringBounds` at the top of the component, centred across its width.

    Buffered to an image; lets every mouse click through. Message thread only.
*/
class RotaryRuler : public ScalableComponent
{
public:
    RotaryRuler();
    ~RotaryRuler() override;

    // The normalised range the marker value is placed in; repaints on a change.
    void setRange (float newMin, float newMax);

    // The UI scale (setScale) lays the ring out again and repaints it when it
    // changed.

    // Moves the value marker (none unless above 0); repaints on a change.
    void setMarkerValue (float value);
    void setDefaultMarker (float normalisedPosition) { setMarkerValue (normalisedPosition); }

    void paint (juce::Graphics&) override;
    void resized() override;

    float startAngle = -132.0f;
    float sweepAngle = 264.0f;
    float margin = 0.0f; // unscaled pixels
    float markerValue = -1.0f;
    float rangeMin = 0.0f, rangeMax = 1.0f;
    bool showTrack = false;
    int tickCount = 48;
    juce::Colour tickColour { 0xddffffff };
    juce::Colour shadowColour { 0x55000000 };
    int fadeMode = 0; // 0 fades in towards the right, 1 fades out, other values no fade
    float maxDiameter = 0.0f; // 0: no limit
    juce::Rectangle<float> ringBounds;

private:
    [[nodiscard]] juce::FillType fade (juce::Colour colour) const;
    [[nodiscard]] float tickWidth() const;
    void paintTicks (juce::Graphics&);
    void paintMarkers (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE (RotaryRuler)
};
