#include "editor/base/ToolbarLayout.h"
#include "editor/product/ProductLayout.h"
#include "tests/common/AudioFeeder.h"
#include "tests/common/HostWindowRequests.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/StereoTestSignal.h"
#include "tests/host/Vst2MiniHost.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Several instances of a built deliverable in one host program, each playing
// audio with its editor open in a window of the host, on an X server of the
// test's own; the host closes editors one after another, and may open one
// again. Whatever the host closes, every editor still open goes on drawing
// (its display moves with the audio) and takes the user's input (a click on
// the switch "Dynamic" reaches the host), and an editor in full screen still
// leaves it with Escape. JUCE's VST3 hosting hands every plug-in view the
// same run loop, as many hosts do; the VST2 host calls each editor's idle
// step.

namespace SeveralEditorsTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::Rectangle<int> wholeScreen()
{
    return { 0, 0, 1920, 1080 };
}

// Off every window.
constexpr juce::Point<int> parkedMouse { 1915, 1075 };

// Where the host puts each instance's window: three editors of the product's
// default size (734 x 539) side by side on the screen, none over another.
const juce::Point<int> windowPlaces[] = { { 0, 0 }, { 760, 0 }, { 0, 541 } };

// One instance of the deliverable in the host program. Audio plays through it
// from its creation to its end, as the host's audio thread would; its editor
// opens into a window of the host and closes as the host closes that window.
class HostedInstance
{
public:
    virtual ~HostedInstance() = default;

    // An empty text when the editor opened, else why not.
    [[nodiscard]] virtual juce::String openEditor (juce::Point<int> windowPlace) = 0;
    virtual void closeEditor() = 0;

    // The editor on the screen while it is in the host's window.
    [[nodiscard]] virtual juce::Rectangle<int> editorArea() = 0;
    // What the host does for the editor while it waits for events.
    virtual void idle() {}

    // The host's index of the parameter of that name, or -1, and the
    // normalised value the host has for it.
    [[nodiscard]] virtual int parameterIndex (const juce::String& name) = 0;
    [[nodiscard]] virtual float hostValue (int index) = 0;

    // The host's window holding the editor (its X window id), while open.
    [[nodiscard]] unsigned long windowId() const
    {
        return window != nullptr ? (unsigned long) (juce::pointer_sized_uint) window->getWindowHandle() : 0;
    }

    // The host hides that window and keeps the editor (as Ardour does when
    // the user closes it), or shows it again.
    void setWindowShown (bool shown)
    {
        if (window == nullptr)
            return;

        window->setVisible (shown);
        sendHostWindowRequests();
    }

protected:
    std::unique_ptr<juce::Component> window;
};

// JUCE's VST3 hosting, as in JUCE's AudioPluginHost: one loaded module for
// every instance, the plug-in's view in a window of the host.
class Vst3Instance final : public HostedInstance, private juce::ComponentListener
{
public:
    explicit Vst3Instance (std::unique_ptr<juce::AudioPluginInstance> created)
        : instance (std::move (created)), audio (*instance, sampleRate, blockSize)
    {
        audio.start();
    }

    ~Vst3Instance() override
    {
        closeEditor();
        audio.stop();
    }

    juce::String openEditor (juce::Point<int> windowPlace) override
    {
        editor.reset (instance->createEditorIfNeeded());

        if (editor == nullptr)
            return "the plug-in made no editor";

        window = std::make_unique<juce::Component>();
        window->setOpaque (true);
        window->setBounds (juce::Rectangle<int> (editor->getWidth(), editor->getHeight()) + windowPlace);
        window->addAndMakeVisible (*editor);
        editor->addComponentListener (this);
        window->addToDesktop (0);
        window->setVisible (true);
        return {};
    }

    void closeEditor() override
    {
        if (editor == nullptr)
            return;

        editor->removeComponentListener (this);
        editor.reset();
        window.reset();
    }

    juce::Rectangle<int> editorArea() override { return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>(); }

    int parameterIndex (const juce::String& name) override { return Vst3TestHost::findParameter (*instance, name); }

