#include "core/params/DiscreteParameter.h"
#include "core/params/Parameter.h"
#include "tests/widgets/DesktopMouse.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/controls/BetterSlider.h"
#include "widgets/controls/ParameterChangePoller.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <memory>

using namespace looks;

using namespace WidgetTest;

namespace
{
// Passed as the wheel deltaY of one notch throughout; on a bound slider the tests expect one
// wheelStep per such delta and twice that for double the delta.
constexpr float windowsNotch = 0.234375f;

// What the editor does with a slider's notifications: the value goes into the
// parameter, and each drag gesture is one undo step.
struct EditorStandIn : juce::Slider::Listener
{
    // Assumes every slider it listens to is a BetterSlider with a parameter, as SliderRig
    // guarantees. It writes the 0..1 slider value into the parameter with only the signal-path and
    // host bits, so the editor bit stays clear and ParameterChangePoller has nothing to show back.
    void sliderValueChanged (juce::Slider* slider) override
    {
        ++valueChanges;
        auto* bound = dynamic_cast<BetterSlider*> (slider)->parameter;
        bound->setValueNormalised ((float) slider->getValue(), false,
                                   ParameterChangeBits::signalPath | ParameterChangeBits::host);
    }

    // Fails the test if a second start arrives before the first gesture ended. Each start counts
    // one undo step, so tests compare undoSteps with the number of gestures they expect.
    void sliderDragStarted (juce::Slider*) override
    {
        EXPECT_FALSE (gestureOpen) << "gestures do not nest";
        gestureOpen = true;
        ++undoSteps;
    }

    void sliderDragEnded (juce::Slider*) override
    {
        EXPECT_TRUE (gestureOpen);
        gestureOpen = false;
    }

    // Tests read these counters directly or as differences taken before and after an action.
    int valueChanges = 0;
    int undoSteps = 0;
    bool gestureOpen = false;
};

// A horizontal slider 200 pixels wide whose thumb travels from x = 8 to 192.
struct SliderRig
{
    explicit SliderRig (std::unique_ptr<Parameter> p, int index = 3) : parameter (std::move (p))
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
        // As the editor's slider feel sets it: no key swaps the drag mode.
        slider.setVelocityModeParameters (1.0, 1, 0.02, false, juce::ModifierKeys::ctrlAltCommandModifiers);
        // The 200 by 60 bounds, with the 20-pixel text box below, leave the 200 by 40 area that
        // the scale test expects for the ruler.
        slider.setBounds (0, 0, 200, 60);
        slider.attach (parameter.get(), index);
        slider.addListener (&editor);
    }

    // Detaches listener and look and feel before the members go. Because slider is declared after
    // lookAndFeel, it is destroyed first and never outlives the look and feel it points to.
    ~SliderRig()
    {
        slider.removeListener (&editor);
        slider.setLookAndFeel (nullptr);
    }

    // Maps a normalised value to the thumb's x pixel: 0.5 gives 8 + 92 = 100 and 0.75 gives 146.
    // One pixel is 1/184, about 0.0054, which is why drag expectations allow 0.006 or 0.01.
    float xFor (double value) const { return 8.0f + 184.0f * (float) value; }

    // One complete gesture: a press at the start value, a single drag to the end, and a release
    // there. All three events carry the press position as the mouse-down point.
    void drag (double from, double to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const juce::Point<float> down { xFor (from), 10.0f };
        const juce::Point<float> end { xFor (to), 10.0f };
        slider.mouseDown (mouseEvent (slider, down, mods, down));
        slider.mouseDrag (mouseEvent (slider, end, mods, down, true));
        slider.mouseUp (mouseEvent (slider, end, mods, down, true));
    }

    // Sends one wheel event at the middle of the track, x = 100. smooth marks the delta as coming
    // from a smooth-scrolling device.
    void wheel (float deltaY, juce::ModifierKeys mods = {}, bool smooth = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isSmooth = smooth;
        slider.mouseWheelMove (mouseEvent (slider, { 100.0f, 10.0f }, mods, { 100.0f, 10.0f }), details);
    }

