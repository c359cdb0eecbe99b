#include "editor/base/ToolbarLayout.h"
#include "editor/product/ProductLayout.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/HostWindowRequests.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/RenderInspection.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"
#include "tests/common/WaitLimits.h"
#include "tests/common/WindowManager.h"
#include "tests/host/Vst2MiniHost.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The built deliverables as a user meets them: the plug-in loaded by a host
// program, its editor in the host's window, on a virtual X server of its own,
// worked with real mouse clicks and keys and looked at as the X server shows
// it. After each thing the user does and a rest, the screen must be what the
// plug-in draws when everything on it is exposed anew: whatever closed or
// moved over the display must not have left its picture behind. And a click
// on a switch reaches the host as one gesture (one of a switch the host may
// not automate tells it nothing), while a value the host automates is never
// told back; the arrow keys act on the control clicked last; and the host may
// close the plug-in's window while the user types a value or has the
// settings page open.

namespace
{
constexpr double hostedSampleRate = 48000.0;
constexpr int hostedBlockSize = 512;

// Where the host puts its window, and where the mouse rests, off every window.
constexpr juce::Point<int> hostWindowPosition { 60, 60 };
constexpr juce::Point<int> parkedMouse { 1915, 1075 };

// Never a colour of the editor: a pixel of it left means the plug-in did not
// draw again what the cover exposed.
const juce::Colour coverColour { 0xffff00ff };

juce::Rectangle<int> wholeScreen()
{
    return { 0, 0, 1920, 1080 };
}

// What the host heard of the plug-in's parameters, in order: "begin i",
// "value i" and "end i" for the host's parameter index i. The plug-in may
// tell it from any thread.
class HostLog
{
public:
    void add (const char* what, int index)
    {
        const std::lock_guard<std::mutex> guard (lock);
        entries.push_back (std::string (what) + " " + std::to_string (index));
    }

    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::exchange (entries, {});
    }

    // One gesture on the parameter: begin, the value, end.
    static std::vector<std::string> gestureOf (int index)
    {
        const auto i = std::to_string (index);
        return { "begin " + i, "value " + i, "end " + i };
    }

private:
    std::mutex lock;
    std::vector<std::string> entries;
};

// A host program's window holding the deliverable's editor.
class HostedEditor
{
public:
    virtual ~HostedEditor() = default;

    // The editor on the screen.
    [[nodiscard]] virtual juce::Rectangle<int> editorArea() = 0;
    // What the host does while it waits for events (a VST2 host's idle call).
    virtual void idle() {}

    // The host's index of the parameter of that name, or -1.
    [[nodiscard]] virtual int parameterIndex (const juce::String& name) = 0;
    // The normalised value the host has for it.
    [[nodiscard]] virtual float hostValue (int index) = 0;
    // The host plays back automation of the parameter: the value, then a few
    // blocks of audio.
    virtual void automate (int index, float normalisedValue) = 0;

    // The host's window (the X window id), in which the editor sits.
    [[nodiscard]] virtual unsigned long hostWindow() = 0;
    // The host closes the plug-in's window, then destroys its own window, as
    // a host does when the user closes it; later it closes the plug-in.
    virtual void closeEditor() = 0;
    virtual void destroyHostWindow() = 0;
    virtual void closePlugin() = 0;

    // The host hides its window and keeps the plug-in's view (Ardour does
    // so when the user closes the plug-in's window): unmapped, its windows
    // stay. Then it shows it again, or moves it.
    void hideHostWindow()
    {
        hostComponent().setVisible (false);
        sendHostWindowRequests();
    }

    void showHostWindow()
    {
        hostComponent().setVisible (true);
        sendHostWindowRequests();
    }

    void moveHostWindowBy (juce::Point<int> offset)
    {
        auto& w = hostComponent();
        w.setTopLeftPosition (w.getPosition() + offset);
        sendHostWindowRequests();
    }

    // As Ardour shows its hidden plug-in window: mapped at the place a
    // session kept, then moved right after to where the user left it.
    void showHostWindowAtAnOldPlaceThenBack (juce::Point<int> old)
    {
        auto& w = hostComponent();
        const auto place = w.getPosition();
        w.setTopLeftPosition (old);
        w.setVisible (true);
        sendHostWindowRequests();
        w.setTopLeftPosition (place);
        sendHostWindowRequests();
    }

    // Minimised through the window manager (WM_CHANGE_STATE) and restored
    // (mapped again), or made full screen and back, as JUCE's windows do.
    void setHostWindowMinimised (bool minimised)
    {
        if (auto* peer = hostComponent().getPeer())
            peer->setMinimised (minimised);

        sendHostWindowRequests();
    }

    void setHostWindowFullScreen (bool fullScreen)
    {
        if (auto* peer = hostComponent().getPeer())
            peer->setFullScreen (fullScreen);

        sendHostWindowRequests();
    }

    HostLog log;

protected:
    // The host's window, a component of the host's own desktop.
    virtual juce::Component& hostComponent() = 0;
};

// JUCE's VST3 hosting, as in JUCE's AudioPluginHost: the plug-in's view in a
// window of the host, which takes the editor's size whenever it changes.
class Vst3Window final : public HostedEditor, private juce::ComponentListener, private juce::AudioProcessorParameter::Listener
{
public:
    static std::unique_ptr<Vst3Window> open (juce::String& error)
    {
        std::unique_ptr<Vst3Window> w (new Vst3Window());
        w->host = std::make_unique<Vst3TestHost> (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));

        if (w->host->getDescriptions().isEmpty())
        {
            error = "no plug-in in the VST3 bundle";
            return nullptr;
        }

        w->instance = w->host->createInstance (w->host->getDescriptions()[0]->name, hostedSampleRate, hostedBlockSize, error);

        if (w->instance == nullptr)
            return nullptr;

        w->instance->prepareToPlay (hostedSampleRate, hostedBlockSize);

        for (auto* parameter : w->instance->getParameters())
            parameter->addListener (w.get());

        w->editor.reset (w->instance->createEditorIfNeeded());

        if (w->editor == nullptr)
        {
            error = "the plug-in made no editor";
            return nullptr;
        }

        w->window.setOpaque (true);
        w->window.setBounds (juce::Rectangle<int> (w->editor->getWidth(), w->editor->getHeight()) + hostWindowPosition);
        w->window.addAndMakeVisible (*w->editor);
        w->editor->addComponentListener (w.get());
        w->window.addToDesktop (0);
        w->window.setVisible (true);
        return w;
    }

    ~Vst3Window() override
    {
        closeEditor();
        destroyHostWindow();
        closePlugin();
    }

    unsigned long hostWindow() override { return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(); }

    void closeEditor() override
    {
        if (editor != nullptr)
            editor->removeComponentListener (this);

        editor.reset();
    }

    void destroyHostWindow() override { window.removeFromDesktop(); }

    void closePlugin() override
    {
        if (instance != nullptr)
        {
            for (auto* parameter : instance->getParameters())
                parameter->removeListener (this);

            instance->releaseResources();
        }

        instance.reset();
    }

    juce::Rectangle<int> editorArea() override { return editor->getScreenBounds(); }

    int parameterIndex (const juce::String& name) override { return Vst3TestHost::findParameter (*instance, name); }

    float hostValue (int index) override { return instance->getParameters()[index]->getValue(); }

    // As JUCE's hosting plays automation: the value to the edit controller at
    // once, to the processor with the next block.
    void automate (int index, float value) override
    {
        instance->getParameters()[index]->setValue (value);
        juce::AudioBuffer<float> buffer (2, hostedBlockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 4; ++i)
        {
            buffer.clear();
            instance->processBlock (buffer, midi);
        }
    }

private:
    Vst3Window() = default;

    juce::Component& hostComponent() override { return window; }

    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            window.setSize (c.getWidth(), c.getHeight());
    }

    // What JUCE's hosting passes on of the plug-in's edits.
    void parameterValueChanged (int index, float) override { log.add ("value", index); }
    void parameterGestureChanged (int index, bool starting) override { log.add (starting ? "begin" : "end", index); }

    std::unique_ptr<Vst3TestHost> host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// Our VST2 host: the plug-in's editor opened into a window of the host, which
// calls the editor's idle step while it waits, as VST2 hosts do. The window
// is larger than any size the editor takes in the tests.
class Vst2Window final : public HostedEditor
{
public:
    static std::unique_ptr<Vst2Window> open (juce::String& error)
    {
        std::unique_ptr<Vst2Window> w (new Vst2Window());
        std::string why;
        auto* log = &w->log;
        w->host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, why,
                                      [log] (int opcode, int index, VstIntPtr, void*, float) -> std::optional<VstIntPtr> {
                                          if (opcode == audioMasterBeginEdit)
                                              log->add ("begin", index);
                                          else if (opcode == audioMasterAutomate)
                                              log->add ("value", index);
                                          else if (opcode == audioMasterEndEdit)
                                              log->add ("end", index);

                                          return std::nullopt;
                                      });

        if (w->host == nullptr)
        {
            error = why;
            return nullptr;
        }

        w->host->setSampleRate (hostedSampleRate);
        w->host->setBlockSize (hostedBlockSize);
        w->host->resume();

