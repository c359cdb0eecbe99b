#pragma once

#include "overlays/base/AbstractOverlay.h"

// A one-line notice across the top of the editor in a light tint of the
// caller's colour, with a close toggle at its right end. A click on the text
// sends the banner's action string (and the banner stays) or, without an
// action, closes the banner; with a timeout the banner closes itself.
//
// Message thread only.
class InfoBanner final : public AbstractOverlay,
                         private juce::Timer
{
public:
    // Clicks this far from the right edge (unscaled) belong to the close toggle.
    static constexpr int closeZoneWidth = 34;

    InfoBanner (juce::Colour colour, const juce::String& text, const juce::String& action, int timeoutMs);
    ~InfoBanner() override;

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getAction() const noexcept { return action; }
    juce::Colour getColour() const noexcept { return colour; }
    juce::ToggleButton& getCloseToggle() noexcept { return closeToggle; }

    // Two thirds of the way from the colour to white, alpha kept.
    [[nodiscard]] static juce::Colour tintOf (juce::Colour colour);

    void setScale (float newScale, bool force = false) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void timerCallback() override;
    void close();

    juce::ToggleButton closeToggle;
    juce::Colour colour;
    juce::String action;
    juce::String text;
};
