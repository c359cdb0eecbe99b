#include "tests/editor/EditorTestSupport.h"

#include "core/params/Parameter.h"
#include "editor/base/ParameterBindings.h"

// The one binding of controls to parameters, on its own: edits with undo
// steps and host gestures from the controls, values shown in the controls
// once per frame, and nothing left behind by unbinding.

namespace
{
using BindingIndex = KvlHalyardAudioProcessor::ParameterIndex;

// What the host hears of one processor: gesture begins and ends and value
// changes, by host index.
struct HostEar final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("value " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + juce::String (index));
    }

    std::vector<juce::String> events;
};

juce::TextButton& makeSwitch (juce::TextButton& button)
{
    button.setClickingTogglesState (true);
    return button;
}
} // namespace

TEST_F (EditorTest, ASliderGestureIsOneUndoStepInsideTheHostsGesture)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    BetterSlider slider;
    ParameterBindings bindings (processor, controller);
    bindings.bindSlider (slider, BindingIndex::mix);
    ASSERT_EQ (slider.parameter, &controller.getParameters()[BindingIndex::mix]) << "binding attaches";

    HostEar ear;
    processor.addListener (&ear);
    const auto host = juce::String (controller.getHostOrder().getHostPosition (BindingIndex::mix));

    bindings.sliderDragStarted (&slider);
    for (const double v : { 0.9, 0.7, 0.45 })
        slider.setValue (v, juce::sendNotificationSync);
    bindings.sliderDragEnded (&slider);
    processor.removeListener (&ear);

    EXPECT_NEAR (controller.getParameters()[BindingIndex::mix].getValueNormalised(), 0.45, 1e-6);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 1);
    ASSERT_GE (ear.events.size(), 5u);
    EXPECT_EQ (ear.events.front(), "begin " + host);
    EXPECT_EQ (ear.events.back(), "end " + host);
    for (size_t i = 1; i + 1 < ear.events.size(); ++i)
        EXPECT_EQ (ear.events[i], "value " + host) << i;
}

TEST_F (EditorTest, SwitchesSetTheirValueAndShowTheirParameter)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    juce::TextButton dynamic, minPhase, linPhase;
    ParameterBindings bindings (processor, controller);
    bindings.bindSwitch (makeSwitch (dynamic), BindingIndex::dynamic);
    bindings.bindSwitch (makeSwitch (minPhase), BindingIndex::phase, { 0, 1 });
    bindings.bindSwitch (makeSwitch (linPhase), BindingIndex::phase, { 1, 0 });

    controller.getParameters().addChangeFlagsToAll (ParameterChangeBits::editor);
    bindings.showChangedValues();
    ASSERT_FALSE (dynamic.getToggleState());
    ASSERT_TRUE (minPhase.getToggleState()) << "minimum phase is the default";
    ASSERT_FALSE (linPhase.getToggleState());

    HostEar ear;
    processor.addListener (&ear);
    dynamic.triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return controller.getParameters()[BindingIndex::dynamic].getBoolValue(); }));
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 1);
    const auto host = juce::String (controller.getHostOrder().getHostPosition (BindingIndex::dynamic));
    EXPECT_EQ (ear.events, (std::vector<juce::String> { "begin " + host, "value " + host, "end " + host }))
        << "a click is one value in a gesture of its own";
    processor.removeListener (&ear);

    // Min clicked while on: it turns off, which is the other value.
    minPhase.triggerClick();
    ASSERT_TRUE (MessagePump::runUntil ([&] { return controller.getParameters()[BindingIndex::phase].getValueAsInt() == 1; }));
    bindings.showChangedValues();
    EXPECT_FALSE (minPhase.getToggleState());
    EXPECT_TRUE (linPhase.getToggleState());

    controller.setParameterWithUndo (BindingIndex::phase, 0.0f);
    controller.setParameterWithUndo (BindingIndex::dynamic, 0.0f);
    bindings.showChangedValues();
    EXPECT_TRUE (minPhase.getToggleState());
    EXPECT_FALSE (linPhase.getToggleState());
    EXPECT_FALSE (dynamic.getToggleState());
}

