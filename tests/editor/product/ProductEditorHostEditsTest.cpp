#include "tests/editor/product/ProductEditorFixture.h"
#include "tests/common/OwnXServer.h"

#include "editor/product/ProductMenu.h"

#include <functional>
#include <string>
#include <vector>

// What the host hears when the user edits a parameter in the product editor,
// through the processor's host adapters (what the plug-in wrappers pass on):
// every edit is wrapped in one change gesture (a host in touch or latch mode
// needs to know when the user holds a control), one wheel notch on a bar is
// one step, and a value the host automates comes back to it from nowhere.
// Mouse, wheel and keys go through the editor window's peer, as the system
// sends them.

namespace
{
// Every notice the processor gives its listeners (the wrappers), by the
// name of the parameter.
class HostLog final : public juce::AudioProcessorListener
{
public:
    explicit HostLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("value", index); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ("begin", index); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ("end", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // One gesture on the parameter: begin, the value, end.
    static std::vector<std::string> gestureOf (const juce::String& name)
    {
        return { "begin " + name.toStdString(), "value " + name.toStdString(), "end " + name.toStdString() };
    }

    std::vector<std::string> entries;

private:
    void add (const char* what, int index)
    {
        entries.push_back (std::string (what) + " " + processor.getParameters()[index]->getName (100).toStdString());
    }

    juce::AudioProcessor& processor;
};

class ProductEditorHostEdits : public ProductEditorTest
{
protected:
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        openEditor();
        tick (5); // the curtain of the first frames is gone
        log = std::make_unique<HostLog> (*processor);
    }

