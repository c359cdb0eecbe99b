#pragma once

#include "widgets/base/Scalable.h"

// The corner grip of a resizable editor: a faint triangle in the bottom-right
// corner, the same whatever the mouse does. The owner makes it take no clicks
// so the resizing drag reaches the editor. Message thread.
class ResizeHandle : public ScalableButton
{
public:
    ResizeHandle() = default;

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
};
