// The low-end engine end to end: audio in, audio out, with references computed
// independently (scipy, tools/reference/low_end_engine.py) or given as figures
// of the product.

#include "dsp/engine/LowEndEngine.h"
#include "tests/common/AllocationCounter.h"
#include "tests/dsp/engine/LowEndEngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace LowEndEngineTestSupport;

namespace
{
    // 0.1 · fs + 0.05 · fs (rounded) at 44.1 kHz.
    constexpr std::size_t latency44k = 6615;
    constexpr std::size_t bypassFade44k = 11025;
    constexpr std::size_t stageFade44k = 2205;

    std::unique_ptr<LowEndEngine> makeRunning (const EngineSettings& settings)
    {
        auto engine = std::make_unique<LowEndEngine>();
        prepareRunning (*engine, settings);
        return engine;
    }

    double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
} // namespace

//==============================================================================
TEST (LowEndEngineTest, LatencyFollowsModeAndSampleRate)
{
    LowEndEngine engine;
    const struct { double rate; int latency; } cases[] = { { 44100.0, 6615 }, { 48000.0, 7200 }, { 96000.0, 14400 } };

    for (const auto& c : cases)
    {
        engine.prepare (c.rate);
        engine.setLinearPhase (false);
        engine.setFixedLatency (false);
        EXPECT_EQ (engine.getLatency(), 0);
        engine.setFixedLatency (true);
        EXPECT_EQ (engine.getLatency(), c.latency) << c.rate;
        engine.setLinearPhase (true);
        engine.setFixedLatency (false);
        EXPECT_EQ (engine.getLatency(), c.latency) << c.rate;
    }
}

TEST (LowEndEngineTest, MonoPassesBitExactlyInLinearPhaseDelayedByTheLatency)
{
    EngineSettings settings;
    settings.linearPhase = true;
    settings.frequency = 120.0;
    settings.slope = 0.5;

    // Fresh engine: the start-up fade runs too and must not touch a mono signal.
    LowEndEngine engine;
    prepareFresh (engine, settings);

    const auto input = noise (3 * latency44k + 5000, 0.9, 1, true);
    const auto output = runAll (engine, input);

    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const double expected = i < latency44k ? 0.0 : input.left[i - latency44k];
        ASSERT_EQ (output.left[i], expected) << i;
        ASSERT_EQ (output.right[i], expected) << i;
    }
}

TEST (LowEndEngineTest, MidOfAnyStereoInputIsPreservedInLinearPhase)
{
    EngineSettings settings;
    settings.linearPhase = true;
    settings.frequency = 200.0;
    settings.slope = 0.3;
    auto engine = makeRunning (settings);

    const auto input = noise (3 * latency44k, 0.7, 2);
    const auto output = runAll (*engine, input);

    for (std::size_t i = latency44k; i < input.size(); ++i)
        ASSERT_NEAR (output.mid (i), input.mid (i - latency44k), 1e-15) << i;
}

TEST (LowEndEngineTest, MonoPathIsDelayedWheneverTheEngineReportsLatency)
{
    struct Case { bool linear, fixed; std::size_t delay; };
    const Case cases[] = { { false, false, 0 }, { true, false, latency44k }, { false, true, latency44k }, { true, true, latency44k } };

    for (const auto& c : cases)
    {
        LowEndEngine engine;
        EngineSettings settings;
        settings.linearPhase = c.linear;
        settings.fixedLatency = c.fixed;
        prepareRunning (engine, settings);
        ASSERT_EQ ((std::size_t) engine.getLatency(), c.delay);

        // An impulse through the processor's mono path comes out after exactly
        // the latency the host is told.
        std::size_t found = 0;
        int nonZero = 0;
        for (std::size_t pos = 0; pos < 2 * latency44k; pos += 32)
        {
            MonoChunk chunk;
            chunk.count = 32;
            chunk.fill (0.0);
            if (pos == 0)
                chunk[0] = 1.0;
            engine.processMonoDelay (chunk);
            for (unsigned i = 0; i < 32; ++i)
                if (chunk[i] != 0.0)
                {
                    found = pos + i;
                    ++nonZero;
                    EXPECT_EQ (chunk[i], 1.0);
                }
        }
        EXPECT_EQ (nonZero, 1);
        EXPECT_EQ (found, c.delay) << "linear " << c.linear << " fixed " << c.fixed;
    }
}