        w->window.setOpaque (true);
        w->window.setBounds (juce::Rectangle<int> (1400, 950) + hostWindowPosition);
        w->window.addToDesktop (0);
        w->window.setVisible (true);
        MessagePump::run (50);

        if (w->host->dispatch (effEditOpen, 0, 0, w->window.getWindowHandle()) == 0)
        {
            error = "the plug-in opened no editor";
            return nullptr;
        }

        w->editorOpen = true;
        return w;
    }

    ~Vst2Window() override
    {
        closeEditor();
        MessagePump::run (50);
        closePlugin();
        destroyHostWindow();
    }

    unsigned long hostWindow() override { return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(); }

    void closeEditor() override
    {
        if (editorOpen)
            host->dispatch (effEditClose);

        editorOpen = false;
    }

    void destroyHostWindow() override { window.removeFromDesktop(); }

    // effClose, and the library unloaded.
    void closePlugin() override { host.reset(); }

    juce::Rectangle<int> editorArea() override
    {
        ERect* rect = nullptr;
        host->dispatch (effEditGetRect, 0, 0, &rect);

        if (rect == nullptr)
            return {};

        return juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) + window.getScreenPosition();
    }

    void idle() override
    {
        if (editorOpen)
            host->dispatch (effEditIdle);
    }

    int parameterIndex (const juce::String& name) override { return host->findParameter (name.toStdString()); }

    float hostValue (int index) override { return host->getParameter (index); }

    void automate (int index, float value) override
    {
        host->setParameter (index, value);
        juce::AudioBuffer<float> silence (2, hostedBlockSize * 4);
        silence.clear();
        (void) host->process (silence);
    }

private:
    Vst2Window() = default;

    juce::Component& hostComponent() override { return window; }

    std::unique_ptr<Vst2MiniHost> host;
    juce::Component window;
    bool editorOpen = false;
};

// Where the product's controls are on the screen, from its layout.
struct EditorPlaces
{
    EditorPlaces (juce::Rectangle<int> editorOnScreen, float s)
        : editor (editorOnScreen), scale (s), toolbar (ToolbarLayout::compute (editor.getWidth(), s)),
          product (ProductLayout::compute ({ editor.getWidth(), editor.getHeight(), s, ProductLayout::toolbarHeightFor (s),
                                             toolbar.help.getX() }))
    {
    }

    // The centre of a rectangle in editor coordinates, on the screen.
    [[nodiscard]] juce::Point<int> atEditor (juce::Rectangle<int> r) const { return editor.getPosition() + r.getCentre(); }
    // The same for one in the display's plot.
    [[nodiscard]] juce::Point<int> atPlot (juce::Rectangle<int> r) const
    {
        return atEditor (r + product.display.getPosition());
    }
    [[nodiscard]] juce::Rectangle<int> displayOnScreen() const { return product.display + editor.getPosition(); }

    juce::Rectangle<int> editor;
    float scale;
    ToolbarLayout toolbar;
    ProductLayout::Rectangles product;
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && ScreenGrab::difference (a, b, 0).pixels == 0;
}

bool showsColour (const juce::Image& image, juce::Colour colour)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getARGB() == colour.getARGB())
                return true;

    return false;
}