    float hostValue (int index) override { return instance->getParameters()[index]->getValue(); }

private:
    // The host's window takes the editor's size.
    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized && window != nullptr)
            window->setSize (c.getWidth(), c.getHeight());
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    AudioFeeder audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A VST2 host's audio thread: the test signal through the plug-in block by
// block, about as fast as real time.
class Vst2Audio
{
public:
    explicit Vst2Audio (Vst2MiniHost& h) : host (h) {}
    ~Vst2Audio() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] {
            StereoTestSignal signal (sampleRate);
            juce::AudioBuffer<float> block (2, blockSize);
            const auto blockTime = std::chrono::duration<double> ((double) blockSize / sampleRate);
            auto due = std::chrono::steady_clock::now();

            while (running.load())
            {
                signal.fill (block);
                (void) host.process (block);
                due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
                std::this_thread::sleep_until (due);
            }
        });
    }

    void stop()
    {
        if (running.exchange (false))
            thread.join();
    }

private:
    Vst2MiniHost& host;
    std::atomic<bool> running { false };
    std::thread thread;
};

// Our VST2 host: each instance its own effect of the one loaded library, the
// editor opened into a window of the host the editor's size.
class Vst2Instance final : public HostedInstance
{
public:
    explicit Vst2Instance (std::unique_ptr<Vst2MiniHost> loaded) : host (std::move (loaded)), audio (*host)
    {
        host->setSampleRate (sampleRate);
        host->setBlockSize (blockSize);
        host->resume();
        audio.start();
    }

    ~Vst2Instance() override
    {
        closeEditor();
        audio.stop();
    }

    juce::String openEditor (juce::Point<int> windowPlace) override
    {
        ERect* rect = nullptr;
        host->dispatch (effEditGetRect, 0, 0, &rect);

        if (rect == nullptr)
            return "the plug-in told no editor size";

        window = std::make_unique<juce::Component>();
        window->setOpaque (true);
        window->setBounds (juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) + windowPlace);
        window->addToDesktop (0);
        window->setVisible (true);
        MessagePump::run (50);

        if (host->dispatch (effEditOpen, 0, 0, window->getWindowHandle()) == 0)
        {
            window.reset();
            return "the plug-in opened no editor";
        }

        return {};
    }

    void closeEditor() override
    {
        if (window == nullptr)
            return;

        host->dispatch (effEditClose);
        window.reset();
    }

    juce::Rectangle<int> editorArea() override
    {
        ERect* rect = nullptr;

        if (window == nullptr || host->dispatch (effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
            return {};

        return juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) + window->getScreenPosition();
    }

    void idle() override
    {
        if (window != nullptr)
            host->dispatch (effEditIdle);
    }

    int parameterIndex (const juce::String& name) override { return host->findParameter (name.toStdString()); }

    float hostValue (int index) override { return host->getParameter (index); }

private:
    std::unique_ptr<Vst2MiniHost> host;
    Vst2Audio audio;
};

// A host program of one format: its instances of the deliverable.
class HostProgram
{
public:
    virtual ~HostProgram() = default;
    // Nothing, with the reason in error, when the instance cannot be made.
    [[nodiscard]] virtual std::unique_ptr<HostedInstance> createInstance (juce::String& error) = 0;
};

class Vst3Program final : public HostProgram
{
public:
    std::unique_ptr<HostedInstance> createInstance (juce::String& error) override
    {
        if (host.getDescriptions().isEmpty())
        {
            error = "no plug-in in the VST3 bundle";
            return nullptr;
        }

        auto instance = host.createInstance (host.getDescriptions()[0]->name, sampleRate, blockSize, error);

        if (instance == nullptr)
            return nullptr;

        return std::make_unique<Vst3Instance> (std::move (instance));
    }

private:
    Vst3TestHost host { Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)) };
};

class Vst2Program final : public HostProgram
{
public:
    std::unique_ptr<HostedInstance> createInstance (juce::String& error) override
    {
        std::string why;
        auto loaded = Vst2MiniHost::load (BRACKWATER_VST2_PATH, why);

        if (loaded == nullptr)
        {
            error = why;
            return nullptr;
        }

        return std::make_unique<Vst2Instance> (std::move (loaded));
    }
};

// Where the product's controls are on the screen, from its layout (at 100 %).
struct Places
{
    explicit Places (juce::Rectangle<int> editorOnScreen)
        : editor (editorOnScreen), toolbar (ToolbarLayout::compute (editor.getWidth(), 1.0f)),
          product (ProductLayout::compute ({ editor.getWidth(), editor.getHeight(), 1.0f, ProductLayout::toolbarHeightFor (1.0f),
                                             toolbar.help.getX() }))
    {
    }