    // Returns the first Label child, which is the slider's value box. It throws when the style has
    // no text box, so a missing box fails the test instead of dereferencing null.
    juce::Label& textBox()
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::runtime_error ("no text box");
    }

    // Declaration order matters: the parameter outlives the slider bound to it, and lookAndFeel is
    // destroyed after slider.
    std::unique_ptr<Parameter> parameter;
    LookAndFeelCustom lookAndFeel;
    BetterSlider slider { "Gain" };
    EditorStandIn editor;
};

// A -12..12 dB parameter with default 0, so 0 dB is normalised 0.5 and 6 dB is (6 + 12) / 24 =
// 0.75.
std::unique_ptr<Parameter> decibels (double value = 0.0)
{
    auto p = std::make_unique<Parameter> ("gain", "Gain", "dB", -12.0, 12.0, 0.0, 1);
    p->setValue (value, true);
    return p;
}

// Snap points at 0, 20, 60 and 100 of 0..100: normalised 0, 0.2, 0.6, 1.
std::unique_ptr<Parameter> withSnapPoints (unsigned flags = 0)
{
    // EXPECT_TRUE makes a rejected snap string fail loudly, since every snapping expectation
    // depends on these points.
    auto p = std::make_unique<Parameter> ("amount", "Amount", "%", 0.0, 100.0, 0.0, 1, juce::String(), flags);
    EXPECT_TRUE (p->setSnapValues ("20,60"));
    return p;
}
} // namespace

TEST (BetterSlider, AttachTakesRangeStepValueAndDefaultFromTheParameter)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Parameter>()> make;
        double interval, value, doubleClickValue;
        bool editable;
    };

    // Continuous: 6 dB is 0.75 and the default 0 dB is 0.5. Five steps: the 0..4 parameter has
    // interval 1/4 = 0.25, value 3 at 0.75 and default 2 at 0.5, and its text box is not editable.
    // Inverted: 0..100 puts 80 at 1 - 0.8 = 0.2 and the default 25 at 0.75.
    const Case cases[] = {
        { "continuous", [] { return decibels (6.0); }, 0.0, 0.75, 0.5, true },
        { "five steps", [] { auto p = std::make_unique<DiscreteParameter> ("mode", "Mode", "", 0, 4, 2, "");
                                p->setValue (3.0, true); return std::unique_ptr<Parameter> (std::move (p)); },
          0.25, 0.75, 0.5, false },
        { "inverted", [] { auto p = std::make_unique<Parameter> ("inv", "Inv", "%", 0.0, 100.0, 25.0, 0, juce::String(), ParameterFlags::inverted);
                           p->setValue (80.0, true); return p; },
          0.0, 0.2, 0.75, true },
    };

    for (const auto& c : cases)
    {
        auto parameter = c.make();
        BetterSlider slider ("Knob");
        // The box starts read-only, so the continuous and inverted cases show that attach makes it
        // editable from the parameter.
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 64, 20);
        slider.attach (parameter.get(), 7);

        EXPECT_EQ (slider.parameter, parameter.get()) << c.name;
        EXPECT_EQ (slider.index, 7) << c.name;
        // The slider always spans 0..1 whatever the parameter's own range. Its text comes from the
        // parameter's text for the normalised value.
        EXPECT_EQ (slider.getMinimum(), 0.0) << c.name;
        EXPECT_EQ (slider.getMaximum(), 1.0) << c.name;
        EXPECT_DOUBLE_EQ (slider.getInterval(), c.interval) << c.name;
        EXPECT_NEAR (slider.getValue(), c.value, 1e-6) << c.name;
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled()) << c.name;
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), c.doubleClickValue, 1e-6) << c.name;
        EXPECT_FLOAT_EQ ((float) slider.wheelStep, parameter->getNormalisedWheelStep (true)) << c.name;
        EXPECT_EQ (slider.isTextBoxEditable(), c.editable) << c.name;
        EXPECT_EQ (slider.ruler.rangeMin, 0.0f) << c.name;
        EXPECT_EQ (slider.ruler.rangeMax, 1.0f) << c.name;
        EXPECT_EQ (slider.getTextFromValue (0.75), parameter->textWithUnitForNormalised (0.75f)) << c.name;
    }
}

