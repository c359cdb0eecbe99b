#include "core/processor/DataInterface.h"
#include "editor/product/AnalyserFeed.h"
#include "plots/display/FrequencyMagnitudeDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

// The editor's reading of the processor's published data, one frame at a
// time, against a data interface whose answers the test scripts.

namespace
{
struct LockHolder
{
    juce::CriticalSection callbackLock;
};

// Answers each raised request with the scripted value of its id (nothing for
// an id without one) and records which ids were asked for.
class ScriptedData final : private LockHolder, public DataInterface
{
public:
    ScriptedData() : DataInterface (callbackLock) {}

    void getData (int id, juce::var& out) override
    {
        asked.insert (id);

        if (const auto it = answers.find (id); it != answers.end())
            out = it->second;
    }

    std::map<int, juce::var> answers;
    std::set<int> asked;
};

juce::var array (std::initializer_list<double> values)
{
    juce::Array<juce::var> items;
    for (double v : values)
        items.add (v);
    return items;
}

// A side spectrum as the analyser publishes it: a DC point, then bins 1 Hz
// apart up to 4 kHz, each of the given amplitude.
juce::var flatSpectrum (double amplitude, double dcAmplitude)
{
    constexpr int bins = 4001;
    juce::Array<juce::var> items;
    items.ensureStorageAllocated (bins * 5);

    for (int k = 0; k < bins; ++k)
        items.add ((double) k);

    for (int k = 0; k < bins; ++k)
    {
        const double a = k == 0 ? dcAmplitude : amplitude;
        for (double v : { a, 0.0, a, 0.0 })
            items.add (v);
    }

    return items;
}

class AnalyserFeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display.setRanges (-160.0f, 10.0f, 6.0f, 2000.0f);
        display.setBounds (0, 0, 800, 500);
        feed.rebuildTables (48000.0, 0, false);
    }

    // One editor frame: answers in, display fed, next requests out.
    AnalyserFeed::FrameResult frame (const AnalyserFeed::Switches& switches)
    {
        data.asked.clear();
        feed.takeReplies (data);
        const auto result = feed.feed (data, switches, display);
        AnalyserFeed::requestNext (data, switches);
        data.sendPendingRequests();
        return result;
    }

    // Index of the display frequency nearest to hz.
    size_t indexNear (double hz) const
    {
        const auto& f = feed.getSpectrumData().getFrequencies();
        size_t best = 0;
        for (size_t i = 0; i < f.size(); ++i)
            if (std::abs (std::log (f[i] / hz)) < std::abs (std::log (f[best] / hz)))
                best = i;
        return best;
    }

    ScriptedData data;
    AnalyserFeed feed;
    FrequencyMagnitudeDisplay display;
};
} // namespace

TEST_F (AnalyserFeedTest, RequestsFollowTheSwitches)
{
    struct Case
    {
        bool in, out, dynamic;
        std::set<int> asked;
    };

    for (const auto& c : { Case { true, false, false, { 1, 3, 4, 6 } }, Case { false, true, true, { 1, 3, 4, 5, 6 } },
                           Case { false, false, false, { 1, 4, 6 } }, Case { false, false, true, { 1, 4, 5, 6 } } })
    {
        AnalyserFeed::Switches switches;
        switches.analyserIn = c.in;
        switches.analyserOut = c.out;
        switches.dynamic = c.dynamic;
        frame (switches);    // raises this frame's requests
        frame (switches);    // and they are answered here
        EXPECT_EQ (data.asked, c.asked) << c.in << c.out << c.dynamic;
    }
}

