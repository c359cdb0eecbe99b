#pragma once

#include "overlays/base/OverlayRequests.h"
#include "widgets/base/Scalable.h"
#include "widgets/lookandfeel/LookAndFeelOverlay.h"
#include "widgets/lookandfeel/LookAndFeelOverlayButton.h"
#include "widgets/lookandfeel/LookAndFeelOverlayVariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The base of every dialog panel, page and banner that the editor shows over
// itself or inside a dialog window. It owns the overlays' look-and-feels,
// carries the UI scale and talks to the editor in two ways: a confirmed
// choice is handed over as a typed request (OverlayRequests.h), the wish to
// be closed as a change message, in that order.
//
// Message thread only.
class AbstractOverlay : public ScalableComponent,
                        public juce::Button::Listener,
                        public juce::ChangeBroadcaster
{
public:
    AbstractOverlay();
    ~AbstractOverlay() override;

    // Who acts on this overlay's requests: the editor that shows it. An
    // overlay nobody handles sends nothing.
    using RequestHandler = std::function<void (const OverlayRequest&)>;
    void setRequestHandler (RequestHandler handler) { requestHandler = std::move (handler); }


    // The UI scale (setScale): a new one lays out and repaints; an unchanged
    // one does neither. Each overlay registers the looks that follow it.

    // A click on an overlay is swallowed and does not reach what lies below.
    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override {}
    void resized() override {}
    void buttonClicked (juce::Button*) override {}

    // One line in a box with an ellipsis when too long, embossed: first in
    // translucent white one pixel lower, then in the colour (0x55000000 when
    // useColour is false). height is the font height, already scaled.
    void drawShadowedFittedText (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height,
                                 bool bold, juce::Justification justification, bool useColour, juce::Colour colour,
                                 float fontHeight) const;

    // Text wrapped at maxWidth from the baseline y of its first line, at 14 *
    // scale, embossed in 0x99ffffff one pixel lower.
    void drawShadowedText (juce::Graphics& g, const juce::String& text, int x, int baselineY, int maxWidth,
                           juce::Colour colour) const;

protected:
    // Hands a confirmed choice to the handler through the message queue, so it
    // arrives after what was posted before it and before a close request sent
    // after it. A request whose overlay is deleted before then is dropped.
    void sendRequest (OverlayRequest request);

    // Asks the editor to close this overlay.
    void requestClose() { sendChangeMessage(); }

    looks::LookAndFeelOverlay overlayLookAndFeel;
    looks::LookAndFeelOverlayButton buttonLookAndFeel;
    looks::LookAndFeelBigLabel bigLabelLookAndFeel;
    looks::LookAndFeelOverlaySymbol symbolLookAndFeel;

private:
    RequestHandler requestHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AbstractOverlay)
};

// The panel of a dialog window: a light grey surface with a shaded top edge
// and the layout values its subclasses place their controls from. The window
// shows the title; the panel does not draw it.
class WindowOverlay : public AbstractOverlay
{
public:
    explicit WindowOverlay (const juce::String& titleText);

    const juce::String& getTitle() const noexcept { return title; }

    // The button and symbol look-and-feels follow the UI scale.

    // A click outside the panel asks to be closed; the panel covers the
    // whole overlay, so in practice every click is swallowed.
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}

    virtual void paintWindow (juce::Graphics& g, const juce::String& titleText);

    // Layout values, recomputed by every resized from the scale.
    struct Layout
    {
        int windowWidth = 420, windowHeight = 200, shadowSize = 2, inset = 14;
        int marginX = 0, marginY = 0, contentTop = 0;
        juce::Rectangle<int> panel { 0, 0, 422, 200 };
        int innerWidth() const noexcept { return windowWidth - 2 * inset; }
        int innerHeight() const noexcept { return windowHeight - 2 * inset; }
    };

    const Layout& getLayout() const noexcept { return layout; }

    [[nodiscard]] static Layout layoutFor (float scale);

protected:
    // int (n * scale) with the half already in n: use px (14.5) for 14.
    int px (double n) const noexcept { return (int) (n * scale); }

    // Sets the overlay's size from unscaled values written with their half (360.5).
    void setScaledSize (double width, double height) { setSize (px (width), px (height)); }

    juce::String title;
    Layout layout;
};
