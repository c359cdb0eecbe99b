#include "editor/base/SwitchableTooltipWindow.h"

SwitchableTooltipWindow::SwitchableTooltipWindow()
    : juce::TooltipWindow (nullptr, delayMs)
{
    setOpaque (false);
}

void SwitchableTooltipWindow::setTipsEnabled (bool shouldShowTips)
{
    tipsEnabled = shouldShowTips;

    if (! tipsEnabled)
        hideTip();
}

juce::String SwitchableTooltipWindow::getTipFor (juce::Component& component)
{
    return tipsEnabled ? juce::TooltipWindow::getTipFor (component) : juce::String();
}

Curtain::Curtain() = default;

void Curtain::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}