//==============================================================================
// Minimum phase, slope 100 % (a fourth-order Butterworth high-pass), f0 100 Hz,
// 48 kHz. References: scipy.signal.butter(4, 100, 'high', fs=48000) mixed with
// the bilinear transform of the phase-matching all-pass
// (s² − 1.20675 s + 1) / (s² + 1.20675 s + 1) as (1 − g)·H + g·A.
TEST (LowEndEngineTest, SideAttenuationAndMixFigures)
{
    const double rate = 48000.0;
    const double mix10 = residualGainForMix (10.0);   // −8 dB

    struct Case { double residual; double frequency; double expectedDb; double tolerance; };
    const Case cases[] = {
        { 1.0, 12.5, 0.0, 0.005 },      // mix 0 %: the side passes everywhere
        { 1.0, 100.0, 0.0, 0.005 },
        { 1.0, 1000.0, 0.0, 0.005 },
        { mix10, 100.0, -1.6845, 0.01 },
        { mix10, 12.5, -7.9968, 0.01 },
        { 0.0, 25.0, -48.1653, 0.02 },  // mix 100 %: the plain high-pass
        { 0.0, 50.0, -24.0997, 0.01 },
        { 0.0, 100.0, -3.0103, 0.01 },
        { 0.0, 200.0, -0.0169, 0.005 },
    };

    for (const auto& c : cases)
    {
        EngineSettings settings;
        settings.sampleRate = rate;
        settings.residualGain = c.residual;
        auto engine = makeRunning (settings);

        const std::size_t settle = 48000, measure = 30720;   // whole periods of 12.5 Hz and up
        const auto input = midSideSines (settle + measure, rate, 0.0, 0.0, 0.5, c.frequency);
        const auto output = runAll (*engine, input);

        const double gain = sideAmplitude (output, settle, measure, c.frequency, rate) / 0.5;
        EXPECT_NEAR (toDecibels (gain), c.expectedDb, c.tolerance) << "g " << c.residual << " at " << c.frequency << " Hz";
    }
}

TEST (LowEndEngineTest, WidthScalesOnlyTheSide)
{
    const double rate = 48000.0;
    EngineSettings settings;
    settings.sampleRate = rate;
    settings.residualGain = 1.0;                   // mix 0 %
    settings.widthGain = decibelsToGain (6.0);
    auto engine = makeRunning (settings);

    const auto input = midSideSines (96000, rate, 0.3, 1000.0, 0.2, 500.0);
    const auto output = runAll (*engine, input);

    EXPECT_NEAR (sideAmplitude (output, 48000, 48000, 500.0, rate) / 0.2, 1.995262, 2e-6);
    EXPECT_NEAR (midAmplitude (output, 48000, 48000, 1000.0, rate) / 0.3, 1.0, 2e-6);
    EXPECT_NEAR (midAmplitude (output, 48000, 48000, 500.0, rate), 0.0, 1e-9);
}

//==============================================================================
TEST (LowEndEngineTest, StartUpHoldsDryForTheLatencyThenFadesLinearly)
{
    // Minimum phase uses the same hold of λ samples.
    EngineSettings settings;
    settings.frequency = 100.0;

    LowEndEngine fresh;
    prepareFresh (fresh, settings);
    auto running = makeRunning (settings);     // the processed signal alone

    const auto input = midSideSines (latency44k + bypassFade44k + 4000, 44100.0, 0.3, 70.0, 0.5, 40.0);
    const auto output = runAll (fresh, input);
    const auto processed = runAll (*running, input);

    for (std::size_t i = 0; i <= latency44k; ++i)
    {
        ASSERT_NEAR (output.left[i], input.left[i], 1e-15) << i;
        ASSERT_NEAR (output.right[i], input.right[i], 1e-15) << i;
    }

    int checked = 0;
    for (std::size_t i = latency44k + 1; i < input.size(); ++i)
    {
        const double expectedWeight = std::min (1.0, (double) (i - latency44k) / (double) bypassFade44k);
        const double difference = processed.left[i] - input.left[i];
        if (std::abs (difference) > 0.05)
        {
            ASSERT_NEAR ((output.left[i] - input.left[i]) / difference, expectedWeight, 1e-9) << i;
            ++checked;
        }
    }
    EXPECT_GT (checked, 5000);
}