class HostedEditorOnScreen : public ::testing::Test
{
protected:
    // The host's waiting, for about this long: its message loop and, for a
    // VST2 host, the editor's idle calls.
    void run (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            hosted->idle();
            MessagePump::run (10);
        } while (juce::Time::getMillisecondCounter() < end);
    }

    // The limit only guards against a hang: the suite's hang bound
    // (tests/common/WaitLimits.h).
    bool runUntil (const std::function<bool()>& condition)
    {
        return MessagePump::runUntil (condition, 0, [this] { run (20); });
    }

    // The screen once nothing on it changed for a while (the display's fades
    // done); an invalid image when it never came to rest. On a busy machine
    // the quiet stretch grows with the suite's time scale and to three times
    // the longest gap seen between two changes of the wait (up to ten times
    // its length): a fade whose frames come slowly is no rest. The limit only
    // guards against a hang; fades take many times as long there.
    juce::Image stillScreen (int quietMs = 700)
    {
        constexpr int stepMs = 100;
        const auto shortest = (juce::uint32) WaitLimits::quietMs (quietMs);
        auto quiet = shortest;
        auto last = ScreenGrab::read (wholeScreen());
        auto quietSince = juce::Time::getMillisecondCounter();
        auto lastChange = std::optional<juce::uint32>();
        const auto end = std::chrono::steady_clock::now() + WaitLimits::hang (std::chrono::minutes (2));

        while (std::chrono::steady_clock::now() < end)
        {
            run (stepMs);
            auto now = ScreenGrab::read (wholeScreen());
            const auto at = juce::Time::getMillisecondCounter();

            if (! samePixels (now, last))
            {
                if (lastChange.has_value())
                    quiet = std::max (quiet, std::min (10 * shortest, 3 * (at - *lastChange)));

                last = now;
                lastChange = at;
                quietSince = at;
            }
            else if (at - quietSince >= quiet)
            {
                return now;
            }
        }

        return {};
    }

    // The quiet stretch after the editor came up in a window new to it (its
    // opening, full screen and back): a new window brings a new OpenGL
    // context, and its first frame may come as late after the window's first
    // painting as the editor took to draw itself at all.
    [[nodiscard]] int quietAfterANewWindow() const { return std::max (700, 2 * (int) firstDrawMs); }

    // Waits until the editor has drawn itself (its area is more than one
    // colour) and notes how long that took from its opening.
    void waitUntilDrawn()
    {
        ASSERT_TRUE (runUntil ([this] {
            const auto area = ScreenGrab::read (hosted->editorArea());

            if (! area.isValid())
                return false;

            const juce::Image::BitmapData pixels (area, juce::Image::BitmapData::readOnly);
            const auto first = pixels.getPixelColour (0, 0);

            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    if (pixels.getPixelColour (x, y) != first)
                        return true;

            return false;
        })) << "the editor never drew itself";
        // On a busy machine the first frames may take longer than the rest
        // stillScreen waits for: the curtain over them is no screen at rest.
        ASSERT_TRUE (editorDrawn()) << "the curtain over the first frames stayed";

        firstDrawMs = juce::Time::getMillisecondCounter() - openedAt;
    }

    // Everything exposed anew, as when a window of another program that
    // covered the whole screen goes away: what the plug-in draws for it, at rest.
    juce::Image exposedScreen()
    {
        user.cover (wholeScreen(), coverColour);
        run (200);
        user.uncover();

        if (! runUntil ([] { return ! showsColour (ScreenGrab::read (wholeScreen()), coverColour); }))
            return {};

        return stillScreen();
    }

    // No pixel the screen shows at rest changes when everything is drawn anew.
    void expectNothingStale (const juce::String& name, int quietMs = 700)
    {
        user.moveTo (parkedMouse);
        const auto shown = stillScreen (quietMs);
        ASSERT_TRUE (shown.isValid()) << name << ": the screen never came to rest";
        const auto redrawn = exposedScreen();
        ASSERT_TRUE (redrawn.isValid()) << name << ": what the cover exposed was never drawn again";
        keepForInspection (shown, "hosted_" + name + "_shown");
        keepForInspection (redrawn, "hosted_" + name + "_redrawn");
        const auto d = ScreenGrab::difference (shown, redrawn);

        EXPECT_EQ (d.pixels, 0) << name << ": stale pixels within " << d.area.toString() << " of the screen (the editor at "
                                << hosted->editorArea().toString() << ")";
    }

    [[nodiscard]] EditorPlaces places() { return { hosted->editorArea(), scale }; }

    // The windows the server maps now that were not mapped before.
    std::vector<ScreenUser::Window> windowsSince (const std::vector<ScreenUser::Window>& before)
    {
        std::vector<ScreenUser::Window> added;

        for (const auto& w : user.mappedWindows())
            if (std::none_of (before.begin(), before.end(), [&w] (const auto& b) { return b.id == w.id; }))
                added.push_back (w);

        return added;
    }

    // Waits for a window to be mapped that was not before (of that name,
    // when one is given); an empty area when none came.
    ScreenUser::Window waitForNewWindow (const std::vector<ScreenUser::Window>& before, const juce::String& name = {})
    {
        ScreenUser::Window found;
        runUntil ([&] {
            for (const auto& w : windowsSince (before))
            {
                if (name.isEmpty() || w.name == name)
                {
                    found = w;
                    return true;
                }
            }

            return false;
        });
        return found;
    }

    bool waitUntilGone (const ScreenUser::Window& window)
    {
        return runUntil ([&] {
            const auto mapped = user.mappedWindows();
            return std::none_of (mapped.begin(), mapped.end(), [&window] (const auto& w) { return w.id == window.id; });
        });
    }

    // The editor's own window while it is full screen.
    std::optional<ScreenUser::Window> fullScreenWindow()
    {
        for (const auto& w : user.mappedWindows())
            if (w.area == wholeScreen())
                return w;

        return std::nullopt;
    }

    // The page "SETTINGS" opened from the toolbar's gear button.
    ScreenUser::Window openSettingsPage()
    {
        const auto before = user.mappedWindows();
        user.click (places().atEditor (places().toolbar.settings));
        return waitForNewWindow (before, "SETTINGS");
    }

    // The settings page opened from the gear button and closed again, with
    // the cross at its title bar's right end or with Escape after a click
    // into it. Outside the page and its shadow, and the gear button the user
    // clicked, not a pixel of the screen may differ from before, not even by
    // the few levels by which JUCE's software renderer draws a control
    // repainted on its own differently from the whole window: a control the
    // page never covered has no reason to be drawn again.
    void openAndCloseTheSettingsPage (bool withEscape)
    {
        constexpr int shadowMargin = 24;
        user.moveTo (parkedMouse);
        const auto before = stillScreen();
        ASSERT_TRUE (before.isValid());
        const auto gear = places().atEditor (places().toolbar.settings);
        const auto gearArea = places().toolbar.settings + places().editor.getPosition();

        const auto settings = openSettingsPage();
        ASSERT_FALSE (settings.area.isEmpty()) << "no settings page";
        ASSERT_TRUE (stillScreen().isValid());

        if (withEscape)
        {
            // Clicked into first, where nothing is, for the keyboard.
            user.click (settings.area.getBottomLeft() + juce::Point<int> (20, -20));
            run (100);
            user.typeKey (XK_Escape);
        }
        else
        {
            const int titleBar = (int) (30.5f * scale);
            user.click (settings.area.getTopRight() + juce::Point<int> (-(titleBar * 4) / 5, titleBar / 2));
        }

        ASSERT_TRUE (waitUntilGone (settings)) << "the page stayed";
        user.moveTo (parkedMouse);
        const auto after = stillScreen();
        ASSERT_TRUE (after.isValid());

        const auto covered = settings.area.expanded (shadowMargin);
        const auto d = ScreenGrab::difference (withAreasBlank (before, { covered, gearArea }),
                                               withAreasBlank (after, { covered, gearArea }), 0);
        EXPECT_EQ (d.pixels, 0) << "pixels the settings page never covered changed within " << d.area.toString()
                                << " (the page at " << covered.toString() << ", the gear at " << gear.toString() << ")";
    }

    static juce::Image withAreasBlank (const juce::Image& image, std::initializer_list<juce::Rectangle<int>> areas)
    {
        auto copy = image.createCopy();
        juce::Graphics g (copy);
        g.setColour (juce::Colours::black);

        for (const auto& area : areas)
            g.fillRect (area);

        return copy;
    }

    // A click on the toolbar where nothing is, which gives the editor's
    // window the keyboard focus, as a click into a window does: the inline
    // help shows its tips only then.
    void focusEditor()
    {
        const auto p = places();
        const auto free = juce::Rectangle<int>::leftTopRightBottom (p.toolbar.abCopy.getRight(), p.toolbar.abCopy.getY(),
                                                                    p.product.analyserInButton.getX(),
                                                                    p.toolbar.abCopy.getBottom());
        user.click (p.atEditor (free));
        run (100);
    }

    // The context menu's scale item (0: 100 %, 1: 125 %, 2: 150 %), chosen by
    // keys from its first item, as a user may.
    void chooseScale (int item, float newScale)
    {
        const auto p = places();
        const auto pictureBefore = stillScreen();
        const auto before = user.mappedWindows();
        // Over the curves, where a right click opens the menu and nothing else.
        user.click (p.displayOnScreen().getPosition() + juce::Point<int> (p.displayOnScreen().getWidth() / 2, 60), 3);
        const auto menu = waitForNewWindow (before);
        ASSERT_FALSE (menu.area.isEmpty()) << "no context menu";
        run (200);
        user.moveTo (menu.area.getPosition() + juce::Point<int> (40, 10)); // its first item
        run (100);

        // Fixed Latency, Analyzer Tilt, Analyzer Smoothing, Filter Slope in
        // dB, Fast Animations, High Contrast, Fullscreen, Reset Plugin Size To
        // Default, Defaults, then 100 %, 125 %, 150 %.
        for (int step = 0; step < 9 + item; ++step)
        {
            user.typeKey (XK_Down);
            run (30);
        }

        user.typeKey (XK_Return);
        ASSERT_TRUE (waitUntilGone (menu)) << "the menu stayed";
        // The window keeps the size the user gave it where the scale allows:
        // what shows the new scale is the editor drawn anew.
        user.moveTo (parkedMouse);
        const auto pictureAfter = stillScreen();
        ASSERT_TRUE (pictureAfter.isValid());
        ASSERT_FALSE (samePixels (pictureBefore, pictureAfter)) << "the scale did not change";
        scale = newScale;
    }

    // Each thing a user does that opens, closes or moves something over the
    // display, or changes the editor's window, then the check.
    void runTheTable()
    {
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        waitUntilDrawn();

        if (::testing::Test::HasFatalFailure())
            return;

        struct Case
        {
            const char* name;
            std::function<void()> action;
            bool inANewWindow = false;
        };

        ScreenUser::Window tip;

        const Case cases[] = {
            { "opened", [] {}, true },
            { "settings_page_closed_with_its_cross", [&] { openAndCloseTheSettingsPage (false); } },
            { "settings_page_closed_with_escape", [&] { openAndCloseTheSettingsPage (true); } },
            { "help_tip_hidden_by_the_mouse_leaving", [&] {
                  user.click (places().atEditor (places().toolbar.help));
                  focusEditor();
                  const auto before = user.mappedWindows();
                  user.moveTo (places().atPlot (places().product.mixKnob));
                  user.moveTo (places().atPlot (places().product.mixKnob) + juce::Point<int> (1, 1));
                  tip = waitForNewWindow (before);
                  ASSERT_TRUE (tip.area.intersects (places().displayOnScreen())) << "no help tip over the display";
                  ASSERT_TRUE (stillScreen().isValid());
                  user.moveTo (parkedMouse);
                  ASSERT_TRUE (waitUntilGone (tip)) << "the tip stayed";
              } },
            { "help_off_with_a_tip_shown", [&] {
                  const auto before = user.mappedWindows();
                  user.moveTo (places().atPlot (places().product.mixKnob));
                  user.moveTo (places().atPlot (places().product.mixKnob) + juce::Point<int> (1, 1));
                  tip = waitForNewWindow (before);
                  ASSERT_FALSE (tip.area.isEmpty()) << "no help tip";
                  ASSERT_TRUE (stillScreen().isValid());
                  user.click (places().atEditor (places().toolbar.help));
                  ASSERT_TRUE (waitUntilGone (tip)) << "the tip stayed";
              } },
            { "tooltip_over_the_display_hidden", [&] {
                  const auto before = user.mappedWindows();
                  user.moveTo (places().atEditor (places().toolbar.abCopy));
                  user.moveTo (places().atEditor (places().toolbar.abCopy) + juce::Point<int> (1, 0));
                  tip = waitForNewWindow (before);
                  ASSERT_TRUE (tip.area.intersects (places().displayOnScreen())) << "no tooltip over the display";
                  ASSERT_TRUE (stillScreen().isValid());
                  user.moveTo (parkedMouse);
                  ASSERT_TRUE (waitUntilGone (tip)) << "the tooltip stayed";
              } },
            { "a_window_of_another_program_gone", [&] {
                  user.cover (places().displayOnScreen().reduced (150, 100), juce::Colours::white);
                  run (300);
                  user.uncover();
              } },
            { "full_screen", [&] {
                  user.click (places().atEditor (places().product.fullScreenButton));
                  ASSERT_TRUE (runUntil ([&] { return fullScreenWindow().has_value(); })) << "no full screen";
              }, true },
            { "full_screen_left", [&] {
                  const EditorPlaces fullScreen (wholeScreen(), scale);
                  user.click (fullScreen.atEditor (fullScreen.product.fullScreenButton));
                  ASSERT_TRUE (runUntil ([&] { return ! fullScreenWindow().has_value(); })) << "still full screen";
              }, true },
            { "resized", [&] {
                  const auto before = hosted->editorArea();
                  const auto corner = places().atEditor (places().product.resizeCorner);
                  user.drag (corner, corner + juce::Point<int> (120, 60));
                  ASSERT_TRUE (runUntil ([&] { return hosted->editorArea().getWidth() > before.getWidth() + 100; }))
                      << "not resized: " << hosted->editorArea().toString();
              } },
            { "scale_125", [&] { chooseScale (1, 1.25f); } },
            { "settings_page_closed_at_125", [&] { openAndCloseTheSettingsPage (false); } },
            { "scale_150", [&] { chooseScale (2, 1.5f); } },
            { "settings_page_closed_at_150", [&] { openAndCloseTheSettingsPage (false); } },
            { "scale_100", [&] { chooseScale (0, 1.0f); } },
        };

        for (const auto& c : cases)
        {
            c.action();

            if (::testing::Test::HasFatalFailure())
                FAIL() << "at " << c.name;

            expectNothingStale (c.name, c.inANewWindow ? quietAfterANewWindow() : 700);
            user.moveTo (parkedMouse);
        }
    }

    // A click on the switch "Dynamic" reaches the host as one gesture of one
    // value (a host in touch or latch mode needs to know when the user holds
    // a control); the host's automation of it afterwards shows in the switch
    // and is never told back, neither as a gesture nor as a value.
    void clickThenAutomateASwitch()
    {
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        waitUntilDrawn();

        if (::testing::Test::HasFatalFailure())
            return;
        const int dynamic = hosted->parameterIndex ("Dynamic");
        ASSERT_GE (dynamic, 0);
        ASSERT_EQ (hosted->hostValue (dynamic), 0.0f);

        const auto p = places();
        const auto switchArea = p.product.dynamicButton + p.product.display.getPosition() + p.editor.getPosition();
        user.moveTo (parkedMouse);
        const auto off = stillScreen (quietAfterANewWindow());
        ASSERT_TRUE (off.isValid());
        (void) hosted->log.take();

        user.click (p.atPlot (p.product.dynamicButton));
        ASSERT_TRUE (runUntil ([&] { return hosted->hostValue (dynamic) == 1.0f; })) << "the click did not reach the host";
        run (500); // whatever else the plug-in would tell
        EXPECT_EQ (hosted->log.take(), HostLog::gestureOf (dynamic));

        user.moveTo (parkedMouse);
        const auto on = stillScreen();
        ASSERT_TRUE (on.isValid());
        ASSERT_FALSE (samePixels (off.getClippedImage (switchArea), on.getClippedImage (switchArea)))
            << "the switch does not show that it is on";

        hosted->automate (dynamic, 0.0f);
        const auto automated = stillScreen(); // the editor's frames follow the value meanwhile
        ASSERT_TRUE (automated.isValid());
        EXPECT_EQ (hosted->log.take(), std::vector<std::string>()) << "automation told back to the host";
        EXPECT_EQ (hosted->hostValue (dynamic), 0.0f);
        EXPECT_EQ (ScreenGrab::difference (off.getClippedImage (switchArea), automated.getClippedImage (switchArea)).pixels, 0)
            << "the switch does not show the automated value";
    }

    // Once the editor drew its controls: its black curtain over the first
    // frames is gone when the switch "In" shows.
    bool editorDrawn()
    {
        return runUntil ([this] {
            const auto p = places();
            const auto in = ScreenGrab::read (p.product.analyserInButton + p.editor.getPosition());
            return in.isValid() && ! samePixels (in, juce::Image (juce::Image::RGB, in.getWidth(), in.getHeight(), true));
        });
    }

    // The screen within an area once it came to rest.
    juce::Image stillArea (juce::Rectangle<int> area)
    {
        const auto screen = stillScreen();
        return screen.isValid() ? screen.getClippedImage (area).createCopy() : juce::Image();
    }

    // A click on a value box (in the middle of a knob) opens it, its text
    // selected for typing; its caret blinks, so the screen never rests while
    // it is open.
    void openValueBox (juce::Rectangle<int> area)
    {
        const auto before = stillArea (area);
        EXPECT_TRUE (before.isValid());
        user.click (area.getCentre());
        user.moveTo (parkedMouse);
        EXPECT_TRUE (runUntil ([&] { return ScreenGrab::difference (before, ScreenGrab::read (area)).pixels > 0; }))
            << "the box did not open";
    }

    // A knob's body above its value box, in the display's plot.
    static juce::Rectangle<int> knobBody (juce::Rectangle<int> knob)
    {
        return knob.withHeight (knob.getHeight() / 3);
    }

    // The arrow keys act on the control the user clicked last: a knob steps,
    // one gesture per key; after a click on a switch they act on nothing
    // (the switches take no keys), and never on a knob clicked before.
    void arrowKeysFollowTheLastClick()
    {
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        const int frequency = hosted->parameterIndex ("Frequency");
        const int slope = hosted->parameterIndex ("Slope");
        ASSERT_GE (frequency, 0);
        ASSERT_GE (slope, 0);
        ASSERT_TRUE (editorDrawn());
        constexpr int nothing = -1;

        struct Case
        {
            const char* what;
            juce::Rectangle<int> ProductLayout::Rectangles::*control;
            bool body; // a knob's body rather than the whole control
            int steps; // the host's index of the parameter the keys step, or nothing
        };

        const Case cases[] = {
            { "Freq", &ProductLayout::Rectangles::freqKnob, true, frequency },
            { "Dyn Bump", &ProductLayout::Rectangles::dynamicButton, false, nothing },
            { "Slope", &ProductLayout::Rectangles::slopeKnob, true, slope },
            { "Bypass", &ProductLayout::Rectangles::bypassButton, false, nothing },
            { "Bypass again", &ProductLayout::Rectangles::bypassButton, false, nothing },
            { "Dyn Bump again", &ProductLayout::Rectangles::dynamicButton, false, nothing },
        };

        user.moveTo (parkedMouse);
        ASSERT_TRUE (stillScreen().isValid());

        for (const auto& c : cases)
        {
            const auto p = places();
            const auto area = p.product.*(c.control);
            user.click (p.atPlot (c.body ? knobBody (area) : area));
            run (300);
            (void) hosted->log.take();

            // Three down, three up.
            for (int key = 0; key < 6; ++key)
            {
                user.typeKey (key < 3 ? (unsigned long) XK_Down : (unsigned long) XK_Up);
                run (30);
            }

            run (500); // whatever else the plug-in would tell
            std::vector<std::string> expected;

            if (c.steps != nothing)
                for (int i = 0; i < 6; ++i)
                    for (const auto& entry : HostLog::gestureOf (c.steps))
                        expected.push_back (entry);

            EXPECT_EQ (hosted->log.take(), expected) << "six arrow keys after a click on " << c.what;
        }
    }

    // In and Out steer only the analyser display: the host may not automate
    // them, and a click on one tells it nothing, though it takes effect.
    void analyserSwitchesTellTheHostNothing()
    {
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        ASSERT_TRUE (editorDrawn());

        for (const auto control : { &ProductLayout::Rectangles::analyserInButton, &ProductLayout::Rectangles::analyserOutButton })
        {
            const auto p = places();
            const auto area = p.product.*control + p.editor.getPosition();
            user.moveTo (parkedMouse);
            const auto before = stillArea (area);
            ASSERT_TRUE (before.isValid());
            (void) hosted->log.take();

            for (int click = 0; click < 2; ++click)
            {
                user.click (area.getCentre());
                run (500);
                EXPECT_EQ (hosted->log.take(), std::vector<std::string>()) << "click " << click << " at " << area.toString();

                // Off, on, off again: JUCE's renderer draws the switch repainted
                // on its own a few levels off at its rounded corners.
                user.moveTo (parkedMouse);
                const auto after = stillArea (area);
                ASSERT_TRUE (after.isValid());
                EXPECT_EQ (ScreenGrab::difference (before, after).pixels == 0, click == 1)
                    << "click " << click << " at " << area.toString();
            }
        }
    }

    // Where the page's controls are in its window (its layout at 100 %, below
    // the window's title bar and border).
    juce::Point<int> onSettingsPage (const ScreenUser::Window& page, juce::Point<int> inPage)
    {
        const int titleBar = (int) (30.5f * scale);
        return page.area.getPosition() + juce::Point<int> (1, 1 + titleBar) + inPage;
    }

    // The settings page, on its section "Local Data".
    ScreenUser::Window openLocalDataSection()
    {
        const auto page = openSettingsPage();

        if (! page.area.isEmpty())
        {
            // The fourth tab (no "AAX Config" outside AAX).
            user.click (onSettingsPage (page, { 65, 15 + 3 * 23 + 11 }));
            run (300);
        }

        return page;
    }

    // A window the plug-in opens after a click there, by its name.
    ScreenUser::Window clickForWindow (juce::Point<int> at, const juce::String& name)
    {
        const auto before = user.mappedWindows();
        user.click (at);
        return waitForNewWindow (before, name);
    }

    // The local data's trash button, which asks "Deletion of local data".
    ScreenUser::Window askToDeleteLocalData()
    {
        const auto page = openLocalDataSection();

        if (page.area.isEmpty())
            return {};

        const int pageWidth = page.area.getWidth() - 2;
        return clickForWindow (onSettingsPage (page, { pageWidth - 58, 26 }), "Deletion of local data");
    }

    // The answer the keyboard gives a box: a click into it where nothing is
    // gives it the keys first.
    ScreenUser::Window answerByKey (const ScreenUser::Window& box, unsigned long key, const juce::String& next)
    {
        const auto before = user.mappedWindows();
        user.click (box.area.getPosition() + juce::Point<int> (12, 6));
        run (200);
        user.typeKey (key);
        return waitForNewWindow (before, next);
    }

    // The data folder of the plug-in loaded into this process.
    static juce::File pluginDataFolder()
    {
        return juce::File (juce::String (TestDataFolder::current())).getChildFile ("Sable Moor Labs");
    }

    // A host may close the plug-in's window whatever the user is doing in it:
    // typing a value into the value box of a bar or knob, in the settings
    // page, or answering an alert box or choosing a file. Each time the
    // plug-in's window is gone from the host's window as soon as the host's
    // call returns, and so is every window the plug-in opened, so that the
    // host can destroy its own window; the host then closes the plug-in:
    // nothing of the plug-in asks the X server about a destroyed window
    // (Xlib's default error handler would end the host's process, this
    // test's). A question the host's close cut short has done nothing.
    template <typename Window>
    void hostClosesTheEditorWhileTheUserIsInIt()
    {
        if (OwnXServer::ranThisTestThere())
            return;

        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        // The chooser's window, whatever the machine has installed (the
        // system's dialog has a test of its own below).
        const WithoutSystemDialogs frameworksChooser;
        ASSERT_TRUE (frameworksChooser.isReady());
        using L = ProductLayout::Rectangles;

        // A help file that does not parse, for the help's notice.
        const auto helpFile = pluginDataFolder().getChildFile ("KVL Brackwater_help.json");

        struct Case
        {
            const char* what;
            // Opens it: the window it opened (none for a value box, which
            // opens inside the editor).
            std::function<ScreenUser::Window()> open;
            bool opensAWindow = true;
            // The local data the host's close must have left as it was.
            bool keepsTheLocalData = false;
        };

        const auto valueBox = [this] (juce::Rectangle<int> L::*box)
        {
            return [this, box]
            {
                const auto p = places();
                const auto area = p.product.*box + p.product.display.getPosition() + p.editor.getPosition();
                openValueBox (area);
                return ScreenUser::Window {};
            };
        };

        const Case cases[] = {
            { "the Energy value box", valueBox (&L::energySlider), false },
            { "the Stereo Diff value box", valueBox (&L::widthSlider), false },
            { "the Freq value box", valueBox (&L::freqKnob), false },
            { "the settings page", [this] { return openSettingsPage(); } },
            { "the question before deleting the local data", [this] { return askToDeleteLocalData(); }, true, true },
            { "the notice about a broken help file", [this, helpFile]
              {
                  EXPECT_TRUE (helpFile.replaceWithText ("{ \"help\": "));
                  return clickForWindow (places().atEditor (places().toolbar.help), "Help.json Error");
              } },
            { "the file chooser of the export", [this]
              {
                  const auto page = openLocalDataSection();
                  const int contentWidth = page.area.getWidth() - 2 - 135;
                  return clickForWindow (onSettingsPage (page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 }),
                                         "File to be exported");
              } },
            { "the notice that the local data was deleted (without owner)", [this]
              {
                  const auto question = askToDeleteLocalData();

                  if (question.area.isEmpty())
                      return question;

                  const auto sure = answerByKey (question, XK_Return, "Confirm deletion of local data");
                  return sure.area.isEmpty() ? sure : answerByKey (sure, XK_Return, "Local data deleted");
              } },
        };

        for (const auto& c : cases)
        {
            openAtRest<Window>();

            if (::testing::Test::HasFatalFailure())
                return;

            const auto marker = pluginDataFolder().getChildFile ("global.conf");
            ASSERT_TRUE (marker.existsAsFile()) << c.what << ": no local data to begin with";
            const auto opened = c.open();

            if (c.opensAWindow)
            {
                ASSERT_FALSE (opened.area.isEmpty()) << c.what << " did not open";
            }

            const auto window = hosted->hostWindow();
            ASSERT_FALSE (user.childrenOf (window).empty()) << "the editor is not in the host's window";

            {
                // From here on as a host that leaves X errors to Xlib.
                const XErrorsEndTheProcess likeAHost;

                hosted->closeEditor();
                EXPECT_EQ (user.childrenOf (window), std::vector<unsigned long>())
                    << c.what << ": the plug-in's window stayed in the host's window after the host closed it";

                if (opened.id != 0)
                {
                    const auto mapped = user.mappedWindows();
                    EXPECT_TRUE (std::none_of (mapped.begin(), mapped.end(), [&] (const auto& w) { return w.id == opened.id; }))
                        << c.what << ": \"" << opened.name << "\" stayed on the screen after the host closed the editor";
                }

                hosted->destroyHostWindow();
                run (200);
                hosted->closePlugin();
                hosted.reset();
                MessagePump::run (200);
            }

            // Still here: the host's process went on.
            if (c.keepsTheLocalData)
            {
                EXPECT_TRUE (marker.existsAsFile()) << c.what << ": the local data was deleted";
            }

            helpFile.deleteFile();
        }
    }

    // The deliverable opened by its host at 100 %, its editor drawn and the
    // screen at rest.
    template <typename Window>
    void openAtRest()
    {
        juce::String error;
        openedAt = juce::Time::getMillisecondCounter();
        hosted = Window::open (error);
        ASSERT_NE (hosted, nullptr) << error;
        scale = 1.0f;
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        waitUntilDrawn();

        if (::testing::Test::HasFatalFailure())
            return;

        user.moveTo (parkedMouse);
        ASSERT_TRUE (stillScreen (quietAfterANewWindow()).isValid());
    }

    // With zenity installed, the plug-in chooses files with it, as a child
    // process: the host closing the editor ends that process (its chooser
    // must not outlive the editor, nor answer a page that is gone), and the
    // host goes on.
    template <typename Window>
    void hostClosesTheEditorWhileTheSystemsFileChooserIsOpen()
    {
        if (OwnXServer::ranThisTestThere())
            return;

        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";

        // Before the plug-in first looks for a zenity.
        FakeZenity zenity;
        ASSERT_TRUE (zenity.isReady());

        openAtRest<Window>();

        if (::testing::Test::HasFatalFailure())
            return;

        const auto page = openLocalDataSection();
        ASSERT_FALSE (page.area.isEmpty()) << "no settings page";
        const int contentWidth = page.area.getWidth() - 2 - 135;
        user.click (onSettingsPage (page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 }));
        ASSERT_TRUE (runUntil ([&] { return zenity.hasStarted(); })) << "no chooser started";
        const auto started = zenity.takeProcessId();
        ASSERT_TRUE (started.has_value());
        const int pid = *started;
        // Ended, and reaped: no zombie of it stays with the host until the
        // host exits.
        const auto hasEnded = [pid] { return FakeZenity::hasBeenReaped (pid); };

        const auto window = hosted->hostWindow();
        {
            const XErrorsEndTheProcess likeAHost;

            hosted->closeEditor();
            EXPECT_EQ (user.childrenOf (window), std::vector<unsigned long>());
            EXPECT_TRUE (runUntil (hasEnded)) << "the chooser's process went on, or stayed a zombie, after the editor closed";

            hosted->destroyHostWindow();
            run (200);
            hosted->closePlugin();
            hosted.reset();
            MessagePump::run (200);
        }

        kill (pid, SIGKILL);
    }

    // Whether the server shows the window now.
    bool isMapped (const ScreenUser::Window& window)
    {
        const auto mapped = user.mappedWindows();
        return std::any_of (mapped.begin(), mapped.end(), [&window] (const auto& w) { return w.id == window.id; });
    }

    // Where the server shows the window now (empty when it does not).
    juce::Rectangle<int> placeOf (const ScreenUser::Window& window)
    {
        for (const auto& w : user.mappedWindows())
            if (w.id == window.id)
                return w.area;

        return {};
    }

    // Whether the server shows the window over another one.
    bool isOver (const ScreenUser::Window& window, unsigned long under)
    {
        const auto mapped = user.mappedWindows(); // bottom first
        const auto at = [&mapped] (unsigned long id)
        {
            return std::find_if (mapped.begin(), mapped.end(), [id] (const auto& w) { return w.id == id; });
        };
        const auto other = at (under), own = at (window.id);
        return other != mapped.end() && own != mapped.end() && own > other;
    }

    bool isOverTheHostsWindow (const ScreenUser::Window& window) { return isOver (window, hosted->hostWindow()); }

    // Ardour hides the plug-in's window when the user closes it, keeps the
    // plug-in's view and shows it again later. Whatever the editor opened
    // (the settings page, a question over it, the chooser's window, the
    // window of the system's file dialog, a value box in the editor) belongs
    // to the host's window (transient for it),
    // leaves the screen with the editor and comes back with it, moves with
    // the host's window, and comes back over it when the host raises it;
    // and the screen at rest is what a full redraw shows. A value box comes
    // back open, with what was typed.
    template <typename Window>
    void promptsStayWithTheEditor()
    {
        if (OwnXServer::ranThisTestThere())
            return;

        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        // The chooser's window, whatever the machine has installed; the case
        // of the system's dialog puts a fake one on the path.
        const WithoutSystemDialogs frameworksChooser;
        ASSERT_TRUE (frameworksChooser.isReady());
        using Windows = std::vector<ScreenUser::Window>;

        // The local data's buttons on its section of the settings page.
        const auto trashButton = [this] (const ScreenUser::Window& page)
        {
            return onSettingsPage (page, { page.area.getWidth() - 2 - 58, 26 });
        };
        const auto exportButton = [this] (const ScreenUser::Window& page)
        {
            const int contentWidth = page.area.getWidth() - 2 - 135;
            return onSettingsPage (page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 });
        };
        const auto freqBox = [this]
        {
            const auto p = places();
            return p.product.freqKnob + p.product.display.getPosition() + p.editor.getPosition();
        };

        struct Case
        {
            const char* what;
            // Opens it: the windows it opened, oldest first (none for the
            // value box, which opens inside the editor).
            std::function<Windows()> open;
            // The last window belongs to no editor (a notice about what the
            // editors share): it leaves the screen and comes back with the
            // editors, but it neither belongs to the host's window nor
            // follows it.
            bool lastOfNoEditor = false;
        };

        const Case cases[] = {
            { "settings_page", [this] { return Windows { openSettingsPage() }; } },
            { "question_over_the_settings_page", [&]
              {
                  const auto page = openLocalDataSection();
                  return Windows { page, clickForWindow (trashButton (page), "Deletion of local data") };
              } },
            { "chooser_window", [&]
              {
                  const auto page = openLocalDataSection();
                  return Windows { page, clickForWindow (exportButton (page), "File to be exported") };
              } },
            { "system_file_dialog", [&]
              {
                  // Found on the path when the chooser starts.
                  fakeDialog = std::make_unique<FakeZenity> (FakeZenity::Shows::aWindow);
                  EXPECT_TRUE (fakeDialog->isReady());
                  const auto page = openLocalDataSection();
                  return Windows { page, clickForWindow (exportButton (page), "File to be exported") };
              } },
            { "value_box", [&]
              {
                  const auto area = freqBox();
                  openValueBox (area);
                  // Typed, not yet entered.
                  for (const auto key : { XK_3, XK_3, XK_3 })
                      user.typeKey ((unsigned long) key);

                  run (200);
                  return Windows {};
              } },
            { "notice_without_owner", [this]
              {
                  const auto question = askToDeleteLocalData();

                  if (question.area.isEmpty())
                      return Windows { question };

                  const auto sure = answerByKey (question, XK_Return, "Confirm deletion of local data");

                  if (sure.area.isEmpty())
                      return Windows { sure };

                  const auto page = waitForNewWindow ({}, "SETTINGS");
                  return Windows { page, answerByKey (sure, XK_Return, "Local data deleted") };
              }, true },
        };

        for (const auto& c : cases)
        {
            openAtRest<Window>();

            if (::testing::Test::HasFatalFailure())
                return;

            const int frequency = hosted->parameterIndex ("Frequency");
            ASSERT_GE (frequency, 0);
            const auto frequencyBefore = hosted->hostValue (frequency);
            const auto opened = c.open();
            // Those that belong to the host's window and follow it.
            const Windows following (opened.begin(), opened.end() - (c.lastOfNoEditor ? 1 : 0));

            for (const auto& w : opened)
                ASSERT_FALSE (w.area.isEmpty()) << c.what << ": a window did not open";

            // The system's dialog says so itself, or the plug-in marks it
            // once it found its window.
            for (const auto& w : following)
                EXPECT_TRUE (runUntil ([&] { return user.transientFor (w.id) == hosted->hostWindow(); }))
                    << c.what << ": \"" << w.name << "\" does not belong to the host's window";

            const auto allMapped = [&] { return std::all_of (opened.begin(), opened.end(), [&] (const auto& w) { return isMapped (w); }); };
            const auto noneMapped = [&] { return std::none_of (opened.begin(), opened.end(), [&] (const auto& w) { return isMapped (w); }); };

            hosted->hideHostWindow();
            EXPECT_TRUE (runUntil (noneMapped)) << c.what << ": stayed on the screen while the host hid the editor";
            expectNothingStale (juce::String (c.what) + "_hidden");

            // Shown again and raised over every other window, as a host
            // presents its window (Ardour does).
            hosted->showHostWindow();
            user.raise (hosted->hostWindow());
            EXPECT_TRUE (runUntil (allMapped)) << c.what << ": did not come back with the editor";

            for (const auto& w : following)
                EXPECT_TRUE (runUntil ([&] { return isOverTheHostsWindow (w); }))
                    << c.what << ": \"" << w.name << "\" came back under the host's window";

            // A notice of no editor comes back over the windows it was over.
            if (c.lastOfNoEditor)
            {
                for (const auto& w : following)
                {
                    EXPECT_TRUE (runUntil ([&] { return isOver (opened.back(), w.id); }))
                        << c.what << ": \"" << opened.back().name << "\" came back under \"" << w.name << "\"";
                }
            }

            std::vector<juce::Rectangle<int>> places;

            for (const auto& w : following)
                places.push_back (placeOf (w));

            const juce::Point<int> offset (140, 90);
            hosted->moveHostWindowBy (offset);

            for (size_t i = 0; i < following.size(); ++i)
                EXPECT_TRUE (runUntil ([&] { return placeOf (following[i]) == places[i] + offset; }))
                    << c.what << ": \"" << following[i].name << "\" at " << placeOf (following[i]).toString()
                    << " did not move with the host's window to " << (places[i] + offset).toString();

            // Another window over the host's, then the host's raised over
            // everything (the user clicked it): the prompts come back over it.
            user.cover ({ 0, 0, 1920, 1080 }, coverColour);
            run (200);
            user.raise (hosted->hostWindow());
            run (200);
            user.uncover();

            for (const auto& w : following)
                EXPECT_TRUE (runUntil ([&] { return isOverTheHostsWindow (w); }))
                    << c.what << ": \"" << w.name << "\" stayed under the host's window when the host raised it";

            if (c.lastOfNoEditor)
            {
                // Over the others, with the keys: Return answers it, and
                // the page under it stays.
                for (const auto& w : following)
                    EXPECT_TRUE (runUntil ([&] { return isOver (opened.back(), w.id); }))
                        << c.what << ": \"" << opened.back().name << "\" stayed under \"" << w.name
                        << "\" when the host raised its window";

                expectNothingStale (juce::String (c.what) + "_moved");
                user.typeKey (XK_Return);
                EXPECT_TRUE (waitUntilGone (opened.back())) << c.what << ": Return did not reach the notice";
                EXPECT_TRUE (std::all_of (following.begin(), following.end(), [&] (const auto& w) { return isMapped (w); }))
                    << c.what << ": Return closed the page under the notice";
            }
            else if (! opened.empty())
            {
                expectNothingStale (juce::String (c.what) + "_moved");
            }
            else
            {
                // The box is still open with what was typed, not entered
                // yet: a click into it and Return enter it.
                EXPECT_EQ (hosted->hostValue (frequency), frequencyBefore)
                    << c.what << ": what was typed was entered when the host hid the editor";
                user.click (freqBox().getCentre());
                run (200);
                user.typeKey (XK_Return);
                EXPECT_TRUE (runUntil ([&] { return hosted->hostValue (frequency) != frequencyBefore; }))
                    << c.what << ": what was typed before the host hid the editor was lost";
            }

            hosted.reset();
            MessagePump::run (200);
            fakeDialog.reset();
        }
    }

    // With a question over the settings page, a click on the editor brings
    // the question to the front with the keys: Return answers it (its next
    // question comes), and Escape answers it no and leaves the page open.
    template <typename Window>
    void aClickOnTheEditorLeavesTheKeysWithTheQuestion()
    {
        if (OwnXServer::ranThisTestThere())
            return;

        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        const auto marker = pluginDataFolder().getChildFile ("global.conf");

        for (const auto key : { (unsigned long) XK_Return, (unsigned long) XK_Escape })
        {
            const juce::String what = key == XK_Return ? "Return" : "Escape";
            openAtRest<Window>();

            if (::testing::Test::HasFatalFailure())
                return;

            const auto page = openLocalDataSection();
            ASSERT_FALSE (page.area.isEmpty()) << what << ": no settings page";
            const auto question = clickForWindow (onSettingsPage (page, { page.area.getWidth() - 2 - 58, 26 }),
                                                  "Deletion of local data");
            ASSERT_FALSE (question.area.isEmpty()) << what << ": no question";

            // Into the editor, beside the page and the question (both
            // centred on it).
            const auto editor = places().editor.reduced (20);
            const juce::Point<int> corners[] = { editor.getTopLeft(), editor.getTopRight(), editor.getBottomLeft(),
                                                 editor.getBottomRight() };
            const auto beside = std::find_if (std::begin (corners), std::end (corners), [&] (juce::Point<int> p)
            {
                return ! page.area.contains (p) && ! question.area.contains (p);
            });
            ASSERT_NE (beside, std::end (corners)) << "the page and the question cover the whole editor";
            user.click (*beside);
            run (300);
            const auto before = user.mappedWindows();
            user.typeKey (key);

            if (key == XK_Return)
            {
                const auto sure = waitForNewWindow (before, "Confirm deletion of local data");
                ASSERT_FALSE (sure.area.isEmpty()) << "the question did not take Return";
                EXPECT_TRUE (isMapped (page)) << "the page went";
                // No: nothing is deleted.
                user.typeKey (XK_Escape);
                EXPECT_TRUE (waitUntilGone (sure));
            }
            else
            {
                EXPECT_TRUE (waitUntilGone (question)) << "the question did not take Escape";
                run (WaitLimits::quietMs (500));
                EXPECT_TRUE (isMapped (page)) << "Escape closed the settings page";
            }

            EXPECT_TRUE (marker.existsAsFile()) << what << ": the local data was deleted";
            hosted.reset();
            MessagePump::run (200);
        }
    }

    // Under a window manager that reparents the host's window into a frame
    // and names it its client (WM_STATE) only afterwards, and destroys the
    // frame when the host hides the window (openbox, or the tests' fake):
    // the host opens the plug-in, the user the settings page and the
    // question over it, the host hides and shows its window and closes the
    // plug-in, a few times. Both prompts belong to the host's window itself
    // (not the manager's frame) from their opening and after the show;
    // nothing of the plug-in draws an X error (a host whose handler ends the
    // process on one would end).
    template <typename Window>
    void promptsBelongToTheHostsWindowUnder (WindowManager::Kind kind)
    {
        if (OwnXServer::ranThisTestThere())
            return;

        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        const WindowManager manager (kind);
        ASSERT_TRUE (manager.isRunning()) << manager.failure();
        XErrorsNoted errors;
        errors.leaveOut (user.connection());

        for (int round = 0; round < 2; ++round)
        {
            openAtRest<Window>();

            if (::testing::Test::HasFatalFailure())
                return;

            const auto client = hosted->hostWindow();
            EXPECT_TRUE (user.isInAFrame (client)) << "round " << round << ": the manager did not take the host's window";
            const auto page = openLocalDataSection();
            ASSERT_FALSE (page.area.isEmpty()) << "round " << round << ": no settings page";
            const auto question = clickForWindow (onSettingsPage (page, { page.area.getWidth() - 2 - 58, 26 }),
                                                  "Deletion of local data");
            ASSERT_FALSE (question.area.isEmpty()) << "round " << round << ": no question";
            const auto belongToTheHost = [&] (const char* when)
            {
                for (const auto& w : { page, question })
                    EXPECT_EQ (user.transientFor (w.id), client) << "round " << round << ", " << when << ": \"" << w.name
                                                                 << "\" does not belong to the host's window";
            };

            belongToTheHost ("opened");
            hosted->hideHostWindow();
            EXPECT_TRUE (runUntil ([&] { return ! isMapped (page) && ! isMapped (question); }))
                << "round " << round << ": the prompts stayed";
            hosted->showHostWindow();
            EXPECT_TRUE (runUntil ([&] { return isMapped (page) && isMapped (question); }))
                << "round " << round << ": the prompts did not come back";
            belongToTheHost ("shown again");
            EXPECT_TRUE (runUntil ([&] { return user.isInAFrame (client); })) << "round " << round;
            belongToTheHost ("in the new frame");

            hosted.reset();
            MessagePump::run (200);
        }

        EXPECT_EQ (errors.errors(), std::vector<std::string>()) << "X errors under " << WindowManager::nameOf (kind);
    }

    // On an X server of the test's own: the deliverable opened by its host
    // program (Vst3Window or Vst2Window), the check, and the host closed.
    template <typename Window>
    void inHost (const std::function<void()>& check)
    {
        if (OwnXServer::ranThisTestThere())
            return;

        juce::String error;
        openedAt = juce::Time::getMillisecondCounter();
        hosted = Window::open (error);
        ASSERT_NE (hosted, nullptr) << error;
        check();
        hosted.reset();
    }

    ScreenUser user;
    std::unique_ptr<HostedEditor> hosted;
    std::unique_ptr<FakeZenity> fakeDialog;
    float scale = 1.0f;
    juce::uint32 openedAt = 0, firstDrawMs = 0;
};

