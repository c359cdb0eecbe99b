#include "tests/editor/product/ProductEditorFixture.h"

#include "tests/common/AudioFeeder.h"
#include "tests/common/WaitLimits.h"

#include <chrono>
#include <cmath>
#include <functional>

// The product editor's frame on a real processor: the controls follow every
// kind of parameter change within one frame, the display gets what the
// running processor publishes, and the controls dim while bypassed.

namespace
{
using Editor = KvlHalyardAudioProcessorEditor;

// What the controls show, read in one go.
struct Shown
{
    bool bypass, dynamic, reflect, even, odd, analyserIn, analyserOut, minPhase, linPhase;
    double freq, mix, slope, width, energy;

    static Shown of (Editor::Controls c)
    {
        return { c.bypass.getToggleState(),      c.dynamic.getToggleState(),  c.reflect.getToggleState(),
                 c.even.getToggleState(),        c.odd.getToggleState(),      c.analyserIn.getToggleState(),
                 c.analyserOut.getToggleState(), c.minPhase.getToggleState(), c.linPhase.getToggleState(),
                 c.freq.getValue(),              c.mix.getValue(),            c.slope.getValue(),
                 c.width.getValue(),             c.energy.getValue() };
    }
};

juce::AudioProcessorParameter* hostParameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}
} // namespace

TEST_F (ProductEditorTest, ControlsFollowEveryKindOfChangeWithinOneFrame)
{
    auto& e = openEditor();
    tick (2);

    // The edited state: every switch flipped, every knob and bar moved.
    const std::vector<std::pair<int, float>> edited {
        { P::bypass, 1.0f }, { P::dynamic, 1.0f }, { P::reflect, 1.0f }, { P::even, 1.0f },  { P::odd, 1.0f },
        { P::analyserIn, 0.0f }, { P::phase, 1.0f }, { P::freq, 0.8f }, { P::mix, 0.3f }, { P::slope, 0.9f },
        { P::width, 0.7f }, { P::filterEnergyFactorNew, 0.2f },
    };

    const auto expectEdited = [&] (const char* how) {
        const auto s = Shown::of (e.getControls());
        EXPECT_TRUE (s.bypass) << how;
        EXPECT_TRUE (s.dynamic && s.reflect && s.even && s.odd) << how;
        EXPECT_FALSE (s.analyserIn) << how;
        EXPECT_TRUE (s.linPhase && ! s.minPhase) << how;
        EXPECT_NEAR (s.freq, 0.8, 1e-3) << how;
        EXPECT_NEAR (s.mix, 0.3, 1e-3) << how;
        EXPECT_NEAR (s.slope, 0.9, 1e-3) << how;
        EXPECT_NEAR (s.width, 0.7, 1e-3) << how;
        EXPECT_NEAR (s.energy, 0.2, 1e-3) << how;
    };
    const auto expectFactory = [&] (const char* how) {
        const auto s = Shown::of (e.getControls());
        EXPECT_FALSE (s.bypass) << how;
        EXPECT_FALSE (s.dynamic || s.reflect || s.even || s.odd) << how;
        EXPECT_TRUE (s.analyserIn) << how;
        EXPECT_TRUE (s.minPhase && ! s.linPhase) << how;
        EXPECT_NEAR (s.freq, controller().getParameters().getFactoryDefaultNormalised (P::freq), 1e-3) << how;
        EXPECT_NEAR (s.mix, controller().getParameters().getFactoryDefaultNormalised (P::mix), 1e-3) << how;
    };

    // Host automation, through the parameters the host sees.
    for (const auto& [index, value] : edited)
    {
        auto* hosted = index == P::bypass ? processor->getBypassParameter() : hostParameterNamed (*processor, param (index).getName());
        ASSERT_NE (hosted, nullptr) << index;
        hosted->setValueNotifyingHost (value);
    }
    tick();
    expectEdited ("host automation");

    // Undo of one edit made as the editor makes it.
    controller().setParameterWithUndo (P::bypass, 0.0f);
    tick();
    EXPECT_FALSE (e.getControls().bypass.getToggleState());
    ASSERT_TRUE (controller().undo());
    tick();
    EXPECT_TRUE (e.getControls().bypass.getToggleState()) << "undo";

    // A/B: B takes the edited state, A goes back to the factory one.
    controller().copyAToB();
    controller().switchToA();
    for (const auto& [index, value] : edited)
        controller().setParameterWithoutUndo (index, controller().getParameters().getFactoryDefaultNormalised (index));
    tick();
    expectFactory ("A");
    controller().switchToB();
    tick();
    expectEdited ("switch to B");
    controller().switchToA();
    tick();
    expectFactory ("switch to A");

    // A preset brings its own values: each factory preset in turn, from B.
    controller().switchToB();
    tick();
    for (int slot = 1; slot < controller().lockManager()->getFactorySlotCount(); ++slot)
    {
        controller().setCurrentPreset (slot);
        tick();
        const auto s = Shown::of (e.getControls());
        const auto at = ::testing::Message() << "preset " << slot;
        EXPECT_EQ (s.bypass, param (P::bypass).getBoolValue()) << at;
        EXPECT_EQ (s.dynamic, param (P::dynamic).getBoolValue()) << at;
        EXPECT_EQ (s.even, param (P::even).getBoolValue()) << at;
        EXPECT_EQ (s.odd, param (P::odd).getBoolValue()) << at;
        EXPECT_EQ (s.reflect, param (P::reflect).getBoolValue()) << at;
        EXPECT_EQ (s.linPhase, param (P::phase).getValueAsInt() == 1) << at;
        EXPECT_NEAR (s.freq, param (P::freq).getValueNormalised(), 1e-3) << at;
        EXPECT_NEAR (s.mix, param (P::mix).getValueNormalised(), 1e-3) << at;
        EXPECT_NEAR (s.slope, param (P::slope).getValueNormalised(), 1e-3) << at;
    }
    EXPECT_FALSE (e.getControls().bypass.getToggleState()) << "no factory preset bypasses";
}