TEST (LowEndEngineTest, BypassFadesOutThenHoldsAndFadesBackIn)
{
    for (const bool linear : { true, false })
    {
        SCOPED_TRACE (linear ? "linear phase" : "minimum phase");
        EngineSettings settings;
        settings.linearPhase = linear;
        settings.frequency = 100.0;
        auto engine = makeRunning (settings);
        auto reference = makeRunning (settings);   // never bypassed

        const std::size_t delay = linear ? latency44k : 0;
        const std::size_t enter = 44128;           // chunk boundaries
        const std::size_t leave = enter + 32 * 800;
        const std::size_t length = leave + latency44k + bypassFade44k + 8000;

        const auto input = midSideSines (length, 44100.0, 0.3, 70.0, 0.5, 40.0);
        StereoSignal output (length), processed (length);
        run (*reference, input, processed, 0, length);

        run (*engine, input, output, 0, enter);
        engine->setBypass (true);
        run (*engine, input, output, enter, leave - enter);
        engine->setBypass (false);
        run (*engine, input, output, leave, length - leave);

        auto dry = [&] (std::size_t i) { return input.left[i - delay]; };

        // Entering: the fade starts at once and reaches the (delayed) dry
        // signal after round(0.25 · fs) samples; the bypassed path then
        // continues it seamlessly.
        for (std::size_t j = 0; j < leave - enter; ++j)
        {
            const std::size_t i = enter + j;
            const double weight = j < bypassFade44k ? (double) (bypassFade44k - j) / (double) bypassFade44k : 0.0;
            ASSERT_NEAR (output.left[i], dry (i) + weight * (processed.left[i] - dry (i)), 1e-12) << j;
        }

        // Leaving: the dry signal is held for λ samples, then the fade in.
        for (std::size_t j = 0; j <= latency44k; ++j)
            ASSERT_NEAR (output.left[leave + j], dry (leave + j), 1e-12) << j;

        // In linear phase the stage was only fed during bypass, so its forward
        // filter settles for a moment after the hold; the weights are checked
        // once that has died away.
        const std::size_t firstChecked = latency44k + (linear ? 4410 : 1);
        for (std::size_t j = firstChecked; j < length - leave; ++j)
        {
            const std::size_t i = leave + j;
            const double weight = std::min (1.0, (double) (j - latency44k) / (double) bypassFade44k);
            ASSERT_NEAR (output.left[i], dry (i) + weight * (processed.left[i] - dry (i)), 1e-9) << j;
        }
    }
}

TEST (LowEndEngineTest, HostBypassedCallFadesLikeTheBypassParameter)
{
    EngineSettings settings;
    auto engine = makeRunning (settings);
    const auto input = midSideSines (44100, 44100.0, 0.3, 70.0, 0.5, 40.0);
    StereoSignal output (input.size());

    run (*engine, input, output, 0, input.size(), true);
    // Minimum phase: after fade and hold the input passes untouched.
    for (std::size_t i = bypassFade44k + latency44k + 32; i < input.size(); ++i)
    {
        ASSERT_EQ (output.left[i], input.left[i]) << i;
        ASSERT_EQ (output.right[i], input.right[i]) << i;
    }
}