TEST_F (AnalyserFeedTest, TablesSpanTheDisplayAndRebuildOnRateOrSmoothing)
{
    const auto& f = feed.getSpectrumData().getFrequencies();
    ASSERT_GT (f.size(), 200u);
    EXPECT_NEAR (f.front(), 6.0, 1.0e-9);
    EXPECT_LE (f.back(), 2000.0);
    EXPECT_GT (f.back(), 1900.0);
    EXPECT_NEAR (f[1] - f[0], 2.0, 1.0e-9) << "2 Hz apart at the low end";

    EXPECT_FALSE (feed.rebuildTables (48000.0, 0, false));
    EXPECT_TRUE (feed.rebuildTables (44100.0, 0, false));
    EXPECT_EQ (feed.getLastSampleRate(), 44100.0);
    EXPECT_TRUE (feed.rebuildTables (44100.0, 2, true));

    struct Mode
    {
        int menu, mode;
    };
    for (const auto& m : { Mode { 0, 0 }, Mode { 1, 4 }, Mode { 2, 2 }, Mode { 7, 0 } })
        EXPECT_EQ (AnalyserFeed::smoothingModeFor (m.menu), m.mode) << m.menu;
}

TEST_F (AnalyserFeedTest, FilterCurveInDecibelsAtEveryDisplayFrequency)
{
    const size_t at100 = indexNear (100.0);
    const double f0 = feed.getSpectrumData().getFrequencies()[at100];

    struct Case
    {
        double g, k;
        double expectedAtF0;
    };

    // g = 1, k = 1 is flat at 0 dB; g = 0 is -3.01 dB at the crossover; the
    // width gain scales it all; a zero gain floors at -200 dB.
    for (const auto& c : { Case { 1.0, 1.0, 0.0 }, Case { 0.0, 1.0, -3.0103 }, Case { 0.0, 0.5, -9.0309 },
                           Case { 0.0, 0.0, -200.0 } })
    {
        AnalyserFeed::Switches switches;
        data.answers[DataId::filterCurve] = array ({ f0, 4.0, c.g, c.k });
        frame (switches);
        const auto result = frame (switches);
        EXPECT_TRUE (result.curvesDrawn);

        const auto& db = feed.getFilterCurveDb();
        ASSERT_EQ (db.size(), feed.getSpectrumData().getFrequencies().size());
        EXPECT_NEAR (db[at100], c.expectedAtF0, 1.0e-3) << c.g << " " << c.k;

        if (c.g == 1.0 && c.k == 1.0)
        {
            for (double v : db)
                ASSERT_NEAR (v, 0.0, 1.0e-9);
        }
    }

    // The output curve the display draws is input + filter.
    const auto& out = display.getOutputValues();
    ASSERT_EQ ((size_t) out.size(), feed.getFilterCurveDb().size());
    for (size_t i = 0; i < feed.getFilterCurveDb().size(); i += 37)
        EXPECT_DOUBLE_EQ (out[(int) i], feed.getFilterCurveDb()[i] + feed.getInputCurveDb()[i]);
}

TEST_F (AnalyserFeedTest, SpectrumReachesTheInputCurveUnlessBothSwitchesAreOff)
{
    data.answers[DataId::spectrum] = flatSpectrum (0.01, 0.1);
    AnalyserFeed::Switches switches;

    for (int i = 0; i < 60; ++i)
        frame (switches);

    const auto& input = feed.getInputCurveDb();
    ASSERT_EQ (input.size(), feed.getSpectrumData().getFrequencies().size());
    const double mid = input[indexNear (300.0)];
    EXPECT_GT (mid, -80.0) << "a flat -40 dB spectrum shows well above the floor";
    EXPECT_LT (mid, 0.0);
    EXPECT_GT (feed.getSpectrumData().getDcLevel(), -100.0) << "the DC point reaches the DC level";

    // Both off: no spectrum is asked for, the curves stay as they were.
    switches.analyserIn = false;
    frame (switches);
    display.getInputLayer().takeChanged (true);
    display.getOutputLayer().takeChanged (true);
    data.answers[DataId::spectrum] = flatSpectrum (0.5, 0.1);

    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (frame (switches).curvesDrawn);

    EXPECT_FALSE (data.asked.count (DataId::spectrum));
    EXPECT_FALSE (display.getInputLayer().takeChanged (false));
    EXPECT_FALSE (display.getOutputLayer().takeChanged (false));

    // A new filter curve refreshes all three layers even then.
    data.answers[DataId::filterCurve] = array ({ 120.0, 2.0, 0.1, 1.0 });
    frame (switches);
    EXPECT_TRUE (frame (switches).curvesDrawn);
}

