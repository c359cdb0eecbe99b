#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small blue badge with a white exclamation mark, shown beside a menu or
// setting that needs the user's attention. Message thread.
class MenuMarker : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
};