// One row of the table of prompts that keep their places: a window manager
// (none, openbox, the tests' fake), a format, and the prompts open.
struct PromptPlacesRow
{
    enum class Format
    {
        vst3,
        vst2
    };

    enum class Prompts
    {
        page,
        pageAndQuestion,
        pageAndSystemDialog
    };

    std::optional<WindowManager::Kind> manager;
    Format format;
    Prompts prompts;

    [[nodiscard]] std::string name() const
    {
        const std::string wm = ! manager.has_value() ? "NoManager"
                               : *manager == WindowManager::Kind::openbox ? "Openbox"
                                                                          : "FakeManager";
        const std::string f = format == Format::vst3 ? "Vst3" : "Vst2";
        const std::string p = prompts == Prompts::page ? "Page"
                              : prompts == Prompts::pageAndQuestion ? "PageAndQuestion"
                                                                    : "PageAndSystemDialog";
        return wm + "_" + f + "_" + p;
    }
};

// The editor's prompts (the settings page, a question over it, the system's
// file dialog through a fake zenity that ignores --attach, as Debian's does)
// after whatever the host and the window manager do with the host's window:
// hidden and shown again, shown at an old place and moved right after (as
// Ardour does), minimised and restored through the window manager, moved,
// covered and raised again, clicked, made full screen and back. After each
// step every prompt is where it was relative to the editor and on the
// screen, stacked over the host's window in the order they were opened (the
// system's dialog at the top), and each belongs to the host's window.
class PromptPlaces : public HostedEditorOnScreen, public ::testing::WithParamInterface<PromptPlacesRow>
{
protected:
    template <typename Window>
    void keepTheirPlaces()
    {
        const auto row = GetParam();
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        std::optional<WindowManager> manager;

        if (row.manager.has_value())
        {
            manager.emplace (*row.manager);
            ASSERT_TRUE (manager->isRunning()) << manager->failure();
        }

        // The system's dialog is looked for once in the process: before the
        // plug-in opens.
        std::optional<WithoutSystemDialogs> frameworksChooser;

        if (row.prompts == PromptPlacesRow::Prompts::pageAndSystemDialog)
        {
            fakeDialog = std::make_unique<FakeZenity> (FakeZenity::Shows::aWindow);
            ASSERT_TRUE (fakeDialog->isReady());
        }
        else
        {
            frameworksChooser.emplace();
            ASSERT_TRUE (frameworksChooser->isReady());
        }

        juce::String error;
        openedAt = juce::Time::getMillisecondCounter();
        hosted = Window::open (error);
        ASSERT_NE (hosted, nullptr) << error;
        ASSERT_TRUE (runUntil ([this] { return ! hosted->editorArea().isEmpty(); }));
        waitUntilDrawn();

        if (::testing::Test::HasFatalFailure())
            return;

        using Windows = std::vector<ScreenUser::Window>;
        Windows opened;

        if (row.prompts == PromptPlacesRow::Prompts::page)
        {
            opened = { openSettingsPage() };
        }
        else
        {
            const auto page = openLocalDataSection();
            ASSERT_FALSE (page.area.isEmpty()) << "no settings page";
            const int contentWidth = page.area.getWidth() - 2 - 135;
            const auto second = row.prompts == PromptPlacesRow::Prompts::pageAndQuestion
                                    ? clickForWindow (onSettingsPage (page, { page.area.getWidth() - 2 - 58, 26 }),
                                                      "Deletion of local data")
                                    : clickForWindow (onSettingsPage (page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 }),
                                                      "File to be exported");
            opened = { page, second };
        }

