#pragma once

#include "overlays/base/AbstractOverlay.h"
#include "overlays/base/EditorHooks.h"
#include "overlays/help/DynamicHelpTip.h"
#include "overlays/help/HelpAreaList.h"
#include "overlays/help/HelpEnvironment.h"
#include "overlays/help/HelpHoverTracker.h"
#include "overlays/help/HelpResources.h"

// The inline help: an invisible overlay over the whole editor that lets
// every click through and only watches the mouse. The editor registers its
// help areas on it (each a rectangle with a help key); when the mouse rests
// on an area, the overlay shows a DynamicHelpTip beside it with the key's
// title and description. Switching help off deletes the overlay and its tip.
//
// Calling order by the editor: construct, register the help areas, listen,
// set the scale, set the bounds to the editor's whole area, show it on top.
//
// Message thread only.
class DynamicHelpOverlay : public AbstractOverlay,
                           public HelpAreaSink,
                           private juce::Timer,
                           private HelpTipActions
{
public:
    static constexpr int tickIntervalMs = 100;
    // The alert raised when the user's help file cannot be used.
    static constexpr const char* fileErrorTitle = "Help.json Error";

    // Loads the help texts of the product (an alert tells when the user's
    // help file is broken), puts the hidden tip on the desktop and starts
    // the timer.
    explicit DynamicHelpOverlay (const juce::String& productName,
                                 const HelpEnvironment& environment = HelpEnvironment::desktop());
    ~DynamicHelpOverlay() override;

    // Help areas, in the editor's coordinates; the first added wins where they overlap.
    void clearHelpAreas() override;
    void addHelpArea (juce::Rectangle<int> bounds, const juce::String& helpKey, int side) override;
    [[nodiscard]] int findHelpAreaAt (juce::Point<int> p) const { return areas.findAt (p); }
    [[nodiscard]] const HelpAreaList& getHelpAreas() const noexcept { return areas; }

    // Shows the tip for the hovered area; nothing when its key has no help.
    void showTipForArea();

    // The UI scale (setScale) reaches the look-and-feel and the tip in any
    // case; a change lays the overlay out and repaints it.
    void resized() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}

    // One step of the timer; tests call it to drive the help tick by tick.
    void tick();

    [[nodiscard]] DynamicHelpTip& getTip() noexcept { return tip; }
    [[nodiscard]] const HelpHoverTracker& getTracker() const noexcept { return tracker; }
    [[nodiscard]] const HelpResources& getResources() const noexcept { return resources; }

private:
    void timerCallback() override { tick(); }

    bool isTipVisible() const override { return tip.isVisible(); }
    void hideTip() override { tip.setVisible (false); }
    void showTipForHoveredArea() override { showTipForArea(); }
    void resetPointerShift() override { tip.resetPointerShift(); }
    void placeTip() override;

    void reportBrokenUserFile (const juce::String& reason);

    const HelpEnvironment& environment;
    DynamicHelpTip tip;
    HelpResources resources;
    HelpAreaList areas;
    HelpHoverTracker tracker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicHelpOverlay)
};