    void TearDown() override
    {
        log.reset();
        ProductEditorTest::TearDown();
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void mouseAt (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        time += 10;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void click (juce::Component& c)
    {
        // Far from the last click: never a double click.
        time += 2000;
        mouseAt (centreOf (c), {});
        mouseAt (centreOf (c), juce::ModifierKeys::leftButtonModifier);
        mouseAt (centreOf (c), {});
    }

    void wheelNotch (juce::Component& c)
    {
        mouseAt (centreOf (c), {});
        juce::MouseWheelDetails notch {};
        notch.deltaY = 0.234375f; // one notch of a Windows wheel, the framework's unit
        time += 10;
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, centreOf (c), time, notch);
    }

    int undoSteps() { return controller().lockUndoHistory()->getUndoCount(); }

    juce::String nameOf (int index) { return param (index).getName(); }

    std::unique_ptr<HostLog> log;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (ProductEditorHostEdits, OneWheelNotchOnEachBarIsOneStepOneUndoStepAndOneGesture)
{
    auto c = editor->getControls();

    struct Case
    {
        const char* what;
        BetterSlider& bar;
        int index;
    };

    for (const auto& bar : { Case { "Energy", c.energy, P::filterEnergyFactorNew }, Case { "Stereo Diff", c.width, P::width } })
    {
        ASSERT_TRUE (bar.bar.isShowing()) << bar.what;
        const double step = bar.bar.getInterval() > 0.0 ? bar.bar.getInterval() : bar.bar.wheelStep;
        const double before = bar.bar.getValue();
        const int stepsBefore = undoSteps();
        log->entries.clear();

        wheelNotch (bar.bar);

        EXPECT_NEAR (std::abs (param (bar.index).getValueNormalised() - before), step, 1.0e-6) << bar.what;
        EXPECT_EQ (undoSteps() - stepsBefore, 1) << bar.what;
        EXPECT_EQ (log->entries, HostLog::gestureOf (nameOf (bar.index))) << bar.what;
    }
}

TEST_F (ProductEditorHostEdits, ASwitchClickIsOneGestureOfOneValue)
{
    auto c = editor->getControls();

    struct Case
    {
        juce::Button& button;
        int index;
        double plainAfter;
    };

    // Each click a step of its own: the undo history merges edits that follow
    // closely, which is not what this is about.
    for (const auto& s : { Case { c.dynamic, P::dynamic, 1.0 }, Case { c.dynamic, P::dynamic, 0.0 },
                           Case { c.linPhase, P::phase, 1.0 }, Case { c.even, P::even, 1.0 }, Case { c.bypass, P::bypass, 1.0 } })
    {
        log->entries.clear();
        click (s.button);
        EXPECT_EQ (param (s.index).getValue(), s.plainAfter) << s.button.getName();
        EXPECT_EQ (log->entries, HostLog::gestureOf (nameOf (s.index))) << s.button.getName();
        tick();
    }
}

TEST_F (ProductEditorHostEdits, AnArrowKeyOnAKnobIsOneGestureOfOneValue)
{
    auto& slope = editor->getControls().slope;
    slope.setWantsKeyboardFocus (true);
    slope.grabKeyboardFocus();
    ASSERT_TRUE (slope.hasKeyboardFocus (false));

    for (const auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey })
    {
        const double before = slope.getValue();
        log->entries.clear();
        EXPECT_TRUE (peer().handleKeyPress (juce::KeyPress (key)));
        EXPECT_NE (param (P::slope).getValueNormalised(), before);
        EXPECT_EQ (log->entries, HostLog::gestureOf (nameOf (P::slope)));
    }
}

// A menu item of a parameter the host automates is one gesture of one value;
// one of a parameter it may not automate (the analyser's tilt) tells it nothing.
TEST_F (ProductEditorHostEdits, AValueFromTheMenuIsOneGestureOfOneValue)
{
    namespace Id = ProductMenu::Id;

    struct Case
    {
        int id, index;
        double plainAfter;
        bool automatable;
    };

    for (const auto& m : { Case { Id::fixedLatency, P::fixedLatency, 1.0, true },
                           Case { Id::tiltStylus, P::analyserTilt, 1.0, false },
                           Case { Id::smoothingThird, P::analyzerSmoothing, 2.0, true } })
    {
        log->entries.clear();
        editor->handleMenuResult (m.id);
        EXPECT_EQ (param (m.index).getValue(), m.plainAfter) << m.id;
        EXPECT_EQ (log->entries, m.automatable ? HostLog::gestureOf (nameOf (m.index)) : std::vector<std::string>())
            << m.id;
    }
}

TEST_F (ProductEditorHostEdits, HostAutomationShowsInTheControlsAndIsNotToldBack)
{
    auto c = editor->getControls();

    const auto host = [this] (const juce::String& name) -> juce::AudioProcessorParameter* {
        for (auto* p : processor->getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    };

    auto* dynamic = host (nameOf (P::dynamic));
    auto* slope = host (nameOf (P::slope));
    ASSERT_NE (dynamic, nullptr);
    ASSERT_NE (slope, nullptr);

    log->entries.clear();
    dynamic->setValue (1.0f);
    slope->setValue (0.25f);
    tick (2);

    EXPECT_TRUE (c.dynamic.getToggleState());
    EXPECT_NEAR (c.slope.getValue(), param (P::slope).getValueNormalised(), 1.0e-6);
    EXPECT_TRUE (log->entries.empty()) << "the plug-in told the host " << log->entries.front();
}

// The analyser's switches steer only the display: the host may not automate
// them, and a click on one tells it nothing, neither gesture nor value.
TEST_F (ProductEditorHostEdits, AClickOnASwitchTheHostMayNotAutomateTellsItNothing)
{
    auto c = editor->getControls();

    for (auto* button : { &c.analyserIn, &c.analyserOut })
    {
        for (const double plainAfter : { 0.0, 1.0 })
        {
            log->entries.clear();
            click (*button);
            const int index = button == &c.analyserIn ? P::analyserIn : P::analyserOut;
            EXPECT_EQ (param (index).getValue(), plainAfter) << button->getButtonText();
            EXPECT_EQ (log->entries, std::vector<std::string>()) << button->getButtonText();
            tick();
        }
    }
}

// The arrow keys act on the control the user clicked last: a knob clicked
// steps on each key, one gesture per key; after a click on a switch or on the
// display's background they act on nothing, not on a knob clicked before.
// On an X server of its own: on the shared one another test program's window
// may take the keyboard focus between a click and its keys.
TEST_F (ProductEditorHostEdits, TheArrowKeysActOnTheControlClickedLast)
{
    if (OwnXServer::ranThisTestThere())
        return;

    auto c = editor->getControls();
    constexpr int nothing = -1;

    // A knob's body, above its value box (a click on the box opens it).
    const auto knobBody = [this] (juce::Component& knob)
    {
        const auto b = knob.getLocalBounds();
        return editor->getLocalPoint (&knob, juce::Point<int> (b.getCentreX(), b.getY() + b.getHeight() / 5)).toFloat();
    };
    const auto displayBackground = [this]
    {
        auto& display = editor->getDisplay();
        return editor->getLocalPoint (&display, juce::Point<int> (display.getWidth() / 2, 40)).toFloat();
    };

    struct Case
    {
        const char* what;
        std::function<juce::Point<float>()> at;
        int steps; // the parameter the keys step, or nothing
    };

    const Case cases[] = {
        { "Freq", [&] { return knobBody (c.freq); }, P::freq },
        { "Dyn Bump", [&] { return centreOf (c.dynamic); }, nothing },
        { "Slope", [&] { return knobBody (c.slope); }, P::slope },
        { "Bypass", [&] { return centreOf (c.bypass); }, nothing },
        { "Mix", [&] { return knobBody (c.mix); }, P::mix },
        { "the display", displayBackground, nothing },
        { "Freq again", [&] { return knobBody (c.freq); }, P::freq },
        { "In", [&] { return centreOf (c.analyserIn); }, nothing },
        { "Bypass again", [&] { return centreOf (c.bypass); }, nothing },
    };

    for (const auto& k : cases)
    {
        time += 2000;
        mouseAt (k.at(), {});
        mouseAt (k.at(), juce::ModifierKeys::leftButtonModifier);
        mouseAt (k.at(), {});
        tick();

        for (const auto key : { juce::KeyPress::downKey, juce::KeyPress::upKey })
        {
            log->entries.clear();
            const float before = k.steps == nothing ? 0.0f : param (k.steps).getValueNormalised();
            peer().handleKeyPress (juce::KeyPress (key));
            tick();

            if (k.steps == nothing)
            {
                EXPECT_EQ (log->entries, std::vector<std::string>()) << "after a click on " << k.what;
            }
            else
            {
                EXPECT_NE (param (k.steps).getValueNormalised(), before) << "after a click on " << k.what;
                EXPECT_EQ (log->entries, HostLog::gestureOf (nameOf (k.steps))) << "after a click on " << k.what;
            }
        }
    }
}