        for (const auto& w : opened)
            ASSERT_FALSE (w.area.isEmpty()) << "a prompt did not open";

        const auto host = hosted->hostWindow();
        const auto editorAt = [&] { return user.areaOf (host).getPosition(); };
        const auto placesNow = [&]
        {
            std::vector<juce::Point<int>> offsets;

            for (const auto& w : opened)
                offsets.push_back (placeOf (w).getPosition() - editorAt());

            return offsets;
        };

        // Where they were opened, once the dialog belongs to the host's
        // window (the plug-in marks it so itself) and nothing moves.
        EXPECT_TRUE (runUntil ([&] { return user.transientFor (opened.back().id) == host; }))
            << "\"" << opened.back().name << "\" does not belong to the host's window";
        settle (manager);
        const auto offsets = placesNow();

        const auto describe = [&]
        {
            std::string text = "the editor at " + editorAt().toString().toStdString();

            for (const auto& w : opened)
                text += ", \"" + w.name.toStdString() + "\" at " + placeOf (w).toString().toStdString() + " (belongs to "
                        + std::to_string (user.transientFor (w.id)) + ")";

            text += "; bottom first:";

            for (const auto& w : user.mappedWindows())
                text += " " + std::to_string (w.id);

            return text + " (the host " + std::to_string (host) + ")";
        };