TEST (BetterSlider, UnboundSliderWorksInPlainNumbers)
{
    BetterSlider slider;
    slider.setValue (0.5);
    // Unbound, the slider shows the plain number with two decimals, and parsing text returns the
    // current value unchanged.
    EXPECT_EQ (slider.getTextFromValue (0.5), "0.50");
    EXPECT_EQ (slider.getValueFromText ("0.9"), 0.5) << "no parameter to read the text";

    juce::MouseWheelDetails details {};
    details.deltaY = windowsNotch;
    slider.mouseWheelMove (mouseEvent (slider, {}, {}, {}), details);
    // With no parameter to provide wheelStep, the expected move is the fixed product written here,
    // proportional to the delta.
    EXPECT_NEAR (slider.getValue(), 0.5 + windowsNotch * 2.0 * 256.0 / 120.0 * 0.05, 1e-9);
}

TEST (BetterSlider, DragMovesTheParameterInOneGesture)
{
    SliderRig rig (decibels());
    // From 0.5 (0 dB, x = 100) to 0.75 (x = 146), the parameter should reach about 6 dB within the
    // pixel tolerance, in one undo step.
    rig.drag (0.5, 0.75);

    EXPECT_NEAR (rig.slider.getValue(), 0.75, 0.01);
    EXPECT_NEAR (rig.parameter->getValue(), 6.0, 0.3);
    EXPECT_EQ (rig.editor.undoSteps, 1);
    EXPECT_FALSE (rig.editor.gestureOpen);
}

