#include "overlays/base/AbstractOverlay.h"
#include "overlays/base/InfoBanner.h"
#include "overlays/base/KVLDialog.h"
#include "tests/common/MessagePump.h"
#include "tests/overlays/OverlayLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace looks;

// The overlay base, the dialog window and the info banner.

namespace
{
class CountingOverlay final : public WindowOverlay
{
public:
    CountingOverlay() : WindowOverlay ("TEST") { setSize (300, 120); }
    void resized() override
    {
        ++layouts;
        WindowOverlay::resized();
    }
    void setScale (float s, bool force = false) override
    {
        WindowOverlay::setScale (s, force);
        setSize ((int) (300.5f * s), (int) (120.5f * s));
    }
    looks::ScalableLookAndFeel& buttonLook() { return buttonLookAndFeel; }
    looks::ScalableLookAndFeel& symbolLook() { return symbolLookAndFeel; }
    int layouts = 0;
};

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> downAt)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), downAt, juce::ModifierKeys(), 0.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), downAt,
                             juce::Time::getCurrentTime(), 1, false);
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// A timeout of the test's own beside a banner's: fires once, as the banner's
// does, with a change message.
class BannerTimeoutMark final : public juce::ChangeBroadcaster,
                                private juce::Timer
{
public:
    explicit BannerTimeoutMark (int milliseconds) { startTimer (milliseconds); }
    ~BannerTimeoutMark() override { stopTimer(); }

private:
    void timerCallback() override
    {
        stopTimer();
        sendChangeMessage();
    }
};

// The names of the banners and marks in the order their change messages came.
struct BannerTimeoutOrder final : juce::ChangeListener
{
    void listenTo (juce::ChangeBroadcaster& source, const std::string& name)
    {
        names[&source] = name;
        source.addChangeListener (this);
    }

    [[nodiscard]] bool has (const std::string& name) const
    {
        return std::find (sources.begin(), sources.end(), name) != sources.end();
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override { sources.push_back (names[source]); }

    std::map<juce::ChangeBroadcaster*, std::string> names;
    std::vector<std::string> sources;
};
} // namespace

TEST (WindowOverlay, LayoutValuesAtEachScale)
{
    struct Case
    {
        float scale;
        int width, height, shadow, inset, innerWidth, innerHeight;
    };

    for (const auto& c : { Case { 1.0f, 420, 200, 2, 14, 392, 172 }, Case { 1.25f, 525, 250, 3, 18, 489, 214 },
                           Case { 1.5f, 630, 300, 3, 21, 588, 258 } })
    {
        const auto l = WindowOverlay::layoutFor (c.scale);
        EXPECT_EQ (l.windowWidth, c.width) << c.scale;
        EXPECT_EQ (l.windowHeight, c.height) << c.scale;
        EXPECT_EQ (l.shadowSize, c.shadow) << c.scale;
        EXPECT_EQ (l.inset, c.inset) << c.scale;
        EXPECT_EQ (l.innerWidth(), c.innerWidth) << c.scale;
        EXPECT_EQ (l.innerHeight(), c.innerHeight) << c.scale;
        EXPECT_EQ (l.panel, juce::Rectangle<int> (0, 0, c.width + c.shadow, c.height));
    }
}

TEST (WindowOverlay, SameScaleLaysNothingOutButStillScalesItsLooks)
{
    CountingOverlay overlay;
    overlay.setScale (1.25f);
    const int layouts = overlay.layouts;
    EXPECT_EQ (overlay.getWidth(), 375);

    overlay.buttonLook().scale = 1.0f;
    overlay.symbolLook().scale = 1.0f;
    overlay.setScale (1.25f);
    EXPECT_EQ (overlay.layouts, layouts) << "no layout for an unchanged scale";
    EXPECT_EQ (overlay.buttonLook().scale, 1.25f);
    EXPECT_EQ (overlay.symbolLook().scale, 1.25f);
}

TEST (WindowOverlay, AClickOnThePanelNeverClosesIt)
{
    CountingOverlay overlay;
    OverlayLog log;
    overlay.addChangeListener (&log);

    for (const auto p : { juce::Point<float> (0, 0), juce::Point<float> (150, 60), juce::Point<float> (299, 119) })
        overlay.mouseDown (mouseAt (overlay, p));

    MessagePump::flush();
    EXPECT_EQ (log.closeRequests, 0);
}

