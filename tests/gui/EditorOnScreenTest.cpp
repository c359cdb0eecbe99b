#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/RenderInspection.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/StillDesktop.h"
#include "tests/common/TestDataFolder.h"
#include "tests/plots/support/PlotRest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The product editor in a host's window, on a virtual X server of its own,
// looked at as the X server shows it: after each thing a user does and a
// rest, the screen must be what a forced redraw of everything shows. What
// closes or moves over the display must not leave its picture behind, and
// going full screen and back, again and again, must neither crash nor leave
// an old frame on the screen.

namespace
{
class ScreenTestEditor final : public KvlHalyardAudioProcessorEditor
{
public:
    explicit ScreenTestEditor (KvlHalyardAudioProcessor& p)
        : KvlHalyardAudioProcessorEditor (p, std::make_unique<NoForegroundWindow>())
    {
    }

    void checkForUpdates() override {}

    std::unique_ptr<AbstractOverlay> createHelpOverlay() override
    {
        return std::make_unique<DynamicHelpOverlay> (getProcessor().getIdentity().name, helpDesktop);
    }

    StillHelpDesktop helpDesktop;
};

// A host's window on the desktop, holding the editor as the plug-in wrappers do.
class EditorOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's first process only starts the one on the X server of its own.
        if (! OwnXServer::isThisProcessOnIt())
            return;

        TestDataFolder::makeFresh();
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        editor = std::make_unique<ScreenTestEditor> (*processor);
        processor->setEditorOpen (true);

        host.setBounds (60, 60, editor->getWidth(), editor->getHeight());
        host.addAndMakeVisible (*editor);
        editor->addComponentListener (&hostFollowsEditor);
        host.addToDesktop (0);
        host.setVisible (true);

        moveMouseTo (parkedMouse);
    }

    void TearDown() override
    {
        if (editor == nullptr)
            return;

        editor->removeComponentListener (&hostFollowsEditor);
        editor.reset();
        processor->setEditorOpen (false);
        host.removeFromDesktop();
        processor.reset();
    }

    // Where no window of the test goes.
    static constexpr juce::Point<int> parkedMouse { 1900, 1060 };

    OpenGLPlot& plot() { return editor->getDisplay().getPlot(); }

    // The pointer moves there, with the left button held or not, as a user
    // moves it (real input through the X server), and JUCE takes the events:
    // a press or a release once JUCE's mouse says so, however long that takes.
    void moveMouseTo (juce::Point<int> screenPosition, juce::ModifierKeys buttons = {})
    {
        user.moveTo (screenPosition);
        const bool hold = buttons.isLeftButtonDown();

        if (hold != leftButtonHeld)
        {
            hold ? user.press (1) : user.release (1);
            EXPECT_TRUE (MessagePump::runUntil ([hold] {
                return juce::Desktop::getInstance().getMainMouseSource().isDragging() == hold;
            })) << (hold ? "the press" : "the release") << " never reached the editor";
        }

        leftButtonHeld = hold;
        MessagePump::run (20);
    }

    ScreenUser user;
    bool leftButtonHeld = false;

    // Until the display rendered nothing for a while (its fades done), its
    // first frame drawn. A display on a busy machine takes long to settle:
    // the limit only guards against a hang.
    bool rest()
    {
        const bool drawn = MessagePump::runUntil ([this] { return plot().getRenderedFrameCount() > 0; });
        const bool rested = PlotRest::waitFor (plot(), 600, restLimitMs).has_value();
        // Painting the windows that were asked to repaint.
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            juce::ComponentPeer::getPeer (i)->performAnyPendingRepaintsNow();

        MessagePump::run (100);
        return drawn && rested;
    }

    // The base of the hang bound for the display's rest (tests/common/WaitLimits.h).
    static constexpr int restLimitMs = 120000;

    // A change of the editor's window or size: the display renders a frame
    // in its new place (a new window makes a new OpenGL context, which a busy
    // machine takes long to bring up; no quiet stretch waits for that).
    void expectAFrameAfter (const std::function<void()>& change)
    {
        const int before = plot().getRenderedFrameCount();
        change();
        EXPECT_TRUE (MessagePump::runUntil ([&] { return plot().getRenderedFrameCount() > before; }))
            << "no frame after the change";
    }

    [[nodiscard]] juce::Rectangle<int> windowArea() { return editor->getTopLevelComponent()->getScreenBounds(); }

    [[nodiscard]] juce::Image screen() { return ScreenGrab::read (windowArea()); }

    // Everything drawn anew: the windows' own painting and a display frame
    // with the display's child components painted again.
    [[nodiscard]] juce::Image forcedRedraw()
    {
        const int before = plot().getRenderedFrameCount();
        editor->getTopLevelComponent()->repaint();
        plot().repaint();
        MessagePump::runUntil ([&] { return plot().getRenderedFrameCount() > before; });
        rest();
        return screen();
    }

    // No pixel the screen shows at rest changes in a full redraw.
    void expectNothingStale (const juce::String& name)
    {
        EXPECT_TRUE (rest()) << name << ": the display never came to rest";
        const auto shown = screen();
        const auto redrawn = forcedRedraw();
        keepForInspection (shown, "screen_" + name + "_shown");
        keepForInspection (redrawn, "screen_" + name + "_redrawn");
        const auto d = ScreenGrab::difference (shown, redrawn);

        EXPECT_EQ (d.pixels, 0) << name << ": stale pixels within " << d.area.toString() << " of the window at "
                                << windowArea().toString();
    }

    // The host's window takes the editor's size, as the plug-in wrappers ask.
    struct HostFollowsEditor final : juce::ComponentListener
    {
        explicit HostFollowsEditor (juce::Component& h) : hostWindow (h) {}

        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized && c.getParentComponent() == &hostWindow)
                hostWindow.setSize (c.getWidth(), c.getHeight());
        }

        juce::Component& hostWindow;
    };

    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    juce::Component host;
    HostFollowsEditor hostFollowsEditor { host };
    std::unique_ptr<ScreenTestEditor> editor;
};
} // namespace