//==============================================================================
TEST (LowEndEngineTest, CorrelationMetersReadInputAndOutput)
{
    const double rate = 48000.0;
    struct Case { const char* name; double rightGain; double phase; double input; double output; };
    const Case cases[] = {
        { "L = R", 1.0, 0.0, 1.0, 1.0 },
        { "L = -R", -1.0, 0.0, -1.0, -1.0 },
        { "silence", 0.0, 0.0, 0.0, 0.0 },
        { "pi/3", 1.0, std::numbers::pi / 3.0, 0.5, std::nan ("") },
    };

    for (const auto& c : cases)
    {
        EngineSettings settings;
        settings.sampleRate = rate;
        settings.residualGain = 1.0;   // mix 0 %: the side stays
        auto engine = makeRunning (settings);

        StereoSignal input (2 * 48000);
        const double leftGain = c.rightGain == 0.0 ? 0.0 : 1.0;
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            const double phase = 2.0 * std::numbers::pi * 100.0 * (double) i / rate;
            input.left[i] = leftGain * std::sin (phase);
            input.right[i] = c.rightGain * std::sin (phase - c.phase);
        }
        runAll (*engine, input);

        EXPECT_NEAR (engine->getInputCorrelation(), c.input, 1e-9) << c.name;
        if (! std::isnan (c.output))
        {
            EXPECT_NEAR (engine->getOutputCorrelation(), c.output, 1e-6) << c.name;
        }
    }
}

TEST (LowEndEngineTest, CorrelationWindowIsOneSecond)
{
    // One second of L = R, then L = −R: half a window later the two halves
    // cancel, a whole window later only the opposite half is left.
    auto engine = makeRunning (EngineSettings {});
    const auto same = midSideSines (2 * 44100, 44100.0, 0.5, 100.0, 0.0, 0.0);
    const auto opposite = midSideSines (22050, 44100.0, 0.0, 0.0, 0.5, 100.0);

    runAll (*engine, same);
    runAll (*engine, opposite);
    EXPECT_NEAR (engine->getInputCorrelation(), 0.0, 1e-9);
    runAll (*engine, opposite);
    EXPECT_NEAR (engine->getInputCorrelation(), -1.0, 1e-9);
}

//==============================================================================
TEST (LowEndEngineTest, DynamicRestoresTheEnergyTheCrossoverRemoved)
{
    // L = 0.5·sin(2π·50t), R = 0: mid and side of 0.25 each. The crossover at
    // 300 Hz removes the side; the dynamic stage adds the low mid back until
    // the output carries the input's energy: 0.25·√2 on both channels.
    EngineSettings settings;
    settings.frequency = 300.0;
    settings.dynamic = true;
    auto engine = makeRunning (settings);

    const double rate = 44100.0;
    StereoSignal input (3 * 44100);
    for (std::size_t i = 0; i < input.size(); ++i)
        input.left[i] = 0.5 * std::sin (2.0 * std::numbers::pi * 50.0 * (double) i / rate);
    const auto output = runAll (*engine, input);

    const std::size_t start = 2 * 44100, count = 44100;
    const double expected = 0.25 * std::sqrt (2.0);
    EXPECT_NEAR (leftAmplitude (output, start, count, 50.0, rate) / expected, 1.0, 0.005);
    EXPECT_NEAR (rightAmplitude (output, start, count, 50.0, rate) / expected, 1.0, 0.005);
    EXPECT_NEAR (engine->getDynamicGain(), 0.424, 0.003);

    // Switched off, it fades out over round(0.05 · fs) samples and stops;
    // the published gain keeps its last value while the input changes.
    engine->setEffects (false, false, false, false, 1.0);
    StereoSignal tail (stageFade44k);
    for (std::size_t i = 0; i < tail.size(); ++i)
        tail.left[i] = input.left[i];
    runAll (*engine, tail);
    const double lastGain = engine->getDynamicGain();
    runAll (*engine, noise (44100, 0.5, 3));
    EXPECT_EQ (engine->getDynamicGain(), lastGain);
}

TEST (LowEndEngineTest, DynamicStartsFromCleanMemoriesWhenSwitchedOnAgain)
{
    EngineSettings settings;
    settings.frequency = 300.0;
    settings.dynamic = true;
    auto engine = makeRunning (settings);

    // Loud low side: a large removed energy is in the smoothers when the stage stops.
    runAll (*engine, midSideSines (44100, 44100.0, 0.0, 0.0, 0.9, 60.0));
    engine->setEffects (false, false, false, false, 1.0);
    runAll (*engine, StereoSignal (44100));

    // A mono input has no side to remove: the stage must find no excess at all.
    engine->setEffects (true, false, false, false, 1.0);
    const auto input = midSideSines (8820, 44100.0, 0.2, 60.0, 0.0, 0.0);
    StereoSignal output (input.size());
    double largestGain = 0.0;
    for (std::size_t pos = 0; pos < input.size(); pos += 32)
    {
        run (*engine, input, output, pos, 32);
        largestGain = std::max (largestGain, engine->getDynamicGain());
    }
    EXPECT_LT (largestGain, 1e-9);
}