TEST_F (ProductEditorTest, ControlsDimWhileBypassedAndEnergyOnlyWhileItIsUsed)
{
    auto& e = openEditor();
    auto c = e.getControls();
    // A component keeps its alpha in eight bits.
    constexpr float alphaStep = 1.0f / 255.0f;

    struct Case
    {
        bool bypass, dynamic, even;
        float mixAlpha, energyAlpha;
    };

    for (const auto& k : { Case { false, false, false, 1.0f, 0.3f }, Case { false, true, false, 1.0f, 1.0f },
                           Case { false, false, true, 1.0f, 1.0f }, Case { true, false, false, 0.3f, 0.3f },
                           Case { true, true, true, 0.3f, 0.3f } })
    {
        controller().setParameterWithUndo (P::bypass, k.bypass ? 1.0f : 0.0f);
        controller().setParameterWithUndo (P::dynamic, k.dynamic ? 1.0f : 0.0f);
        controller().setParameterWithUndo (P::even, k.even ? 1.0f : 0.0f);
        tick();

        const auto at = ::testing::Message() << "bypass " << k.bypass << " dynamic " << k.dynamic << " even " << k.even;
        for (auto* dimmed : std::initializer_list<juce::Component*> { &c.mix, &c.slope, &c.dynamic, &c.analyserIn,
                                                                      &c.analyserOut, &c.even, &c.odd, &c.widthLabel,
                                                                      &c.width, &c.reflect, &c.minPhase, &c.linPhase })
            EXPECT_NEAR (dimmed->getAlpha(), k.mixAlpha, alphaStep) << at;

        EXPECT_NEAR (c.energy.getAlpha(), k.energyAlpha, alphaStep) << at;
        EXPECT_NEAR (c.energyLabel.getAlpha(), k.energyAlpha, alphaStep) << at;
        EXPECT_FLOAT_EQ (c.bypass.getAlpha(), 1.0f) << at;
        EXPECT_FLOAT_EQ (c.freq.getAlpha(), 1.0f) << at;
        EXPECT_FLOAT_EQ (c.fullScreen.getAlpha(), 1.0f) << at;
        EXPECT_EQ (e.getDisplay().isDimmed(), k.bypass) << at;
        EXPECT_NEAR (e.getDisplay().getFrequencyRuler().getAlpha(), k.bypass ? 0.3f : 1.0f, alphaStep) << at;
    }
}