    [[nodiscard]] juce::Point<int> atEditor (juce::Rectangle<int> r) const { return editor.getPosition() + r.getCentre(); }
    [[nodiscard]] juce::Point<int> atPlot (juce::Rectangle<int> r) const { return atEditor (r + product.display.getPosition()); }
    [[nodiscard]] juce::Rectangle<int> display() const { return product.display + editor.getPosition(); }

    // On the toolbar where nothing is: a click there gives the editor's
    // window the keyboard focus, as a click into a window does.
    [[nodiscard]] juce::Point<int> freeToolbarSpot() const
    {
        return atEditor (juce::Rectangle<int>::leftTopRightBottom (toolbar.abCopy.getRight(), toolbar.abCopy.getY(),
                                                                   product.analyserInButton.getX(), toolbar.abCopy.getBottom()));
    }

    juce::Rectangle<int> editor;
    ToolbarLayout toolbar;
    ProductLayout::Rectangles product;
};

bool samePicture (const juce::Image& a, const juce::Image& b)
{
    return a.isValid() && b.isValid() && ScreenGrab::difference (a, b, 0).pixels == 0;
}

enum class Format
{
    vst3,
    vst2
};

// What the host does after opening every instance's editor (and putting one
// of them in full screen): close editor i, or open it again.
struct Step
{
    enum class Action
    {
        close,
        open
    };

    Action action;
    int editor;
};

struct Scenario
{
    Format format;
    int instances;
    std::vector<Step> steps;
    // The editor the user puts in full screen before the host's first step,
    // or -1.
    int fullScreen = -1;
};

constexpr Step closeEditor (int i)
{
    return { Step::Action::close, i };
}

constexpr Step openEditor (int i)
{
    return { Step::Action::open, i };
}

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all;

    for (auto format : { Format::vst3, Format::vst2 })
    {
        // Each of two closed in turn, the first opened again in between.
        all.push_back ({ format, 2, { closeEditor (0), openEditor (0), closeEditor (1) } });
        // Three: the middle one, then the first; the last one stays.
        all.push_back ({ format, 3, { closeEditor (1), closeEditor (0) } });
        // Three, the last one in full screen while the host closes the others.
        all.push_back ({ format, 3, { closeEditor (0), closeEditor (1) }, 2 });
    }

    return all;
}

std::string nameOf (const Scenario& s)
{
    std::string name = s.format == Format::vst3 ? "Vst3" : "Vst2";
    name += s.instances == 2 ? "TwoEditors" : "ThreeEditors";

    for (const auto& step : s.steps)
        name += (step.action == Step::Action::close ? "Close" : "Open") + std::to_string (step.editor);

    if (s.fullScreen >= 0)
        name += "WithEditor" + std::to_string (s.fullScreen) + "FullScreen";

    return name;
}

std::string scenarioName (const ::testing::TestParamInfo<Scenario>& info)
{
    return nameOf (info.param);
}

// What a failure prints of the scenario.
[[maybe_unused]] void PrintTo (const Scenario& s, std::ostream* out)
{
    *out << nameOf (s);
}