TEST_F (AnalyserFeedTest, FreezeHoldsTheCurvesWhileSpectraStillArrive)
{
    data.answers[DataId::spectrum] = flatSpectrum (0.01, 0.0);
    AnalyserFeed::Switches switches;
    for (int i = 0; i < 5; ++i)
        frame (switches);

    switches.freeze = true;
    frame (switches);
    display.getInputLayer().takeChanged (true);
    data.answers[DataId::spectrum] = flatSpectrum (0.3, 0.0);
    data.answers[DataId::filterCurve] = array ({ 120.0, 2.0, 0.1, 1.0 });

    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (frame (switches).curvesDrawn);

    EXPECT_TRUE (data.asked.count (DataId::spectrum)) << "the analyser is still read";
    EXPECT_FALSE (display.getInputLayer().takeChanged (false));

    switches.freeze = false;
    EXPECT_TRUE (frame (switches).curvesDrawn);
    EXPECT_TRUE (display.getInputLayer().takeChanged (false));
}

TEST_F (AnalyserFeedTest, DcMarkersOfInputAndOutput)
{
    data.answers[DataId::spectrum] = flatSpectrum (0.01, 0.1);

    struct Case
    {
        bool bypass;
        float mix;
        double offset;
    };

    for (const auto& c : { Case { false, 0.0f, 0.0 }, Case { false, 0.5f, -6.0206 }, Case { false, 1.0f, -1000.0 },
                           Case { true, 0.0f, -1000.0 }, Case { true, 0.5f, -1000.0 } })
    {
        EXPECT_NEAR (AnalyserFeed::mixOffsetDb (c.bypass, c.mix), c.offset, 1.0e-3);

        AnalyserFeed::Switches switches;
        switches.bypass = c.bypass;
        switches.mixNormalised = c.mix;
        frame (switches);
        ASSERT_TRUE (frame (switches).curvesDrawn);

        const auto dc = (float) feed.getSpectrumData().getDcLevel();
        EXPECT_FLOAT_EQ (display.getInputLayer().getDcLevel(), dc);
        EXPECT_NEAR (display.getOutputLayer().getDcLevel(), (float) (c.offset + dc), 1.0e-3);
    }
}

// After the last spectrum (the host stopped) the DC marker glides on towards
// the last measured level; once within a quarter pixel of it, it is drawn
// there and moves no more, so the display can rest.
TEST_F (AnalyserFeedTest, AfterTheLastSpectrumTheDcMarkerSettlesOnItsLevel)
{
    const AnalyserFeed::Switches switches;
    const auto& layer = display.getInputLayer();
    const auto rowOf = [&layer] (double level) { return layer.valueToY ((float) level); };

    data.answers[DataId::spectrum] = flatSpectrum (0.01, 0.1);
    for (int i = 0; i < 300; ++i)
        frame (switches);

    // The DC drops, then the spectra stop.
    data.answers[DataId::spectrum] = flatSpectrum (0.01, 0.001);
    for (int i = 0; i < 10; ++i)
        frame (switches);

    data.answers.erase (DataId::spectrum);
    std::vector<float> drawn;

    for (int i = 0; i < 3000; ++i) // 30 s of frames
    {
        frame (switches);
        drawn.push_back (layer.getDcLevel());
    }

    const double heading = feed.getSpectrumData().getDcHeading();
    ASSERT_NEAR (heading, 20.0 * std::log10 (0.001), 1.0);
    EXPECT_EQ (drawn.back(), (float) heading) << "drawn where it was heading";

    // The frame it got there, and it moved no more.
    size_t arrived = drawn.size() - 1;
    while (arrived > 0 && drawn[arrived - 1] == drawn.back())
        --arrived;

    // The frame before, it was not yet a quarter pixel away; the jump is no
    // more than the quarter pixel and one frame's glide.
    ASSERT_GT (arrived, 0u) << "it glided first";
    const float lastMove = std::abs (rowOf (drawn[arrived - 1]) - rowOf (heading));
    EXPECT_GE (lastMove, AnalyserFeed::dcSettlePixels);
    EXPECT_LT (lastMove, 2.0f * AnalyserFeed::dcSettlePixels);
    EXPECT_LT (arrived, 1000u) << "it arrives within 10 s of frames";

    // The smoothed level itself glides on, but the marker stays.
    EXPECT_NE (feed.getSpectrumData().getDcLevel(), heading);
}