//==============================================================================
// Reflect at 44.1 kHz, f0 100 Hz, linear phase (the mid is a pure delay of λ):
// an impulse on the side puts −15 dB copies of the band-limited side (low-pass
// at f0, high-pass at 30 Hz, Q 0.5 each) into the mid, negative at 662 and
// positive at 1323 samples. Reference: scipy.signal.bilinear of the prewarped
// prototypes 1/(s² + 2s + 1) and s²/(s² + 2s + 1), lfilter on an impulse,
// combined as g·(r[k − 1323] − r[k − 662]).
TEST (LowEndEngineTest, ReflectImpulseResponseMatchesReference)
{
    EngineSettings settings;
    settings.linearPhase = true;
    settings.reflect = true;
    auto engine = makeRunning (settings);

    // Old audio in the reflect stage, then the stage off during silence: when
    // it is switched on again, none of that audio may come back.
    runAll (*engine, noise (22050, 0.8, 4));
    engine->setEffects (false, false, false, false, 1.0);
    runAll (*engine, StereoSignal (44100));
    engine->setEffects (false, true, false, false, 1.0);

    StereoSignal input (latency44k + 8000);
    input.left[0] = 1.0;
    input.right[0] = -1.0;   // side impulse, no mid
    const auto output = runAll (*engine, input);

    const struct { std::size_t k; double value; } reference[] = {
        { 661, 0.0 },
        { 662, -8.85966146042318e-06 },
        { 663, -3.511239392232448e-05 },
        { 700, -0.0006547334979455744 },
        { 1000, 0.00027902839501233085 },
        { 1322, -1.0391551475005511e-06 },
        { 1323, 7.469055006753137e-06 },
        { 1324, 3.337304435106252e-05 },
        { 1500, -0.00015765454602891448 },
        { 2000, -7.920514551005993e-06 },
        { 3000, 4.6488813783917295e-06 },
        { 5000, 2.764846253952168e-09 },
    };
    for (const auto& r : reference)
        EXPECT_NEAR (output.mid (latency44k + r.k), r.value, 1e-12) << r.k;

    for (std::size_t i = 0; i < latency44k + 662; ++i)
        ASSERT_EQ (output.mid (i), 0.0) << i;
}

//==============================================================================
// Harmonics, f0 300 Hz, pure side sine of A = 2e-4 at 50 Hz, mix 0 % (the side
// passes the crossover's all-pass). For small signals the even shaper gives
// 128·x² (a 2f part of 64·x̂² in the side) and the odd one x − 256²·x³/6 (a 3f
// part of 256²·x̂³/24 in the mid), x̂ = A·|H(50)|, each times |H(nf)| after the
// post-filter; H = scipy.signal.butter(2, 300, fs=44100).
TEST (LowEndEngineTest, HarmonicsAppearAtTwiceAndThriceTheFrequency)
{
    const double rate = 44100.0;
    const auto input = midSideSines (2 * 44100, rate, 0.0, 0.0, 2e-4, 50.0);

    struct Case { bool even, odd; };
    for (const auto& c : { Case { true, false }, Case { false, true } })
    {
        EngineSettings settings;
        settings.frequency = 300.0;
        settings.residualGain = 1.0;
        settings.even = c.even;
        settings.odd = c.odd;
        auto engine = makeRunning (settings);
        const auto output = runAll (*engine, input);

        if (c.even)
        {
            EXPECT_NEAR (sideAmplitude (output, 44100, 44100, 100.0, rate) / 2.5423901980828595e-06, 1.0, 0.005);
            EXPECT_LT (midAmplitude (output, 44100, 44100, 100.0, rate), 1e-12);
        }
        else
        {
            EXPECT_NEAR (midAmplitude (output, 44100, 44100, 150.0, rate) / 2.1168879735695026e-08, 1.0, 0.005);
            EXPECT_LT (sideAmplitude (output, 44100, 44100, 150.0, rate), 1e-12);
        }
    }
}

