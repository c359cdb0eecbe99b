#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window. JUCE 7's TooltipWindow keeps showing tips while
// disabled, so this one answers no tip at all while its tips are switched
// off (an overlay covers the toolbar then).
//
// Message thread only.
class SwitchableTooltipWindow final : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 700;

    SwitchableTooltipWindow();

    void setTipsEnabled (bool shouldShowTips);
    bool areTipsEnabled() const noexcept { return tipsEnabled; }

    juce::String getTipFor (juce::Component& component) override;

private:
    bool tipsEnabled = true;
};

// The black cover over the whole editor during its first frames.
class Curtain final : public juce::Component
{
public:
    Curtain();
    void paint (juce::Graphics& g) override;
};