// Each way the editor changes window (the host's, a full-screen one of its
// own) and the host's window is exposed again: the display's OpenGL context
// must have left the window it came from, or that window calls a freed one.
TEST_F (EditorOnScreen, TwentyRoundsOfFullScreenAndBack)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (rest());
    const auto windowed = editor->getBounds();

    for (int round = 0; round < 20; ++round)
    {
        for (const bool in : { true, false })
        {
            const int before = plot().getRenderedFrameCount();
            in ? editor->enterFullScreen() : editor->exitFullScreen();
            ASSERT_TRUE (MessagePump::runUntil ([&] { return plot().getRenderedFrameCount() > before; }))
                << "round " << round << (in ? ": no frame in full screen" : ": no frame back in the host's window");
            MessagePump::run (50);
        }
    }

    EXPECT_FALSE (editor->isFullScreen());
    EXPECT_EQ (editor->getParentComponent(), &host);
    EXPECT_EQ (editor->getBounds(), windowed);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);

    // The host's window exposed once more, and the display still draws.
    host.repaint();
    ASSERT_TRUE (rest());
    expectNothingStale ("after_full_screen_rounds");
}

// The crosshair shows only while a button is held on the display: moving
// the mouse over it changes nothing drawn and brings no frame; a drag moves
// the crosshair frame by frame.
TEST_F (EditorOnScreen, TheMouseMovingOverTheDisplayBringsNoFrameADragDoes)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (rest());
    const auto curves = editor->getDisplay().getScreenBounds().withHeight (200).reduced (100, 20);
    const auto along = [&curves] (int step) { return curves.getRelativePoint (0.05f * (float) step, 0.5f); };

    const int beforeMoves = plot().getRenderedFrameCount();

    for (int step = 0; step <= 20; ++step)
        moveMouseTo (along (step));

    moveMouseTo (parkedMouse);
    ASSERT_TRUE (rest());
    EXPECT_EQ (plot().getRenderedFrameCount() - beforeMoves, 0) << "moves, in and out";

    const int beforeDrag = plot().getRenderedFrameCount();
    moveMouseTo (along (0));
    moveMouseTo (along (0), juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (MessagePump::runUntil ([this] { return editor->isCrosshairShown(); }));

    for (int step = 1; step <= 10; ++step)
    {
        const int before = plot().getRenderedFrameCount();
        moveMouseTo (along (step), juce::ModifierKeys::leftButtonModifier);
        EXPECT_TRUE (MessagePump::runUntil ([&] { return plot().getRenderedFrameCount() > before; }))
            << "the crosshair follows a drag, step " << step;
    }

    moveMouseTo (along (10));
    EXPECT_TRUE (MessagePump::runUntil ([this] { return ! editor->isCrosshairShown(); }));
    moveMouseTo (parkedMouse);
    ASSERT_TRUE (rest());
    EXPECT_GE (plot().getRenderedFrameCount() - beforeDrag, 10);
    expectNothingStale ("after_the_crosshair");
}