// A host program with instances of one format, their editors in windows of
// the host, on an X server of the test's own.
class HostWithEditors : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Editors first, then the instances, then the host program.
        for (auto& instance : instances)
            if (instance != nullptr)
                instance->closeEditor();

        MessagePump::run (50);
        instances.clear();
        program.reset();
    }

    // The host's waiting for about this long: every open editor's idle step
    // and the host's message loop.
    void run (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            for (size_t i = 0; i < instances.size(); ++i)
                if (isOpen[i])
                    instances[i]->idle();

            MessagePump::run (10);
        } while (juce::Time::getMillisecondCounter() < end);
    }

    bool runUntil (const std::function<bool()>& condition)
    {
        return MessagePump::runUntil (condition, WaitLimits::hangMs(), [this] { run (20); });
    }

    std::optional<ScreenUser::Window> fullScreenWindow()
    {
        for (const auto& w : user.mappedWindows())
            if (w.area == wholeScreen())
                return w;

        return std::nullopt;
    }

    // The picture of the area changes a few times: the editor draws new
    // frames of its display while the audio plays.
    bool keepsDrawing (juce::Rectangle<int> area)
    {
        constexpr int changesWanted = 3;
        int changes = 0;
        auto last = ScreenGrab::read (area);

        return runUntil ([&] {
            auto now = ScreenGrab::read (area);

            if (! samePicture (now, last))
            {
                ++changes;
                last = now;
            }

            return changes >= changesWanted;
        });
    }

    // A click on the switch "Dynamic" reaches the host: the value it has
    // turns over.
    bool takesAClick (int i)
    {
        auto& instance = *instances[(size_t) i];
        const int dynamic = instance.parameterIndex ("Dynamic");

        if (dynamic < 0)
            return false;

        const float before = instance.hostValue (dynamic);
        const Places places (instance.editorArea());
        user.click (places.atPlot (places.product.dynamicButton));
        const bool reached = runUntil ([&] { return instance.hostValue (dynamic) == 1.0f - before; });
        user.moveTo (parkedMouse);
        return reached;
    }

    void expectEveryOpenEditorWorks (const std::string& when)
    {
        for (size_t i = 0; i < instances.size(); ++i)
        {
            if (! isOpen[i])
                continue;

            const auto area = instances[i]->editorArea();
            ASSERT_FALSE (area.isEmpty()) << "editor " << i << " " << when << ": not in the host's window";
            EXPECT_TRUE (keepsDrawing (Places (area).display()))
                << "editor " << i << " " << when << ": its display stood still while the audio played";
            EXPECT_TRUE (takesAClick ((int) i)) << "editor " << i << " " << when << ": a click on Dynamic never reached the host";

            // A frozen editor says enough; the others would each wait as long.
            if (HasFailure())
                return;
        }
    }

    void openEditorOf (int i)
    {
        const auto why = instances[(size_t) i]->openEditor (windowPlaces[i]);
        ASSERT_TRUE (why.isEmpty()) << "editor " << i << ": " << why;
        isOpen[(size_t) i] = true;
        ASSERT_TRUE (runUntil ([&] { return ! instances[(size_t) i]->editorArea().isEmpty(); }));
    }

    void enterFullScreen (int i)
    {
        const Places places (instances[(size_t) i]->editorArea());
        user.click (places.atEditor (places.product.fullScreenButton));
        user.moveTo (parkedMouse);
        ASSERT_TRUE (runUntil ([&] { return fullScreenWindow().has_value(); })) << "editor " << i << " took no full screen";
    }

    void openTheProgram (Format format, int count)
    {
        ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
        user.moveTo (parkedMouse);

        if (format == Format::vst3)
            program = std::make_unique<Vst3Program>();
        else
            program = std::make_unique<Vst2Program>();

        for (int i = 0; i < count; ++i)
        {
            juce::String error;
            instances.push_back (program->createInstance (error));
            ASSERT_NE (instances.back(), nullptr) << "instance " << i << ": " << error;
            isOpen.push_back (false);
        }

        for (int i = 0; i < count; ++i)
            openEditorOf (i);
    }

    ScreenUser user;
    std::unique_ptr<HostProgram> program;
    std::vector<std::unique_ptr<HostedInstance>> instances;
    std::vector<bool> isOpen;
};

class SeveralEditorsInOneHost : public HostWithEditors,
                                public ::testing::WithParamInterface<Scenario>
{
protected:
    // The editor in full screen goes on drawing, and Escape brings it back
    // into the host's window.
    void expectFullScreenWorks (int i, const std::string& when)
    {
        const Places fullScreen (wholeScreen());
        EXPECT_TRUE (keepsDrawing (fullScreen.display()))
            << "editor " << i << " in full screen " << when << ": its display stood still while the audio played";
        user.click (fullScreen.freeToolbarSpot());
        run (100);
        user.typeKey (XK_Escape);
        user.moveTo (parkedMouse);
        EXPECT_TRUE (runUntil ([&] { return ! fullScreenWindow().has_value(); }))
            << "editor " << i << " " << when << ": Escape did not leave full screen";
        EXPECT_TRUE (runUntil ([&] { return ! instances[(size_t) i]->editorArea().isEmpty(); }))
            << "editor " << i << " did not come back into the host's window";
    }

    void runTheScenario()
    {
        const auto& scenario = GetParam();
        openTheProgram (scenario.format, scenario.instances);

        if (HasFatalFailure())
            return;

        expectEveryOpenEditorWorks ("with every editor open");

        if (HasFailure())
            return;

        if (scenario.fullScreen >= 0)
            enterFullScreen (scenario.fullScreen);

        bool inFullScreen = scenario.fullScreen >= 0;

        for (const auto& step : scenario.steps)
        {
            const auto i = (size_t) step.editor;
            std::string when;

            if (step.action == Step::Action::close)
            {
                instances[i]->closeEditor();
                isOpen[i] = false;
                when = "after the host closed editor " + std::to_string (i);
            }
            else
            {
                openEditorOf (step.editor);
                when = "after the host opened editor " + std::to_string (i) + " again";
            }

            if (HasFatalFailure())
                return;

            if (std::exchange (inFullScreen, false))
                expectFullScreenWorks (scenario.fullScreen, when);

            if (HasFailure())
                return;

            expectEveryOpenEditorWorks (when);

            if (HasFailure())
                return;
        }
    }
};