TEST (LowEndEngineTest, HarmonicsFadeInAndOutOverFiftyMilliseconds)
{
    // A side DC of x0 makes the even shaper add (1 − cos(256·x0)) / 256 to
    // the side; the fade shows as a straight ramp of that offset.
    const double x0 = 0.002;
    const double offset = (1.0 - std::cos (256.0 * x0)) / 256.0;

    EngineSettings settings;
    settings.frequency = 300.0;
    settings.residualGain = 1.0;
    auto engine = makeRunning (settings);

    StereoSignal input (8000);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        input.left[i] = x0;
        input.right[i] = -x0;
    }
    runAll (*engine, StereoSignal (44100));   // let nothing but silence in first
    runAll (*engine, input);

    auto measureRamp = [&] (bool on, double& slope, double& endLevel)
    {
        engine->setEffects (false, false, on, false, 1.0);
        const auto output = runAll (*engine, input);
        // Least-squares slope of the normalised offset between 20 % and 80 %.
        double sumK = 0, sumV = 0, sumKK = 0, sumKV = 0;
        int count = 0;
        for (std::size_t k = 0; k < output.size(); ++k)
        {
            const double v = (output.side (k) - x0) / offset;
            if (v > 0.2 && v < 0.8)
            {
                sumK += (double) k; sumV += v; sumKK += (double) k * k; sumKV += (double) k * v;
                ++count;
            }
        }
        slope = (count * sumKV - sumK * sumV) / (count * sumKK - sumK * sumK);
        endLevel = (output.side (output.size() - 1) - x0) / offset;
    };

    double slope = 0, endLevel = 0;
    measureRamp (true, slope, endLevel);
    EXPECT_NEAR (slope * (double) stageFade44k, 1.0, 0.01);
    EXPECT_NEAR (endLevel, 1.0, 1e-3);

    measureRamp (false, slope, endLevel);
    EXPECT_NEAR (slope * (double) stageFade44k, -1.0, 0.01);
    EXPECT_NEAR (endLevel, 0.0, 1e-3);
}

//==============================================================================
TEST (LowEndEngineTest, NothingNonFiniteLeavesAndSilenceEndsInExactZeros)
{
    struct Case { bool linear, fixed; };
    for (const auto& c : { Case { false, false }, Case { true, true }, Case { false, true } })
    {
        SCOPED_TRACE (testing::Message() << "linear " << c.linear << " fixed " << c.fixed);
        EngineSettings settings;
        settings.frequency = 120.0;
        settings.slope = 0.5;
        settings.residualGain = residualGainForMix (50.0);
        settings.linearPhase = c.linear;
        settings.fixedLatency = c.fixed;
        settings.dynamic = settings.reflect = settings.even = settings.odd = true;
        settings.widthGain = 2.0;
        LowEndEngine engine;
        prepareFresh (engine, settings);

        // Loud noise near the input limit, with out-of-range, NaN and infinite
        // samples in between.
        auto loud = noise (2 * 44100, 99999.0, 5);
        loud.left[1000] = std::nan ("");
        loud.right[5000] = std::numeric_limits<double>::infinity();
        loud.left[9000] = 1e6;
        const auto output = runAll (engine, loud);
        for (std::size_t i = 0; i < output.size(); ++i)
            ASSERT_TRUE (std::isfinite (output.left[i]) && std::isfinite (output.right[i])) << i;
        EXPECT_TRUE (std::isfinite (engine.getDynamicGain()));
        EXPECT_TRUE (std::isfinite (engine.getInputCorrelation()));
        EXPECT_TRUE (std::isfinite (engine.getOutputCorrelation()));

        // 30 s of silence: every stage decays to exact zeros.
        const StereoSignal silence (44100);
        StereoSignal quiet;
        for (int second = 0; second < 30; ++second)
            quiet = runAll (engine, silence);
        for (std::size_t i = quiet.size() - 4410; i < quiet.size(); ++i)
        {
            ASSERT_EQ (quiet.left[i], 0.0) << i;
            ASSERT_EQ (quiet.right[i], 0.0) << i;
        }
        EXPECT_EQ (engine.getInputCorrelation(), 0.0);
        EXPECT_EQ (engine.getOutputCorrelation(), 0.0);
    }
}