// After each thing a user does, once the display rested, the screen shows
// what a forced redraw of everything shows: nothing that closed or moved
// over the display left its picture behind, and no window shows an old frame.
TEST_F (EditorOnScreen, AtRestTheScreenIsWhatAFullRedrawShows)
{
    if (OwnXServer::ranThisTestThere())
        return;

    auto& e = *editor;
    const auto helpButton = [&e] {
        e.getToolbarButtons().help.triggerClick();
        MessagePump::flush();
    };
    const auto tipShown = [&e] {
        auto* help = dynamic_cast<DynamicHelpOverlay*> (e.getOverlay());
        return help != nullptr && help->getTip().isVisible();
    };

    struct Case
    {
        const char* name;
        std::function<void()> action;
    };

    const Case cases[] = {
        { "opened", [] {} },
        { "settings_page_open", [&] {
              e.openSettingsPage();
              ASSERT_NE (e.getDialog(), nullptr);
          } },
        { "settings_page_closed_with_its_cross", [&] {
              e.getDialog()->getCloseButton()->triggerClick();
              MessagePump::runUntil ([&] { return e.getDialog() == nullptr; });
              ASSERT_EQ (e.getDialog(), nullptr);
          } },
        { "settings_page_open_again", [&] {
              e.openSettingsPage();
              ASSERT_NE (e.getDialog(), nullptr);
          } },
        { "settings_page_closed_with_escape", [&] {
              // Clicked into first: the page takes no keyboard focus when it opens.
              e.getDialog()->grabKeyboardFocus();
              e.getDialog()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
              MessagePump::runUntil ([&] { return e.getDialog() == nullptr; });
              ASSERT_EQ (e.getDialog(), nullptr);
          } },
        { "help_tip_shown", [&] {
              helpButton();
              e.helpDesktop.mouse = e.getControls().mix.getScreenBounds().getCentre();
              ASSERT_TRUE (MessagePump::runUntil (tipShown)) << "no tip";
          } },
        { "help_off", [&] {
              helpButton();
              ASSERT_EQ (e.getOverlay(), nullptr);
          } },
        { "tooltip_over_the_display", [&] {
              // The mouse stays on the button, so the tip stays up.
              auto& copy = e.getToolbarButtons().copyAToB;
              moveMouseTo (copy.getScreenBounds().getCentre());
              // The tooltip window hides its tip once JUCE sees the mouse move,
              // however late: JUCE has seen it arrive before the tip shows.
              ASSERT_TRUE (MessagePump::runUntil ([&copy] {
                  return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &copy;
              })) << "the mouse never reached the button";
              e.getTooltipWindow().displayTip (copy.getScreenBounds().getBottomLeft(), copy.getTooltip());
              ASSERT_TRUE (e.getTooltipWindow().getScreenBounds().intersects (e.getDisplay().getScreenBounds()));
          } },
        { "tooltip_hidden_by_moving_the_mouse_away", [&] {
              ASSERT_TRUE (e.getTooltipWindow().isVisible()) << "the tip stayed up while the mouse was on its button";
              moveMouseTo (parkedMouse);
              ASSERT_TRUE (MessagePump::runUntil ([&] { return ! e.getTooltipWindow().isVisible(); }));
          } },
        { "full_screen", [&] { expectAFrameAfter ([&] { e.enterFullScreen(); }); } },
        { "full_screen_left", [&] { expectAFrameAfter ([&] { e.exitFullScreen(); }); } },
        { "resized", [&] { expectAFrameAfter ([&] { e.setEditorSize (e.getWidth() + 120, e.getHeight() + 60); }); } },
        { "scale_125", [&] { expectAFrameAfter ([&] { e.setUIScale (1.25f); }); } },
        { "full_screen_at_125", [&] { expectAFrameAfter ([&] { e.enterFullScreen(); }); } },
        { "full_screen_at_125_left", [&] { expectAFrameAfter ([&] { e.exitFullScreen(); }); } },
        { "scale_100", [&] { expectAFrameAfter ([&] { e.setUIScale (1.0f); }); } },
    };

    for (const auto& c : cases)
    {
        c.action();
        expectNothingStale (c.name);
    }
}