TEST (WindowOverlay, PanelAndTopEdgeShading)
{
    struct Case
    {
        float scale;
        int shadedRows;
        int firstShadedColumn;
    };

    for (const auto& c : { Case { 1.0f, 4, 0 }, Case { 1.25f, 5, 1 }, Case { 1.5f, 5, 1 } })
    {
        CountingOverlay overlay;
        overlay.setScale (c.scale);
        const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds(), false, 1.0f);

        // The flat panel.
        EXPECT_EQ (pixel (image, overlay.getWidth() / 2, overlay.getHeight() / 2), juce::Colour (0xffeeeeee));

        // Each shaded row is darker than the next; the row after them is plain panel.
        const int x = overlay.getWidth() / 2;
        for (int row = 1; row < c.shadedRows; ++row)
            EXPECT_LT (pixel (image, x, row).getBrightness(), pixel (image, x, row + 1).getBrightness() + 1e-6f)
                << c.scale << " row " << row;
        EXPECT_LT (pixel (image, x, c.shadedRows - 1).getRed(), 0xee) << c.scale;
        EXPECT_NEAR (pixel (image, x, c.shadedRows).getRed(), 0xee, 2) << c.scale;

        // At 1.0 the shading reaches the left edge; otherwise it starts one pixel in.
        EXPECT_EQ (pixel (image, 0, 2).getRed() < 0xe0, c.firstShadedColumn == 0) << c.scale;
    }
}

TEST (AbstractOverlay, FittedTextEndsInAnEllipsisAndWrappedTextWraps)
{
    CountingOverlay overlay;
    juce::Image narrow (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (narrow);
        overlay.drawShadowedFittedText (g, "A rather long line that cannot fit", 0, 0, 80, 20, false,
                                        juce::Justification::centredLeft, true, juce::Colours::black, 14.0f);
    }

    // Ink reaches the right end of the box (the ellipsis) but nothing is drawn beyond it.
    auto inkInColumn = [] (const juce::Image& img, int x)
    {
        for (int y = 0; y < img.getHeight(); ++y)
            if (img.getPixelAt (x, y).getAlpha() > 0x80 && img.getPixelAt (x, y).getBrightness() < 0.5f)
                return true;
        return false;
    };

    bool inkNearEnd = false;
    for (int x = 60; x < 80; ++x)
        inkNearEnd = inkNearEnd || inkInColumn (narrow, x);
    EXPECT_TRUE (inkNearEnd);

    juce::Image tall (juce::Image::ARGB, 100, 120, true);
    {
        juce::Graphics g (tall);
        overlay.drawShadowedText (g, "one two three four five six seven eight nine ten", 0, 14, 100,
                                  juce::Colours::black);
    }

    int lastInkRow = 0;
    for (int y = 0; y < tall.getHeight(); ++y)
        for (int x = 0; x < tall.getWidth(); ++x)
            if (tall.getPixelAt (x, y).getAlpha() > 0x80 && tall.getPixelAt (x, y).getBrightness() < 0.5f)
                lastInkRow = y;
    EXPECT_GT (lastInkRow, 30) << "the text wrapped onto further lines";
}