TEST_F (ProductEditorTest, ButtonsSetTheirParametersAndThePhaseButtonsActAsAPair)
{
    auto& e = openEditor();
    auto c = e.getControls();
    tick();

    for (auto [button, index] : { std::pair<juce::Button*, int> { &c.bypass, P::bypass }, { &c.dynamic, P::dynamic },
                                  { &c.analyserIn, P::analyserIn }, { &c.analyserOut, P::analyserOut },
                                  { &c.reflect, P::reflect }, { &c.even, P::even }, { &c.odd, P::odd } })
    {
        const bool before = param (index).getBoolValue();
        button->triggerClick();
        MessagePump::flush();
        EXPECT_EQ (param (index).getBoolValue(), ! before) << button->getButtonText();
        tick();
        EXPECT_EQ (button->getToggleState(), ! before) << button->getButtonText();
    }

    ASSERT_TRUE (c.minPhase.getToggleState());
    c.minPhase.triggerClick();
    MessagePump::flush();
    tick();
    EXPECT_EQ (param (P::phase).getValueAsInt(), 1) << "Min clicked while on: linear";
    EXPECT_TRUE (c.linPhase.getToggleState());
    EXPECT_FALSE (c.minPhase.getToggleState());

    c.linPhase.triggerClick();
    MessagePump::flush();
    tick();
    EXPECT_EQ (param (P::phase).getValueAsInt(), 0);
    EXPECT_TRUE (c.minPhase.getToggleState());
    EXPECT_FALSE (c.linPhase.getToggleState());
    EXPECT_TRUE (controller().lockUndoHistory()->canUndo()) << "the buttons edit with undo steps";
}

TEST_F (ProductEditorTest, DisplayGetsWhatTheRunningProcessorPublishes)
{
    controller().setParameterWithUndo (P::dynamic, 1.0f);
    controller().setParameterWithUndo (P::analyserOut, 1.0f);
    auto& e = openEditor();
    AudioFeeder feeder (*processor);
    feeder.start();

    // Two and a half seconds of audio and 250 frames, at about the real rate.
    // On a busy machine the audio thread may fall behind the frames: both
    // are counted, within the suite's hang bound.
    const int blocks = (int) (2.5 * 48000.0 / 512.0);
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();

    for (int i = 0; i < 250 || (feeder.getBlocksProcessed() < blocks && std::chrono::steady_clock::now() < deadline); ++i)
    {
        MessagePump::run (10);
        tick();
    }

    ASSERT_GE (feeder.getBlocksProcessed(), blocks) << "the audio thread did not run";

    const auto& feed = e.getAnalyserFeed();
    auto& d = e.getDisplay();
    EXPECT_EQ (feed.getLastSampleRate(), 48000.0);
    EXPECT_FLOAT_EQ (d.getNyquistFrequency(), 24000.0f);

    // Filter curve: the crossover at 120 Hz lets the side through above it.
    ASSERT_EQ (feed.getFilterCurveDb().size(), feed.getSpectrumData().getFrequencies().size());
    EXPECT_GT (feed.getFilterCurve().frequency, 0.0);
    EXPECT_NEAR (feed.getFilterCurveDb().back(), 0.0, 0.5);
    EXPECT_LT (feed.getFilterCurveDb().front(), -20.0);

    // Spectrum: the wide low sine stands above the pink noise around it.
    const auto& in = feed.getInputCurveDb();
    ASSERT_EQ (in.size(), feed.getSpectrumData().getFrequencies().size());
    const auto& f = feed.getSpectrumData().getFrequencies();
    double peak = -1000.0, peakHz = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
        if (in[i] > peak)
            peak = in[i], peakHz = f[i];
    EXPECT_GT (peak, -60.0);
    EXPECT_GT (peakHz, 30.0);
    EXPECT_LT (peakHz, 100.0);

    // Layers: input as read, output = input + filter, DC markers placed.
    EXPECT_GT (d.getInputLayer().getNumScreenSamples(), 0);
    EXPECT_GT (d.getFilterLayer().getNumScreenSamples(), 0);
    ASSERT_EQ ((size_t) d.getOutputValues().size(), in.size());
    for (size_t i = 0; i < in.size(); i += 37)
        EXPECT_NEAR (d.getOutputValues()[(int) i], in[i] + feed.getFilterCurveDb()[i], 1e-6) << f[i];

    const float dc = (float) feed.getSpectrumData().getDcLevel();
    EXPECT_FLOAT_EQ (d.getInputLayer().getDcLevel(), dc);
    EXPECT_FLOAT_EQ (d.getOutputLayer().getDcLevel(), dc - 1000.0f) << "mix at its maximum";

    // Correlation: a wide signal in, a narrower one out.
    const auto mean = feed.getCorrelationMean();
    EXPECT_GT (mean.second, mean.first);
    EXPECT_GT (mean.second, 0.0f);
    const auto bar = d.getPlot().getCorrelationBar();
    EXPECT_TRUE (std::any_of (bar.begin(), bar.end(), [] (float v) { return v != 0.0f; }));

    feeder.stop();
}