        // The tests' fake manager keeps no window over the one it belongs
        // to, as openbox does: under it the prompts keep only their order.
        const bool overTheHost = row.manager != WindowManager::Kind::fakeReparenting;

        const auto inPlace = [&]
        {
            const auto mapped = user.mappedWindows();
            const auto at = [&mapped] (unsigned long id)
            {
                return std::find_if (mapped.begin(), mapped.end(), [id] (const auto& w) { return w.id == id; });
            };
            auto below = at (host);

            if (below == mapped.end() || placesNow() != offsets)
                return false;

            if (! overTheHost)
                below = mapped.begin();

            for (const auto& w : opened)
            {
                const auto here = at (w.id);

                if (here == mapped.end() || here < below || ! wholeScreen().contains (here->area)
                    || user.transientFor (w.id) != host)
                    return false;

                below = here;
            }

            return true;
        };

        const auto expectInPlace = [&] (const char* step)
        {
            EXPECT_TRUE (runUntil (inPlace)) << row.name() << ", " << step << ": " << describe() << "; opened at "
                                             << juce::String (offsets.front().toString()) << " from the editor";
            settle (manager);
        };

        const auto noneMapped = [&]
        {
            return std::none_of (opened.begin(), opened.end(), [&] (const auto& w) { return isMapped (w); });
        };