TEST_F (AnalyserFeedTest, DynamicGainDrivesTheMixMeter)
{
    struct Gain
    {
        double x;
        float top;
    };

    for (const auto& g : { Gain { 0.0, 0.0f }, Gain { std::pow (10.0, 3.0 / 20.0) - 1.0, 0.5f },
                           Gain { std::pow (10.0, 6.0 / 20.0) - 1.0, 1.0f }, Gain { 9.0, 1.0f }, Gain { -0.5, 0.0f } })
        EXPECT_NEAR (AnalyserFeed::meterTopForGain (g.x), g.top, 1.0e-6) << g.x;

    AnalyserFeed::Switches switches;
    switches.dynamic = true;
    data.answers[DataId::dynamicGain] = std::pow (10.0, 3.0 / 20.0) - 1.0;
    EXPECT_FALSE (frame (switches).meterTop.has_value()) << "nothing asked yet: the meter stays";
    const auto on = frame (switches);
    ASSERT_TRUE (on.meterTop.has_value());
    EXPECT_NEAR (*on.meterTop, 0.5f, 1.0e-6);

    // Off: the meter is emptied every frame and the gain no longer asked for.
    switches.dynamic = false;
    for (int i = 0; i < 3; ++i)
    {
        const auto off = frame (switches);
        ASSERT_TRUE (off.meterTop.has_value());
        EXPECT_EQ (*off.meterTop, 0.0f);
    }
    EXPECT_FALSE (data.asked.count (DataId::dynamicGain));
}

TEST_F (AnalyserFeedTest, CorrelationIsTheMeanOfTheLastTwoSeconds)
{
    data.answers[DataId::correlation] = array ({ 1.0, -0.5 });
    AnalyserFeed::Switches switches;
    frame (switches); // raises the first request

    // It rises from the window's initial zeros...
    struct Step
    {
        int frames;
        double input, output;
    };

    int done = 0;
    for (const auto& s : { Step { 1, 0.005, -0.0025 }, Step { 100, 0.5, -0.25 }, Step { 200, 1.0, -0.5 },
                           Step { 260, 1.0, -0.5 } })
    {
        for (; done < s.frames; ++done)
            frame (switches);

        EXPECT_NEAR (feed.getCorrelationMean().first, s.input, 1.0e-9) << s.frames;
        EXPECT_NEAR (feed.getCorrelationMean().second, s.output, 1.0e-9) << s.frames;
    }

    // ...and the display shows it.
    const auto bar = display.getPlot().getCorrelationBar();
    EXPECT_NEAR (bar[2], 1.0f, 1.0e-6);
    EXPECT_NEAR (bar[3], -0.5f, 1.0e-6);

    // A malformed answer changes nothing.
    data.answers[DataId::correlation] = 0.3;
    frame (switches);
    EXPECT_NEAR (feed.getCorrelationMean().first, 1.0, 1.0e-9);
}

TEST_F (AnalyserFeedTest, BypassedStateComesFromItsAnswer)
{
    AnalyserFeed::Switches switches;
    EXPECT_FALSE (feed.isProcessorBypassed());
    data.answers[DataId::bypassed] = true;
    frame (switches);
    frame (switches);
    EXPECT_TRUE (feed.isProcessorBypassed());

    // No answer this time: the last one stands.
    data.answers.erase (DataId::bypassed);
    frame (switches);
    EXPECT_TRUE (feed.isProcessorBypassed());

    data.answers[DataId::bypassed] = false;
    frame (switches);
    EXPECT_FALSE (feed.isProcessorBypassed());
}