//==============================================================================
TEST (KVLDialog, TitleBarFollowsTheScaleAndTheWindowFollowsItsPanel)
{
    auto* panel = new CountingOverlay();
    KVLDialog dialog ("TEST", panel, 1.0f);

    EXPECT_TRUE (dialog.isVisible());
    // Not modal in the framework's sense, which would hold the whole process
    // (the editor keeps its own input away while the dialog is open).
    EXPECT_FALSE (dialog.isCurrentlyModal());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (dialog.getDesktopWindowStyleFlags() & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
    EXPECT_FALSE (dialog.isResizable());

    struct Case
    {
        float scale;
        int titleBar;
    };

    for (const auto& c : { Case { 1.25f, 38 }, Case { 1.5f, 45 }, Case { 1.0f, 30 } })
    {
        dialog.setScale (c.scale);
        panel->setScale (c.scale);
        EXPECT_EQ (dialog.getTitleBarHeight(), c.titleBar) << c.scale;

        const auto border = dialog.getBorderThickness();
        EXPECT_EQ (dialog.getWidth(), panel->getWidth() + border.getLeftAndRight()) << c.scale;
        EXPECT_EQ (dialog.getHeight(), panel->getHeight() + c.titleBar + border.getTopAndBottom()) << c.scale;
    }

    // An unchanged scale changes nothing, not even a title bar set by hand.
    dialog.setTitleBarHeight (12);
    dialog.setScale (1.0f);
    EXPECT_EQ (dialog.getTitleBarHeight(), 12);
}

TEST (KVLDialog, CloseButtonTellsTheLastListenerFirstAndStopsWhenDeleted)
{
    struct Listener : KVLDialog::Listener
    {
        Listener (std::vector<int>& l, int i, bool del) : log (l), id (i), deletes (del) {}
        void dialogClosed (KVLDialog* d) override
        {
            log.push_back (id);
            if (deletes)
                delete d;
        }
        std::vector<int>& log;
        int id;
        bool deletes;
    };

    std::vector<int> log;
    Listener keeps1 (log, 1, false), keeps2 (log, 2, false), deleter (log, 3, true);

    auto* dialog = new KVLDialog ("TEST", new CountingOverlay(), 1.0f);
    juce::Component::SafePointer<juce::Component> watch (dialog);
    dialog->addListener (&keeps1);
    dialog->addListener (&deleter);
    dialog->addListener (&keeps2);
    dialog->addListener (&keeps2); // once only

    dialog->closeButtonPressed();
    EXPECT_EQ (log, (std::vector<int> { 2, 3 }));
    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (KVLDialog, EscapeThroughItsWindowClosesItAsItsCloseButtonDoes)
{
    struct Closer : KVLDialog::Listener
    {
        void dialogClosed (KVLDialog* d) override
        {
            ++calls;
            delete d;
        }
        int calls = 0;
    };

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool closes;
    };

    for (const auto& c : { Case { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
                           Case { "Return", juce::KeyPress (juce::KeyPress::returnKey), false },
                           Case { "a letter", juce::KeyPress ('x'), false } })
    {
        Closer closer;
        auto* dialog = new KVLDialog ("TEST", new CountingOverlay(), 1.0f);
        juce::Component::SafePointer<juce::Component> watch (dialog);
        dialog->addListener (&closer);
        ASSERT_NE (dialog->getPeer(), nullptr);

        dialog->getPeer()->handleKeyPress (c.key);
        EXPECT_EQ (closer.calls, c.closes ? 1 : 0) << c.what;
        EXPECT_EQ (watch.getComponent() == nullptr, c.closes) << c.what;
        delete watch.getComponent();
    }
}

TEST (KVLDialog, CentringKeepsTheWindowOnItsDisplay)
{
    KVLDialog dialog ("TEST", new CountingOverlay(), 1.0f);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;

    dialog.centreAround (area.getCentre());
    EXPECT_EQ (dialog.getBounds().getCentre(), area.getCentre());

    dialog.centreAround (area.getBottomRight() - juce::Point<int> (2, 2));
    EXPECT_TRUE (area.contains (dialog.getBounds())) << dialog.getBounds().toString();
}

//==============================================================================
TEST (InfoBanner, TintIsTwoThirdsTowardsWhite)
{
    struct Case
    {
        juce::uint32 colour, tint;
    };

    for (const auto& c : { Case { 0xff9acd32, 0xffddeeba }, Case { 0xffcdff80, 0xffeeffd4 },
                           Case { 0xff000000, 0xffaaaaaa }, Case { 0x80ffffff, 0x80ffffff } })
        EXPECT_EQ (InfoBanner::tintOf (juce::Colour (c.colour)).getARGB(), c.tint) << std::hex << c.colour;

    InfoBanner banner (juce::Colour (0xff9acd32), "Text", {}, 0);
    banner.setBounds (0, 0, 400, 28);
    const auto image = banner.createComponentSnapshot (banner.getLocalBounds(), false, 1.0f);
    const auto flat = image.getPixelAt (300, 14);
    EXPECT_NEAR (flat.getRed(), 0xdd, 1);
    EXPECT_NEAR (flat.getGreen(), 0xee, 1);
    EXPECT_NEAR (flat.getBlue(), 0xba, 1);
}

TEST (InfoBanner, ClicksOnTheTextSendTheRequestOrClose)
{
    struct Case
    {
        bool hasRequest;
        float scale;
        float x;
        int changes;
        int actions;
    };

    const Case cases[] = {
        { false, 1.0f, 10.0f, 1, 0 },           // no request: closes
        { true, 1.0f, 10.0f, 0, 1 },            // a request: sent, banner stays
        { true, 1.0f, 365.0f, 0, 1 },           // just left of the close zone
        { true, 1.0f, 366.0f, 0, 0 },           // in the rightmost 34 pixels: nothing
        { false, 1.5f, 380.0f, 0, 0 },          // the zone is not scaled
        { false, 1.25f, 365.4f, 1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto request = c.hasRequest ? std::optional<OverlayRequest> (OverlayRequests::OpenProductPage {})
                                          : std::nullopt;
        InfoBanner banner (juce::Colours::white, "Text", request, 0);
        banner.setBounds (0, 0, 400, 30);
        banner.setScale (c.scale);
        OverlayLog log;
        log.listenTo (banner);

        banner.mouseUp (mouseAt (banner, { c.x, 5.0f }));
        MessagePump::flush();
        EXPECT_EQ (log.closeRequests, c.changes) << c.hasRequest << " at " << c.x;
        EXPECT_EQ (log.actions, c.actions == 1 ? juce::StringArray ("updateNotificationBanner_download")
                                               : juce::StringArray())
            << c.hasRequest << " at " << c.x;
    }
}

// The banner's timeout is judged against timeouts of the test's own, never by
// a clock: a mark started beside the banner fires as the banner's timeout
// does (it stops and sends a change message). JUCE's timer thread counts every
// running timer down by the same elapsed time and calls those that are due in
// the order they fall due, and change messages are delivered in the order
// they are sent, so the order of the close requests and the marks is the
// order of the timeouts, however slowly the machine runs.
TEST (InfoBanner, TimeoutAndCloseToggle)
{
    using Order = std::vector<std::string>;

    {
        // 1000 ms: after a 900 ms timeout started before it, before an
        // 1100 ms one started after it.
        BannerTimeoutOrder order;
        BannerTimeoutMark before (900);
        InfoBanner banner (juce::Colours::white, "Text", {}, 1000);
        BannerTimeoutMark after (1100);
        order.listenTo (before, "900 ms");
        order.listenTo (banner, "banner");
        order.listenTo (after, "1100 ms");
        ASSERT_TRUE (MessagePump::runUntil ([&] { return order.has ("1100 ms"); }));
        EXPECT_EQ (order.sources, (Order { "900 ms", "banner", "1100 ms" }));
    }
    {
        // No timeout, no timer: a 1 ms timeout started after the banner
        // passes with the banner open; the toggle then closes it.
        BannerTimeoutOrder order;
        InfoBanner banner (juce::Colours::white, "Text", {}, 0);
        BannerTimeoutMark mark (1);
        order.listenTo (banner, "banner");
        order.listenTo (mark, "1 ms");
        ASSERT_TRUE (MessagePump::runUntil ([&] { return order.has ("1 ms"); }));
        EXPECT_EQ (order.sources, (Order { "1 ms" })) << "no timeout, no timer";

        banner.getCloseToggle().triggerClick();
        MessagePump::flush();
        EXPECT_EQ (order.sources, (Order { "1 ms", "banner" }));
    }
    {
        // Closed by its toggle before its timeout: no second close request
        // once the timeout would have passed. The toggle's click reaches the
        // banner's handler (above); called here before the message loop runs
        // again, the click comes before the timeout on any machine.
        BannerTimeoutOrder order;
        InfoBanner banner (juce::Colours::white, "Text", {}, 1000);
        order.listenTo (banner, "banner");
        banner.buttonClicked (&banner.getCloseToggle());
        BannerTimeoutMark mark (1000);
        order.listenTo (mark, "1000 ms");
        ASSERT_TRUE (MessagePump::runUntil ([&] { return order.has ("1000 ms"); }));
        EXPECT_EQ (order.sources, (Order { "banner", "1000 ms" })) << "the timeout closed the banner again";
    }
}

TEST (InfoBanner, CloseToggleLayoutAtEachScale)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> toggle;
    };

    for (const auto& c : { Case { 1.0f, { 377, 3, 20, 22 } }, Case { 1.25f, { 371, 4, 25, 27 } },
                           Case { 1.5f, { 365, 5, 30, 33 } } })
    {
        InfoBanner banner (juce::Colours::white, "Text", {}, 0);
        banner.setScale (c.scale);
        banner.setBounds (0, 0, 400, (int) (28 * c.scale + 0.5f));
        EXPECT_EQ (banner.getCloseToggle().getBounds(), c.toggle) << c.scale;
    }
}