TEST (BetterSlider, DragSnapsInSteppedModeOrWithCtrlButNotBoth)
{
    using juce::ModifierKeys;
    struct Case { bool stepped; int mods; double expected; const char* what; };
    // Snapping happens exactly when stepped mode and Ctrl disagree, and in stepped mode the right
    // button frees the drag like Ctrl. A drag ending at 0.45 snaps to 0.6, the nearer point, since
    // 0.6 - 0.45 = 0.15 is less than 0.45 - 0.2 = 0.25.
    const Case cases[] = {
        { true, ModifierKeys::leftButtonModifier, 0.6, "stepped snaps" },
        { true, ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, 0.45, "stepped with Ctrl drags freely" },
        { true, ModifierKeys::rightButtonModifier, 0.45, "stepped with the right button drags freely" },
        { false, ModifierKeys::leftButtonModifier, 0.45, "free by default" },
        { false, ModifierKeys::leftButtonModifier | ModifierKeys::ctrlModifier, 0.6, "Ctrl snaps" },
    };

    for (const auto& c : cases)
    {
        SliderRig rig (withSnapPoints());
        rig.slider.steppedIncrement = c.stepped;
        rig.drag (0.1, 0.45, ModifierKeys (c.mods));
        EXPECT_NEAR (rig.slider.getValue(), c.expected, 0.006) << c.what;
        // The parameter is checked too, because the value reaches it only through EditorStandIn.
        EXPECT_NEAR (rig.parameter->getValueNormalised(), c.expected, 0.006) << c.what;
    }

    // Values the program puts in are never snapped while no mouse is down.
    SliderRig rig (withSnapPoints());
    rig.slider.steppedIncrement = true;
    // With no button pressed, setSnappedValue leaves 0.45 where it is, even in stepped mode.
    rig.slider.setSnappedValue (0.45, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (rig.slider.getValue(), 0.45);
}

TEST (BetterSlider, EachWheelNotchIsOneGestureOfOneWheelStep)
{
    SliderRig rig (decibels());
    // The step is read from the slider rather than written as a number, so the test follows
    // whatever the parameter supplies.
    const double step = rig.slider.wheelStep;

    for (int notch = 1; notch <= 3; ++notch)
    {
        rig.wheel (windowsNotch);
        // Each notch starts from the previous result, so after n notches the value is 0.5 + n
        // steps. n undo steps have been counted, each one closed again.
        EXPECT_NEAR (rig.slider.getValue(), 0.5 + notch * step, 1e-6);
        EXPECT_EQ (rig.editor.undoSteps, notch);
        EXPECT_FALSE (rig.editor.gestureOpen);
    }

    EXPECT_NEAR (rig.parameter->getValueNormalised(), 0.5 + 3 * step, 1e-6);

    struct Case { int mods; float delta; double expected; const char* what; };
    const Case cases[] = {
        { juce::ModifierKeys::shiftModifier, windowsNotch, 0.1 * step, "Shift is ten times finer" },
        { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, windowsNotch, step, "Shift with Ctrl is not" },
        { 0, -windowsNotch, -step, "down" },
        { 0, 2.0f * windowsNotch, 2.0 * step, "a double delta moves twice as far" },
    };

    for (const auto& c : cases)
    {
        // Resets to 0.5 without notifying, so each case measures only its own move.
        rig.slider.setSnappedValue (0.5, juce::dontSendNotification);
        rig.wheel (c.delta, juce::ModifierKeys (c.mods));
        EXPECT_NEAR (rig.slider.getValue() - 0.5, c.expected, 1e-6) << c.what;
    }

    // Alt during a wheel gesture must not jump to the default.
    rig.slider.setSnappedValue (0.2, juce::dontSendNotification);
    rig.wheel (windowsNotch, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    // The result is 0.2 + step, not the default 0.5: the Alt reset applies to clicks, not to the
    // wheel.
    EXPECT_NEAR (rig.slider.getValue(), 0.2 + step, 1e-6);
}

// The wheel sent through a window, as the system sends it: over the value
// box the framework delivers it to the slider twice (the slider listens to
// the box's mouse, and the box hands the wheel up to it).
TEST (BetterSlider, OneWheelNotchOverTheValueBoxIsOneStepAsOverTheSlider)
{
    // Each case wheels once up and once down through DesktopMouse at the chosen point. It expects
    // exactly one wheelStep, one gesture and one value change, even where the event reaches the
    // slider twice.
    struct Case
    {
        const char* what;
        juce::Slider::SliderStyle style;
        bool overValueBox;
    };

    // A bar's value box is the whole bar.
    const Case cases[] = {
        { "bar", juce::Slider::LinearBarVertical, true },
        { "knob, over its body", juce::Slider::RotaryHorizontalVerticalDrag, false },
        { "knob, over its value box", juce::Slider::RotaryHorizontalVerticalDrag, true },
    };

    for (const auto& c : cases)
    {
        SliderRig rig (decibels());
        rig.slider.setSliderStyle (c.style);
        rig.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 20);
        DesktopMouse mouse (rig.slider);
        const auto at = c.overValueBox ? rig.textBox().getBounds().getCentre() : juce::Point<int> (100, 15);
        // Asserts first that the point really hits or misses the value box; otherwise the case
        // would test the wrong path.
        ASSERT_EQ (rig.slider.getComponentAt (at) == &rig.textBox(), c.overValueBox) << c.what;

        for (const float notch : { windowsNotch, -windowsNotch })
        {
            rig.slider.setSnappedValue (0.5, juce::dontSendNotification);
            // Counters are compared as differences because the same rig runs both directions.
            const int steps = rig.editor.undoSteps, values = rig.editor.valueChanges;
            mouse.wheel (at, notch);
            EXPECT_NEAR (rig.slider.getValue(), 0.5 + (notch > 0 ? 1.0 : -1.0) * rig.slider.wheelStep, 1e-6) << c.what;
            EXPECT_EQ (rig.editor.undoSteps - steps, 1) << c.what << ": one gesture";
            EXPECT_EQ (rig.editor.valueChanges - values, 1) << c.what;
            EXPECT_FALSE (rig.editor.gestureOpen) << c.what;
        }
    }
}

TEST (BetterSlider, SteppedWheelWalksTheSnapPoints)
{
    struct Case { double from; float delta; bool smooth; double to; const char* what; };
    // Up goes to the next point strictly above the value and down to the next strictly below,
    // while the ends stay put. A smooth delta lands on the nearest point instead: from 0.55 that
    // is 0.6, which is 0.05 away against 0.35 to 0.2.
    const Case cases[] = {
        { 0.2, windowsNotch, false, 0.6, "from a point to the next" },
        { 0.21, windowsNotch, false, 0.6, "from just above a point to the next" },
        { 0.19, windowsNotch, false, 0.2, "from just below a point onto it" },
        { 1.0, windowsNotch, false, 1.0, "the last point stays" },
        { 0.0, -windowsNotch, false, 0.0, "the first point stays" },
        { 0.6, -windowsNotch, false, 0.2, "down from a point" },
        { 0.61, -windowsNotch, false, 0.6, "down from just above a point onto it" },
        { 0.55, windowsNotch, true, 0.6, "a smooth wheel lands on the nearest point" },
    };

    for (const auto& c : cases)
    {
        SliderRig rig (withSnapPoints());
        rig.slider.steppedIncrement = true;
        rig.slider.setSnappedValue (c.from, juce::dontSendNotification);
        rig.wheel (c.delta, {}, c.smooth);
        EXPECT_NEAR (rig.slider.getValue(), c.to, 1e-6) << c.what;
        EXPECT_EQ (rig.editor.undoSteps, 1) << c.what;
    }

    // Ctrl swaps between steps and continuous movement, either way round.
    SliderRig stepped (withSnapPoints());
    // With snapping on, Ctrl moves one continuous wheelStep. With snapping off, Ctrl walks to the
    // next point, 0.6 from 0.3.
    stepped.slider.steppedIncrement = true;
    stepped.slider.setSnappedValue (0.3, juce::dontSendNotification);
    stepped.wheel (windowsNotch, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (stepped.slider.getValue(), 0.3 + stepped.slider.wheelStep, 1e-6);

    SliderRig free (withSnapPoints());
    free.slider.setSnappedValue (0.3, juce::dontSendNotification);
    free.wheel (windowsNotch, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR (free.slider.getValue(), 0.6, 1e-6);
}

TEST (BetterSlider, WheelOnAnInvertedSteppedParameterMovesWithTheScreen)
{
    // Inverted, the snap points 0, 20, 60, 100 sit at 1, 0.8, 0.4 and 0.
    struct Case { float delta; double to; };
    // From 0.8 (value 20), up goes to 1 (value 0) and down to 0.4 (value 60), following screen
    // position rather than the parameter's own value order.
    const Case cases[] = { { windowsNotch, 1.0 }, { -windowsNotch, 0.4 } };

    for (const auto& c : cases)
    {
        SliderRig rig (withSnapPoints (ParameterFlags::inverted));
        rig.slider.steppedIncrement = true;
        rig.slider.setSnappedValue (0.8, juce::dontSendNotification);
        rig.wheel (c.delta);
        EXPECT_NEAR (rig.slider.getValue(), c.to, 1e-6) << c.delta;
    }
}

TEST (BetterSlider, WheelOnAStepSliderMovesOneIntervalAndIgnoresSmoothDeltas)
{
    // Value 2 of 0..4 is normalised 0.5. With no snap points, each notch moves one 0.25 interval.
    auto p = std::make_unique<DiscreteParameter> ("mode", "Mode", "", 0, 4, 2, "");
    p->setValue (2.0, true);
    ASSERT_TRUE (p->getSnapValues().isEmpty());
    SliderRig rig (std::move (p));

    rig.wheel (windowsNotch);
    EXPECT_NEAR (rig.slider.getValue(), 0.75, 1e-9);
    // A smooth delta leaves the value at 0.75.
    rig.wheel (windowsNotch, {}, true);
    EXPECT_NEAR (rig.slider.getValue(), 0.75, 1e-9);
    rig.wheel (-windowsNotch);
    rig.wheel (-windowsNotch);
    // Two notches down from 0.75 give 0.25, which the parameter reads as the integer 1.
    EXPECT_NEAR (rig.slider.getValue(), 0.25, 1e-9);
    EXPECT_EQ (rig.parameter->getValueAsInt(), 1);
}

TEST (BetterSlider, TypedTextGoesThroughTheParametersParse)
{
    SliderRig rig (decibels());
    auto& box = rig.textBox();

    // sendNotificationSync hands the text to the slider at once; "6" is read as 6 dB, which is
    // 0.75.
    box.setText ("6", juce::sendNotificationSync);
    EXPECT_NEAR (rig.slider.getValue(), 0.75, 1e-6);
    EXPECT_NEAR (rig.parameter->getValue(), 6.0, 1e-6);
    EXPECT_EQ (rig.editor.undoSteps, 1);

    box.setText ("-3 dB", juce::sendNotificationSync);
    EXPECT_NEAR (rig.parameter->getValue(), -3.0, 1e-6);

    // The unparseable entry keeps -3 dB and adds no undo step, leaving two steps for the two
    // accepted entries.
    box.setText ("loud", juce::sendNotificationSync);
    EXPECT_NEAR (rig.parameter->getValue(), -3.0, 1e-6) << "an unreadable entry leaves the value";
    EXPECT_EQ (rig.editor.undoSteps, 2);
}

TEST (BetterSlider, DoubleClickAndAltClickReturnToTheDefault)
{
    for (bool altClick : { false, true })
    {
        // Starting at 9 dB (0.875), both a double-click and an Alt press-and-release at x = 150
        // must return to the default 0 dB (0.5) as one undo step, rather than go to the click
        // position at about 0.77.
        SliderRig rig (decibels (9.0));
        const juce::Point<float> at { 150.0f, 10.0f };

        if (altClick)
        {
            const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
            rig.slider.mouseDown (mouseEvent (rig.slider, at, mods, at));
            rig.slider.mouseUp (mouseEvent (rig.slider, at, mods, at));
        }
        else
        {
            rig.slider.mouseDoubleClick (mouseEvent (rig.slider, at, juce::ModifierKeys::leftButtonModifier, at));
        }

        EXPECT_NEAR (rig.slider.getValue(), 0.5, 1e-6) << altClick;
        EXPECT_NEAR (rig.parameter->getValue(), 0.0, 1e-6) << altClick;
        EXPECT_EQ (rig.editor.undoSteps, 1) << altClick;
    }
}

TEST (BetterSlider, ParameterChangesReachTheSliderThroughTheFramePoll)
{
    SliderRig rig (decibels());
    ParameterChangePoller poller;
    poller.addControl (rig.slider);

    // allValueBits includes the editor bit, so poll shows this change and returns 1 for the one
    // changed parameter. The value is shown without notifying listeners, which leaves valueChanges
    // at 0.
    rig.parameter->setValueNormalised (0.25f, false, ParameterChangeBits::allValueBits);
    EXPECT_EQ (poller.poll(), 1);
    EXPECT_NEAR (rig.slider.getValue(), 0.25, 1e-6);
    EXPECT_EQ (rig.editor.valueChanges, 0) << "shown without notification, so nothing echoes back";

    // A value the user moved is not pushed back unless the parameter says so.
    rig.drag (0.25, 0.5);
    EXPECT_EQ (poller.poll(), 0);
    EXPECT_NEAR (rig.slider.getValue(), 0.5, 0.01);
}

TEST (BetterSlider, ScaleReachesTheRulerAndRelaysTheSlider)
{
    SliderRig rig (decibels());
    rig.slider.setScale (1.5f);
    EXPECT_EQ (rig.slider.getScale(), 1.5f);
    EXPECT_EQ (rig.slider.ruler.getScale(), 1.5f);
    // The height of 40 is the rig's 60-pixel height less the 20-pixel text box. The ruler is kept
    // sized but has no parent.
    EXPECT_EQ (rig.slider.ruler.getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    EXPECT_EQ (rig.slider.ruler.getParentComponent(), nullptr) << "kept laid out, not shown";
}