// Each editor keeps its own prompts: the settings pages of two instances
// each belong to the host's window of their editor, the host hiding one
// editor's window takes that editor's page from the screen and leaves the
// other's, and a click on an editor gives the keys to its own page (Escape
// then closes that page, and only that one).
class EachEditorsPrompts : public HostWithEditors,
                           public ::testing::WithParamInterface<Format>
{
protected:
    bool isMapped (unsigned long id)
    {
        const auto mapped = user.mappedWindows();
        return std::any_of (mapped.begin(), mapped.end(), [id] (const auto& w) { return w.id == id; });
    }

    // The settings page of editor i, opened from its gear button.
    ScreenUser::Window openSettingsPage (int i)
    {
        const auto before = user.mappedWindows();
        const Places places (instances[(size_t) i]->editorArea());
        user.click (places.atEditor (places.toolbar.settings));
        user.moveTo (parkedMouse);
        ScreenUser::Window page;

        runUntil ([&] {
            for (const auto& w : user.mappedWindows())
            {
                const bool isNew = std::none_of (before.begin(), before.end(), [&w] (const auto& b) { return b.id == w.id; });

                if (isNew && w.name == "SETTINGS")
                {
                    page = w;
                    return true;
                }
            }

            return false;
        });
        return page;
    }

    void check()
    {
        openTheProgram (GetParam(), 2);

        if (HasFatalFailure())
            return;

        // Both up and drawing before the user clicks.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE (keepsDrawing (Places (instances[(size_t) i]->editorArea()).display())) << "editor " << i;

        const ScreenUser::Window pages[] = { openSettingsPage (0), openSettingsPage (1) };

        for (int i = 0; i < 2; ++i)
        {
            ASSERT_NE (pages[i].id, 0u) << "editor " << i << " opened no settings page";
            EXPECT_EQ (user.transientFor (pages[i].id), instances[(size_t) i]->windowId())
                << "the page of editor " << i << " does not belong to its host's window";
        }

        instances[0]->setWindowShown (false);
        EXPECT_TRUE (runUntil ([&] { return ! isMapped (pages[0].id); })) << "editor 0's page stayed with its editor hidden";
        run (WaitLimits::quietMs (300));
        EXPECT_TRUE (isMapped (pages[1].id)) << "editor 1's page left with editor 0";

        // Into editor 1, beside its page: the keys go to that page.
        const auto editor = instances[1]->editorArea();
        user.click (editor.getTopLeft() + juce::Point<int> (20, 60));
        run (300);
        user.typeKey (XK_Escape);
        EXPECT_TRUE (runUntil ([&] { return ! isMapped (pages[1].id); })) << "Escape did not reach editor 1's page";

        instances[0]->setWindowShown (true);
        EXPECT_TRUE (runUntil ([&] { return isMapped (pages[0].id); })) << "editor 0's page did not come back with it";
    }
};

TEST_P (SeveralEditorsInOneHost, EveryOpenEditorDrawsAndTakesInputWhateverTheHostCloses)
{
    if (OwnXServer::ranThisTestThere())
        return;

    runTheScenario();
}

INSTANTIATE_TEST_SUITE_P (Deliverables, SeveralEditorsInOneHost, ::testing::ValuesIn (scenarios()), scenarioName);

TEST_P (EachEditorsPrompts, EveryEditorKeepsItsOwnPrompts)
{
    if (OwnXServer::ranThisTestThere())
        return;

    check();
}

INSTANTIATE_TEST_SUITE_P (Deliverables, EachEditorsPrompts, ::testing::Values (Format::vst3, Format::vst2),
                          [] (const ::testing::TestParamInfo<Format>& format)
                          { return std::string (format.param == Format::vst3 ? "Vst3" : "Vst2"); });
} // namespace
} // namespace SeveralEditorsTest
