#pragma once

#include "widgets/base/Scalable.h"

// The maker's mark above the product lettering "BRACKWATER" and the maker
// lettering "SABLE MOOR LABS", hanging from the bottom of the component.
// Buffered to an image, transparent to the mouse. The owner sets its bounds
// and scale. Message thread.
class Logo : public ScalableComponent
{
public:
    Logo();

    void paint (juce::Graphics&) override;

    // The mark's outline in its own coordinates (seven closed shapes).
    [[nodiscard]] static const juce::Path& markPath();

    // Where paint puts things, for a component of the given height.
    struct Layout
    {
        int centreX;                   // A
        int makerBaseline;             // B
        int productBaseline;
        juce::Rectangle<int> markBox;
    };
    [[nodiscard]] static Layout layoutFor (int height, float scale);
};
