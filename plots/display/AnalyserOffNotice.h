#pragma once

#include "widgets/base/Scalable.h"

// The one line the analyser display shows when its OpenGL context cannot draw
// the curves, so that an empty display does not look like silence. Transparent
// to the mouse; the owner sets its bounds and scale. Message thread.
class AnalyserOffNotice : public ScalableComponent
{
public:
    static constexpr const char* text = "OpenGL 3.3 is not available: the analyser is off";

    AnalyserOffNotice();

    void paint (juce::Graphics&) override;
};
