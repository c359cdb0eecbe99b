#include "tests/editor/EditorTestSupport.h"

#include "core/presets/ParamManager.h"

// The product's parameter-bound sliders as the editor base drives them:
// gestures and values into the parameter, the slider feel from the global
// settings, the UI scale and the default marker.

namespace
{
using Index = KvlHalyardAudioProcessor::ParameterIndex;
} // namespace

TEST_F (EditorTest, SliderFeelFromTheGlobalSettings)
{
    struct Case
    {
        int mode, sensitivity, increment;
        bool velocity;
        int dragPixels;
        double velocitySensitivity;
        bool stepped;
    };

    const Case cases[] = {
        { 0, 1, 0, true, 946, 0.6075, false },
        { 0, 100, 0, true, 550, 1.35, false },
        { 0, 200, 0, true, 150, 2.1, false },
        { 1, 100, 0, false, 550, 1.35, false },  // linear
        { 0, 100, 1, false, 550, 1.35, true },   // stepped drags linearly
        { 1, 40, 1, false, 790, 0.9, true },
    };

    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();
    auto& slider = editor.mixSlider;

    for (const auto& c : cases)
    {
        editor.applySliderSettings (c.mode, c.sensitivity, c.increment);
        const auto label = juce::String (c.mode) + "/" + juce::String (c.sensitivity) + "/" + juce::String (c.increment);
        EXPECT_EQ (slider.getVelocityBasedMode(), c.velocity) << label;
        EXPECT_EQ (slider.getMouseDragSensitivity(), c.dragPixels) << label;
        EXPECT_NEAR (slider.getVelocitySensitivity(), c.velocitySensitivity, 1e-4) << label;
        EXPECT_EQ (slider.getVelocityThreshold(), 1) << label;
        EXPECT_NEAR (slider.getVelocityOffset(), 0.02, 1e-9) << label;
        EXPECT_FALSE (slider.getVelocityModeIsSwappable()) << label;
        EXPECT_EQ (slider.steppedIncrement, c.stepped) << label;
    }
}

TEST_F (EditorTest, ASliderGestureIsOneUndoStepAndReachesTheParameter)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    auto& slider = editor.mixSlider;

    EXPECT_EQ (editor.getControlParameterIndex (slider), Index::mix);

    editor.getBindings().sliderDragStarted (&slider);
    for (const double v : { 0.9, 0.7, 0.45 })
        slider.setValue (v, juce::sendNotificationSync);
    editor.getBindings().sliderDragEnded (&slider);

    EXPECT_NEAR (controller.getParameters()[Index::mix].getValueNormalised(), 0.45, 1e-6);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 1);

    // A drag that ends where it began leaves no step.
    editor.getBindings().sliderDragStarted (&slider);
    slider.setValue (0.6, juce::sendNotificationSync);
    slider.setValue (0.45, juce::sendNotificationSync);
    editor.getBindings().sliderDragEnded (&slider);
    EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), 1);

    // An unbound slider is not ours to pass on.
    BetterSlider loose;
    loose.setRange (0.0, 1.0);
    editor.getBindings().sliderDragStarted (&loose);
    loose.setValue (0.1, juce::sendNotificationSync);
    editor.getBindings().sliderValueChanged (&loose);
    EXPECT_NEAR (controller.getParameters()[Index::mix].getValueNormalised(), 0.45, 1e-6);
}

TEST_F (EditorTest, SlidersFollowTheScaleAndANewDefault)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& slider = editor.mixSlider;

    editor.setUIScale (1.5f);
    EXPECT_EQ (slider.getScale(), 1.5f);
    editor.setUIScale (1.0f);
    EXPECT_EQ (slider.getScale(), 1.0f);

    auto& mix = processor.getParamController().getParameters()[Index::mix];
    editor.frameTick();
    EXPECT_NEAR (slider.getDoubleClickReturnValue(), 1.0, 1e-6);

    mix.setDefaultValue (40.0);
    ASSERT_TRUE (mix.hasChangeFlags (ParameterChangeBits::defaultChanged));
    editor.frameTick();
    EXPECT_FALSE (mix.hasChangeFlags (ParameterChangeBits::defaultChanged)) << "taken by the frame";
    EXPECT_NEAR (slider.getDoubleClickReturnValue(), mix.normalise (40.0), 1e-6);
}