//==============================================================================
TEST (LowEndEngineTest, LatencyPathNeverReplaysStaleAudio)
{
    struct Case { const char* name; bool viaLinearPhase; };
    for (const auto& c : { Case { "phase", true }, Case { "fixed latency", false } })
    {
        SCOPED_TRACE (c.name);
        EngineSettings settings;
        settings.linearPhase = c.viaLinearPhase;
        settings.fixedLatency = ! c.viaLinearPhase;
        settings.dynamic = true;
        auto engine = makeRunning (settings);

        runAll (*engine, noise (44100, 0.8, 6));

        // Latency path off while only silence comes in: its buffers are not fed.
        engine->setLinearPhase (false);
        engine->setFixedLatency (false);
        runAll (*engine, StereoSignal (44100));

        // On again: nothing of the noise may come out.
        engine->setLinearPhase (c.viaLinearPhase);
        engine->setFixedLatency (! c.viaLinearPhase);
        // (The dynamic stage's own smoothers still decay from the noise, at
        // levels far below anything audible; a replay would be near 0.8.)
        const auto output = runAll (*engine, StereoSignal (3 * latency44k));
        for (std::size_t i = 0; i < output.size(); ++i)
        {
            ASSERT_NEAR (output.left[i], 0.0, 1e-9) << i;
            ASSERT_NEAR (output.right[i], 0.0, 1e-9) << i;
        }

        // The same after the mono path left the other delays unfed.
        runAll (*engine, noise (44100, 0.8, 7));
        MonoChunk mono;
        mono.count = 32;
        for (int i = 0; i < 44100 / 32; ++i)
        {
            mono.fill (0.0);
            engine->processMonoDelay (mono);
        }
        const auto afterMono = runAll (*engine, StereoSignal (3 * latency44k));
        for (std::size_t i = 0; i < afterMono.size(); ++i)
            ASSERT_NEAR (afterMono.left[i], 0.0, 1e-9) << i;
    }
}

TEST (LowEndEngineTest, NewlyActiveLinearPhaseCrossoverIsDesignedAtOnce)
{
    // A side tone far below f0 with mix 100 %. The phase switch alone, without
    // the frequency push that follows it later, must bring the filter in.
    for (const bool fixedLatencyBefore : { false, true })
    {
        SCOPED_TRACE (fixedLatencyBefore ? "from fixed latency" : "from minimum phase");
        EngineSettings settings;
        settings.frequency = 150.0;
        settings.fixedLatency = fixedLatencyBefore;
        auto engine = makeRunning (settings);

        const auto input = midSideSines (44100 + 5 * latency44k, 44100.0, 0.0, 0.0, 0.5, 30.0);
        StereoSignal output (input.size());
        run (*engine, input, output, 0, 44100);
        engine->setLinearPhase (true);
        run (*engine, input, output, 44100, input.size() - 44100);

        // Within a block and a half after the latency the tone is gone
        // (|H|² of the fourth-order curve at f0 / 5: about −56 dB).
        const std::size_t from = 44100 + latency44k + 6615;
        const double amplitude = sideAmplitude (output, from, 4410 * 3, 30.0, 44100.0);
        EXPECT_LT (toDecibels (amplitude / 0.5), -40.0);
    }
}

TEST (LowEndEngineTest, NewlyActiveMinimumPhaseCrossoverIsDesignedAtOnce)
{
    // Designed only in linear phase so far; back in minimum phase the same
    // tone must be removed at once, not passed by a pass-through design.
    EngineSettings settings;
    settings.frequency = 150.0;
    settings.linearPhase = true;
    auto engine = makeRunning (settings);

    const auto input = midSideSines (2 * 44100, 44100.0, 0.0, 0.0, 0.5, 30.0);
    StereoSignal output (input.size());
    run (*engine, input, output, 0, 44100);
    engine->setLinearPhase (false);
    run (*engine, input, output, 44100, 44100);

    const double amplitude = sideAmplitude (output, 44100 + 2940, 4410 * 3, 30.0, 44100.0);
    EXPECT_LT (toDecibels (amplitude / 0.5), -40.0);
}

