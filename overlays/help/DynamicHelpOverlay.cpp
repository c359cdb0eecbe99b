/*
 * Runs the inline help. A 100 ms timer reads window focus, the mouse position, the click and wheel
 * counters and the button state from the environment, and hands them to the hover tracker together
 * with the registered areas. The tracker calls back through the private HelpTipActions methods to
 * hide, show or place the tip. Showing a tip looks up the hovered area's key in the loaded
 * resources, fills the tip, and moves its desktop window beside the area in screen coordinates.
 */
#include "overlays/help/DynamicHelpOverlay.h"

#include "editor/services/PromptLayer.h"
#include "overlays/help/HelpTipGeometry.h"

DynamicHelpOverlay::DynamicHelpOverlay (const juce::String& productName, const HelpEnvironment& helpEnvironment)
    : environment (helpEnvironment)
{
    // Clicks go through to the controls below; nothing is drawn to buffer.
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (false);

    resources = HelpResources::load (productName);

    tip.setTarget (this);
    tip.setEnvironment (environment);
    scaleLook (overlayLookAndFeel);
    scalePart (tip);
    tip.setScale (scale);
    tip.setVisible (false);
    // The tip is its own temporary desktop window that ignores mouse clicks and key presses, so it
    // can reach past the editor's bounds without taking input.
    tip.addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks
                      | juce::ComponentPeer::windowIgnoresKeyPresses);
    tip.setAlwaysOnTop (true);

    if (const auto& error = resources.getUserFileError())
        reportBrokenUserFile (*error);

    startTimer (tickIntervalMs);
}

DynamicHelpOverlay::~DynamicHelpOverlay()
{
    stopTimer();
}

void DynamicHelpOverlay::reportBrokenUserFile (const juce::String& reason)
{
    PromptLayer::get().showNotice (PromptLayer::Kind::plain, fileErrorTitle, reason, "Ok", this);
}

void DynamicHelpOverlay::clearHelpAreas()
{
    areas.clear();
}

void DynamicHelpOverlay::addHelpArea (juce::Rectangle<int> bounds, const juce::String& helpKey, int side)
{
    areas.add (bounds, helpKey, side);
}

void DynamicHelpOverlay::showTipForArea()
{
    const auto area = areas.get (tracker.hoveredArea);
    const auto text = resources.lookup (area.key);

    // A key without help text leaves the tip as it was.
    if (! text.has_value())
        return;

    // Area, title and description are set before placeTip, because placing the tip uses the size
    // of the description box that setDescription produces.
    tip.setArea (area.bounds, area.side);
    tip.setTitle (text->title);
    tip.setDescription (text->description);
    placeTip();
    // Transparency is set before the window is shown, so a blind tip is never drawn opaque first.
    tip.setInvisible (text->isBlind());
    tip.setVisible (true);
    tip.getDescriptionBox().setVisible (true);
}

void DynamicHelpOverlay::placeTip()
{
    // placeNextTo returns the body in this overlay's coordinates. windowBounds turns it into the
    // window's area, and localAreaToGlobal converts that to screen coordinates, which is what a
    // desktop window's bounds use.
    const auto window = HelpTipGeometry::windowBounds (tip.placeNextTo(), scale);
    tip.setBounds (localAreaToGlobal (window));
}

void DynamicHelpOverlay::resized()
{
    // The tip is at most width / 2.4 wide, capped at 360: a 600 wide editor gives 250, and a 1000
    // wide one gives 416, which is capped to 360.
    tip.setMaxWidth (juce::jmin ((int) ((float) getWidth() / 2.4f), 360));
    repaint();
    tracker.forgetAreas();
}

void DynamicHelpOverlay::tick()
{
    HelpHoverTracker::Tick input;
    input.windowHasFocus = environment.windowHasFocus (*this);
    // The screen mouse position is converted into this overlay's coordinates, the ones the help
    // areas are given in.
    input.mouse = getLocalPoint (nullptr, environment.mousePositionOnScreen());
    input.clickCounter = environment.mouseClickCounter();
    input.wheelCounter = environment.mouseWheelCounter();
    input.mouseButtonDown = environment.isMouseButtonDown();
    tracker.tick (input, areas, *this);
}