        struct Step
        {
            const char* name;
            std::function<void()> action;
            bool needsAManager = false;
        };

        const Step steps[] = {
            { "moved", [&] { hosted->moveHostWindowBy ({ -40, 90 }); } },
            { "covered_then_raised", [&]
              {
                  user.cover (wholeScreen(), coverColour);
                  user.raise (host);
                  user.uncover();
              } },
            { "its_window_clicked", [&]
              {
                  // Where no prompt is; without a window manager the host
                  // raises its window itself.
                  const auto area = user.areaOf (host).reduced (10);
                  const juce::Point<int> corners[] = { area.getTopLeft(), area.getTopRight(), area.getBottomLeft(),
                                                       area.getBottomRight() };
                  const auto free = std::find_if (std::begin (corners), std::end (corners), [&] (juce::Point<int> p)
                  {
                      return std::none_of (opened.begin(), opened.end(), [&] (const auto& w) { return placeOf (w).contains (p); });
                  });
                  ASSERT_NE (free, std::end (corners)) << "the prompts cover the host's window";
                  user.click (*free);

                  if (! row.manager.has_value())
                      user.raise (host);
              } },
            { "full_screen", [&]
              {
                  hosted->setHostWindowFullScreen (true);
                  ASSERT_TRUE (runUntil ([&] { return user.areaOf (host).getPosition() == juce::Point<int>(); }))
                      << "not full screen: " << user.areaOf (host).toString();
              } },
            { "full_screen_left", [&]
              {
                  hosted->setHostWindowFullScreen (false);
                  ASSERT_TRUE (runUntil ([&] { return user.areaOf (host).getPosition() != juce::Point<int>(); }))
                      << "still full screen";
              } },
            { "minimised_and_restored", [&]
              {
                  hosted->setHostWindowMinimised (true);
                  ASSERT_TRUE (runUntil (noneMapped)) << "the prompts stayed with the host's window minimised";
                  hosted->setHostWindowMinimised (false);
              }, true },
            { "hidden_and_shown", [&]
              {
                  hosted->hideHostWindow();
                  ASSERT_TRUE (runUntil (noneMapped)) << "the prompts stayed with the host's window hidden";
                  hosted->showHostWindow();
              } },
            { "shown_at_an_old_place_and_moved_back", [&]
              {
                  hosted->hideHostWindow();
                  ASSERT_TRUE (runUntil (noneMapped)) << "the prompts stayed with the host's window hidden";
                  hosted->showHostWindowAtAnOldPlaceThenBack (editorAt() - juce::Point<int> (400, 130));
              } },
            { "minimised_and_restored_again", [&]
              {
                  hosted->setHostWindowMinimised (true);
                  ASSERT_TRUE (runUntil (noneMapped)) << "the prompts stayed with the host's window minimised";
                  hosted->setHostWindowMinimised (false);
              }, true },
        };