TEST_F (EditorTest, AChangeReachesEveryControlAndFollowerOfItsParameterOnce)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    BetterSlider first, second;
    ParameterBindings bindings (processor, controller);
    std::vector<double> followed;

    bindings.bindSlider (first, BindingIndex::width);
    bindings.follow (BindingIndex::width, [&] (Parameter& p) { followed.push_back (p.getValueNormalised()); });
    bindings.bindSlider (second, BindingIndex::width);
    bindings.showChangedValues(); // whatever construction left

    followed.clear();
    controller.setParameterWithUndo (BindingIndex::width, 0.3f);
    bindings.showChangedValues();
    EXPECT_NEAR (first.getValue(), 0.3, 1e-6);
    EXPECT_NEAR (second.getValue(), 0.3, 1e-6) << "the second control of the parameter sees it too";
    ASSERT_EQ (followed.size(), 1u);
    EXPECT_NEAR (followed[0], 0.3, 1e-6);

    bindings.showChangedValues();
    EXPECT_EQ (followed.size(), 1u) << "a change is shown once";
}

TEST_F (EditorTest, UnboundControlsReachNothingAndShowNothing)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    auto& width = controller.getParameters()[BindingIndex::width];
    auto& reflect = controller.getParameters()[BindingIndex::reflect];
    BetterSlider slider, kept;
    juce::TextButton button;

    {
        ParameterBindings bindings (processor, controller);
        bindings.bindSlider (slider, BindingIndex::width);
        bindings.bindSlider (kept, BindingIndex::mix);
        bindings.bindSwitch (makeSwitch (button), BindingIndex::reflect);
        ASSERT_EQ (bindings.getNumBound(), 3);

        bindings.unbind (slider);
        EXPECT_EQ (bindings.getNumBound(), 2);
        EXPECT_EQ (bindings.indexOf (slider), -1);
        EXPECT_EQ (bindings.getSliders(), std::vector<BetterSlider*> { &kept });

        const auto before = slider.getValue();
        controller.setParameterWithUndo (BindingIndex::width, 0.9f);
        bindings.showChangedValues();
        EXPECT_EQ (slider.getValue(), before) << "an unbound slider shows nothing";

        slider.setValue (0.1, juce::sendNotificationSync);
        EXPECT_NEAR (width.getValueNormalised(), 0.9, 1e-6) << "nor edits anything";
    } // the bindings go; the controls stay

    kept.setValue (0.2, juce::sendNotificationSync);
    EXPECT_NE (controller.getParameters()[BindingIndex::mix].getValueNormalised(), 0.2f);

    const bool before = reflect.getBoolValue();
    button.triggerClick();
    MessagePump::run (20);
    EXPECT_EQ (reflect.getBoolValue(), before);
}

TEST_F (EditorTest, AControlDestroyedWhileBoundIsSkipped)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    ParameterBindings bindings (processor, controller);
    auto slider = std::make_unique<BetterSlider>();
    auto button = std::make_unique<juce::TextButton>();
    bindings.bindSlider (*slider, BindingIndex::mix);
    bindings.bindSwitch (*button, BindingIndex::odd);
    slider.reset();
    button.reset();

    EXPECT_TRUE (bindings.getSliders().empty());
    controller.setParameterWithUndo (BindingIndex::mix, 0.4f);
    controller.setParameterWithUndo (BindingIndex::odd, 1.0f);
    controller.getParameters()[BindingIndex::mix].setDefaultValue (30.0);
    bindings.showChangedValues();
    bindings.takeNewDefaults();
    bindings.unbindAll();
    EXPECT_EQ (bindings.getNumBound(), 0);
}
