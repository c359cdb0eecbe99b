/*
 * Builds and runs the notice banner. The constructor wires up the close toggle and, for a non-zero
 * timeout, a timer. The timer, the toggle and a click on text without an action all end in
 * close(), and paint and resized place the text and toggle from the scale.
 */
#include "overlays/base/InfoBanner.h"

#include "widgets/style/IconFont.h"

InfoBanner::InfoBanner (juce::Colour bannerColour, const juce::String& noticeText, const juce::String& actionText,
                        int timeoutMs)
    : colour (bannerColour), action (actionText), text (noticeText)
{
    closeToggle.setButtonText (iconGlyphText (IconGlyph::cross));
    closeToggle.setLookAndFeel (&symbolLookAndFeel);
    scaleLook (symbolLookAndFeel);
    addAndMakeVisible (closeToggle);
    closeToggle.addListener (this);
    setOpaque (true);

    // Zero means no timeout; a negative timeout is raised to 1 ms, so the banner closes on the
    // first tick.
    if (timeoutMs != 0)
        startTimer (std::max (1, timeoutMs));
}

InfoBanner::~InfoBanner()
{
    closeToggle.setLookAndFeel (nullptr);
}

juce::Colour InfoBanner::tintOf (juce::Colour c)
{
    // Moves each channel two thirds of the way to 255: 0 becomes 170, 150 becomes 220, and 255
    // stays.
    auto lighten = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (float) (255 - v) * 0.33333334f); };
    return juce::Colour (lighten (c.getRed()), lighten (c.getGreen()), lighten (c.getBlue()), c.getAlpha());
}

void InfoBanner::setScale (float newScale, bool force)
{
    AbstractOverlay::setScale (newScale, force);
    repaint();
}

void InfoBanner::close()
{
    // Stopping the timer first keeps a later tick from sending a second close request.
    stopTimer();
    requestClose();
}

void InfoBanner::timerCallback()
{
    close();
}

void InfoBanner::mouseUp (const juce::MouseEvent& event)
{
    // closeZoneWidth is compared in pixels without the scale: on a 400 px banner, a press at x 366
    // or more is left to the close toggle.
    if (juce::roundToInt (event.getMouseDownX()) >= getWidth() - closeZoneWidth)
        return;

    if (action.isNotEmpty())
        sendActionMessage (action);
    else
        close();
}

void InfoBanner::buttonClicked (juce::Button* button)
{
    // A click on the toggle is ignored while any desktop animation runs.
    if (button == &closeToggle && ! juce::Desktop::getInstance().getAnimator().isAnimating())
        close();
}

void InfoBanner::paint (juce::Graphics& g)
{
    g.fillAll (tintOf (colour));
    drawShadowedFittedText (g, text, 6, 3, getWidth() - (int) (40.5f * scale), getHeight() - (int) (6.5f * scale),
                            false, juce::Justification::centredLeft, true, juce::Colour (0xff000000),
                            15.5f * scale);
}

void InfoBanner::resized()
{
    const int size = (int) (20.5f * scale);
    closeToggle.setBounds (getWidth() - (int) (3.5f * scale) - size, (int) (3.5f * scale), size,
                           getHeight() - (int) (6.5f * scale));
}