        for (const auto& step : steps)
        {
            if (step.needsAManager && row.manager != WindowManager::Kind::openbox)
                continue;

            step.action();

            if (::testing::Test::HasFatalFailure())
                FAIL() << row.name() << ", at " << step.name << ": " << describe();

            expectInPlace (step.name);
        }

        hosted.reset();
        MessagePump::run (200);
        fakeDialog.reset();
    }

    // Whatever the window manager was asked until now is done: the next
    // step comes after it, as a user's does.
    void settle (const std::optional<WindowManager>& manager)
    {
        run (50);

        if (manager.has_value())
            EXPECT_TRUE (manager->roundTrip()) << "the window manager did not answer";

        run (50);
    }
};
} // namespace

TEST_F (HostedEditorOnScreen, Vst3AtRestTheScreenIsWhatTheEditorDrawsWhenExposed)
{
    inHost<Vst3Window> ([this] { runTheTable(); });
}

TEST_F (HostedEditorOnScreen, Vst2AtRestTheScreenIsWhatTheEditorDrawsWhenExposed)
{
    inHost<Vst2Window> ([this] { runTheTable(); });
}

TEST_F (HostedEditorOnScreen, Vst3SwitchClickIsOneGestureAndAutomationIsNotToldBack)
{
    inHost<Vst3Window> ([this] { clickThenAutomateASwitch(); });
}

TEST_F (HostedEditorOnScreen, Vst2SwitchClickIsOneGestureAndAutomationIsNotToldBack)
{
    inHost<Vst2Window> ([this] { clickThenAutomateASwitch(); });
}

TEST_F (HostedEditorOnScreen, Vst3ArrowKeysActOnTheControlClickedLast)
{
    inHost<Vst3Window> ([this] { arrowKeysFollowTheLastClick(); });
}

TEST_F (HostedEditorOnScreen, Vst2ArrowKeysActOnTheControlClickedLast)
{
    inHost<Vst2Window> ([this] { arrowKeysFollowTheLastClick(); });
}

TEST_F (HostedEditorOnScreen, Vst3AnalyserSwitchesTellTheHostNothing)
{
    inHost<Vst3Window> ([this] { analyserSwitchesTellTheHostNothing(); });
}

TEST_F (HostedEditorOnScreen, Vst2AnalyserSwitchesTellTheHostNothing)
{
    inHost<Vst2Window> ([this] { analyserSwitchesTellTheHostNothing(); });
}

TEST_F (HostedEditorOnScreen, Vst3HostClosesTheEditorWhileAValueBoxOrTheSettingsPageIsOpen)
{
    hostClosesTheEditorWhileTheUserIsInIt<Vst3Window>();
}

TEST_F (HostedEditorOnScreen, Vst2HostClosesTheEditorWhileAValueBoxOrTheSettingsPageIsOpen)
{
    hostClosesTheEditorWhileTheUserIsInIt<Vst2Window>();
}

TEST_F (HostedEditorOnScreen, Vst3HostClosesTheEditorWhileTheSystemsFileChooserIsOpen)
{
    hostClosesTheEditorWhileTheSystemsFileChooserIsOpen<Vst3Window>();
}

TEST_F (HostedEditorOnScreen, Vst2HostClosesTheEditorWhileTheSystemsFileChooserIsOpen)
{
    hostClosesTheEditorWhileTheSystemsFileChooserIsOpen<Vst2Window>();
}

TEST_F (HostedEditorOnScreen, Vst3PromptsLeaveAndComeBackWithTheEditorAndMoveWithIt)
{
    promptsStayWithTheEditor<Vst3Window>();
}

TEST_F (HostedEditorOnScreen, Vst2PromptsLeaveAndComeBackWithTheEditorAndMoveWithIt)
{
    promptsStayWithTheEditor<Vst2Window>();
}

TEST_F (HostedEditorOnScreen, Vst3AClickOnTheEditorLeavesTheKeysWithTheQuestionOverThePage)
{
    aClickOnTheEditorLeavesTheKeysWithTheQuestion<Vst3Window>();
}

TEST_F (HostedEditorOnScreen, Vst2AClickOnTheEditorLeavesTheKeysWithTheQuestionOverThePage)
{
    aClickOnTheEditorLeavesTheKeysWithTheQuestion<Vst2Window>();
}

TEST_F (HostedEditorOnScreen, Vst3PromptsBelongToTheHostsWindowUnderAReparentingManager)
{
    promptsBelongToTheHostsWindowUnder<Vst3Window> (WindowManager::Kind::fakeReparenting);
}

TEST_F (HostedEditorOnScreen, Vst2PromptsBelongToTheHostsWindowUnderAReparentingManager)
{
    promptsBelongToTheHostsWindowUnder<Vst2Window> (WindowManager::Kind::fakeReparenting);
}

// The same under the desktop's openbox, which the suite's set-up installs.
TEST_F (HostedEditorOnScreen, Vst3PromptsBelongToTheHostsWindowUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    promptsBelongToTheHostsWindowUnder<Vst3Window> (WindowManager::Kind::openbox);
}

TEST_F (HostedEditorOnScreen, Vst2PromptsBelongToTheHostsWindowUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    promptsBelongToTheHostsWindowUnder<Vst2Window> (WindowManager::Kind::openbox);
}

TEST_P (PromptPlaces, StayWhereTheyWereRelativeToTheEditorAndOverTheHostsWindow)
{
    if (GetParam().manager == WindowManager::Kind::openbox)
        ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
            << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    if (OwnXServer::ranThisTestThere())
        return;

    if (GetParam().format == PromptPlacesRow::Format::vst3)
        keepTheirPlaces<Vst3Window>();
    else
        keepTheirPlaces<Vst2Window>();
}

namespace
{
std::vector<PromptPlacesRow> promptPlacesRows()
{
    using F = PromptPlacesRow::Format;
    using P = PromptPlacesRow::Prompts;
    std::vector<PromptPlacesRow> rows;

    for (const auto manager : { std::optional<WindowManager::Kind>(), std::optional (WindowManager::Kind::openbox) })
        for (const auto format : { F::vst3, F::vst2 })
            for (const auto prompts : { P::page, P::pageAndQuestion, P::pageAndSystemDialog })
                rows.push_back ({ manager, format, prompts });

    // The fake adds a manager that names its client late; it places a frame
    // at the client's position asked, which a decorated dialog's move does
    // not expect of a manager (openbox places the frame there, as ICCCM has
    // it), so it has the framework's prompts only.
    for (const auto format : { F::vst3, F::vst2 })
        rows.push_back ({ WindowManager::Kind::fakeReparenting, format, P::pageAndQuestion });

    return rows;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, PromptPlaces, ::testing::ValuesIn (promptPlacesRows()),
                          [] (const ::testing::TestParamInfo<PromptPlacesRow>& info) { return info.param.name(); });
