#pragma once

#include "plots/rulers/Ruler.h"

// The scale -1 .. +1 beside the plot's correlation bars: +1 on the top row,
// -1 on the bottom row. Message thread.
class CorrelationRuler : public ScalableComponent
{
public:
    // The five labels from -1 (bottom) to +1 (top) for the current size.
    [[nodiscard]] std::vector<RulerLabel> labels() const;

    void paint (juce::Graphics&) override;
    void resized() override {}
};

// The faint caption "<> Corr." of the correlation bars. Message thread.
class CorrelationTitle : public ScalableComponent
{
public:
    static constexpr const char* caption = "<> Corr.";

    void paint (juce::Graphics&) override;
    void resized() override {}
};