TEST (LowEndEngineTest, FixedLatencyMinimumPhaseKeepsTheResidualGainDelayFed)
{
    // Linear phase with mix 100 % first, then minimum phase with fixed latency
    // and mix 0 %, then back to linear phase: the residual gain that arrives
    // with the delayed side must be the current one (1), not the old one (0).
    EngineSettings settings;
    settings.linearPhase = true;
    settings.fixedLatency = true;
    settings.frequency = 150.0;
    auto engine = makeRunning (settings);

    const auto input = midSideSines (3 * 44100, 44100.0, 0.0, 0.0, 0.5, 30.0);
    StereoSignal output (input.size());
    run (*engine, input, output, 0, 44100);
    engine->setLinearPhase (false);
    engine->setFilter (150.0, 1.0, 1.0);
    run (*engine, input, output, 44100, 44100);
    engine->setLinearPhase (true);
    run (*engine, input, output, 2 * 44100, 44100);

    // The whole latency after the switch: the side passes (delayed), as before it.
    const double amplitude = sideAmplitude (output, 2 * 44100 + 441, 5880, 30.0, 44100.0);
    EXPECT_NEAR (amplitude / 0.5, 1.0, 0.01);
}

TEST (LowEndEngineTest, FilterCurveFollowsTheSettings)
{
    LowEndEngine engine;
    engine.prepare (48000.0);
    engine.takeFilterCurveChanged();

    engine.setFilter (100.0, 1.0, 0.25);
    EXPECT_TRUE (engine.takeFilterCurveChanged());
    EXPECT_FALSE (engine.takeFilterCurveChanged());
    EXPECT_EQ (engine.getFilterCurveParams(), (FilterCurveParams { 100.0, 4.0, 0.25, 1.0 }));

    engine.setWidthGain (2.0);
    EXPECT_TRUE (engine.takeFilterCurveChanged());
    engine.setLinearPhase (true);
    engine.setFilter (80.0, 0.0, 0.0);
    EXPECT_EQ (engine.getFilterCurveParams(), (FilterCurveParams { 80.0, 0.5, 0.0, 2.0 }));
}

//==============================================================================
TEST (LowEndEngineTest, ProcessingAndParameterChangesNeverAllocate)
{
    LowEndEngine engine;
    EngineSettings settings;
    settings.linearPhase = true;
    settings.dynamic = settings.reflect = settings.even = true;
    prepareFresh (engine, settings);

    const auto input = noise (44100 * 3, 0.5, 8);

    ScopedAllocationCount allocations;
    for (std::size_t pos = 0, chunkIndex = 0; pos + 32 <= input.size(); pos += 32, ++chunkIndex)
    {
        // What the processor's flushes do between chunks, at their worst:
        // a new frequency every chunk (redesigns and fades on both
        // crossovers), mode switches, effect switches, bypass toggles.
        engine.setFilter (40.0 + (double) (chunkIndex % 460), (double) (chunkIndex % 101) / 100.0, 0.001);
        if (chunkIndex % 700 == 0)
        {
            const auto mode = (chunkIndex / 700) % 4;
            engine.setFixedLatency (mode >= 2);
            engine.setLinearPhase (mode % 2 == 0);
        }
        if (chunkIndex % 300 == 0)
            engine.setEffects (chunkIndex % 600 == 0, true, chunkIndex % 900 != 0, true, 0.5);
        if (chunkIndex % 500 == 0)
            engine.setBypass (chunkIndex % 1000 == 0);
        engine.setWidthGain (1.0 + (double) (chunkIndex % 3));

        if (chunkIndex % 2000 == 1999)
        {
            MonoChunk mono;
            mono.count = 32;
            mono.fill (0.25);
            engine.processMonoDelay (mono);
        }

        StereoChunk chunk;
        chunk.count = 32;
        for (unsigned i = 0; i < 32; ++i)
            chunk[i] = { input.left[pos + i], input.right[pos + i] };
        engine.processBlock (chunk, chunkIndex % 5000 > 4900, false);

        engine.getFilterCurveParams();
        engine.getInputCorrelation();
        engine.getOutputCorrelation();
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}
