// The engine's own small parts: the cross-fade ramp, the correlation meter and
// the filter-curve values the editor draws.

#include "dsp/engine/CorrelationMeter.h"
#include "dsp/engine/FilterCurveParams.h"
#include "dsp/engine/Ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

TEST (RampTest, HoldsForStartThenRisesLinearlyAndRests)
{
    Ramp ramp;
    ramp.setOff (false);
    // A total length of 7 with a hold of 3 leaves four counts of rise, with weights 0.25 to 1.
    ramp.setLengths (3, 7);            // counter at the end: resting on
    EXPECT_TRUE (ramp.isRestingOn());

    ramp.setOff (true);
    ramp.moveToEnd();                  // counter 0: resting off
    EXPECT_TRUE (ramp.isRestingOff());

    ramp.setOff (false);
    std::vector<double> weights;
    // The weight is read before each advance, so the first value is counter 0's and the last two
    // show the counter staying at 7.
    for (int i = 0; i < 9; ++i)
    {
        weights.push_back (ramp.getWeight());
        ramp.advance();
    }
    // counter 0 … 3 hold 0, then (counter − 3) / 4, and it stays at the end.
    const std::vector<double> expected { 0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1 };
    EXPECT_EQ (weights, expected);
    EXPECT_TRUE (ramp.isRestingOn());

    ramp.setOff (true);
    for (int i = 0; i < 7; ++i)
        ramp.advance();
    EXPECT_TRUE (ramp.isRestingOff());
    // Once the ramp is off and at 0, a further advance keeps the unsigned counter at 0 instead of
    // wrapping.
    ramp.advance();
    EXPECT_EQ (ramp.getCounter(), 0u);
}

TEST (RampTest, CrossFadeMixesAndKeepsEqualSignalsBitExact)
{
    Ramp ramp;
    ramp.setOff (true);
    ramp.setLengths (0, 4);
    ramp.setOff (false);

    const double dry[6] = { 1, 1, 1, 1, 1, 1 };
    double wet[6] = { 3, 3, 3, 3, 3, 3 };
    // crossFade steps the weight once per sample. With no hold, sample i gets weight i/4, so wet
    // becomes 1 + (i/4)·(3 − 1) until the weight reaches 1 at sample 4.
    ramp.crossFade (dry, wet, 6);
    const double expected[6] = { 1, 1.5, 2, 2.5, 3, 3 };
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ (wet[i], expected[i]) << i;

    // The same value on both sides must come out unchanged during a fade.
    ramp.setOff (true);
    const double same[3] = { 0.1, 1.0 / 3.0, 123456.789 };
    double sameWet[3] = { 0.1, 1.0 / 3.0, 123456.789 };
    // The fade now runs down from its end. The check is exact, so at every weight it passes the
    // mix must return the shared value bit for bit.
    ramp.crossFade (same, sameWet, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (sameWet[i], same[i]);

    double faded[4] = { 8, 8, 8, 8 };
    ramp.setOff (false);
    ramp.moveToEnd();
    ramp.setOff (true);
    ramp.fadeFromSilence (faded, 4);   // counter 4, 3, 2, 1
    // Each sample is scaled by the current weight before the step down: 8·4/4 = 8 first, 8·1/4 = 2
    // last.
    EXPECT_DOUBLE_EQ (faded[0], 8.0);
    EXPECT_DOUBLE_EQ (faded[3], 2.0);
}

TEST (CorrelationMeterTest, ReadsTheCorrelationOfLeftAndRight)
{
    const double rate = 48000.0;
    const double w = 2.0 * std::numbers::pi * 100.0 / rate;

    struct Case
    {
        const char* name;
        double phase;       // right lags left by this
        double rightGain;
        double expected;
    };
    const Case cases[] = {
        { "identical", 0.0, 1.0, 1.0 },
        { "opposite", 0.0, -1.0, -1.0 },
        { "silence", 0.0, 0.0, 0.0 },
        { "pi/3 apart", std::numbers::pi / 3.0, 1.0, 0.5 },
        { "quadrature", std::numbers::pi / 2.0, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        CorrelationMeter meter;
        // A one-second window is 48000 samples, exactly 100 periods of 100 Hz, and two seconds of
        // input fill it completely with whole cycles.
        meter.setWindow (rate);
        EXPECT_EQ (meter.getWindowLength(), 48000u);

        const double leftGain = c.rightGain == 0.0 ? 0.0 : 1.0;
        MonoChunk mid, side;
        mid.count = side.count = 32;
        for (int n = 0; n < 48000 * 2; n += 32)
        {
            for (int i = 0; i < 32; ++i)
            {
                const double left = leftGain * std::sin (w * (n + i));
                const double right = c.rightGain * std::sin (w * (n + i) - c.phase);
                // The meter takes mid and side, with L = mid + side and R = mid − side. For sines
                // φ apart the expected reading is cos φ: π/3 gives 0.5 and π/2 gives 0.
                mid[(size_t) i] = (left + right) * 0.5;
                side[(size_t) i] = (left - right) * 0.5;
            }
            meter.update (mid, side);
        }
        EXPECT_NEAR (meter.getCorrelation(), c.expected, 1e-9) << c.name;
    }
}

TEST (CorrelationMeterTest, EmptyWindowIgnoresUpdatesAndResetClears)
{
    CorrelationMeter meter;
    MonoChunk mid, side;
    mid.count = side.count = 4;
    mid.fill (0.5);
    side.fill (0.0);

    // With no window set, updates are ignored and the reading stays 0.
    meter.update (mid, side);
    EXPECT_EQ (meter.getCorrelation(), 0.0);

    meter.setWindow (2.5);                 // ceil: 3 samples
    EXPECT_EQ (meter.getWindowLength(), 3u);
    // Mid 0.5 with side 0 means L = R = 0.5, which reads as full correlation.
    meter.update (mid, side);
    EXPECT_NEAR (meter.getCorrelation(), 1.0, 1e-12);

    // reset clears the reading but keeps the window length.
    meter.reset();
    EXPECT_EQ (meter.getWindowLength(), 3u);
    EXPECT_EQ (meter.getCorrelation(), 0.0);
}

TEST (FilterCurveParamsTest, TravelsAsFourDoublesInOrder)
{
    const FilterCurveParams params { 120.0, 2.25, 0.01, 1.5 };
    const juce::var packed = params.toVar();

    ASSERT_TRUE (packed.isArray());
    ASSERT_EQ (packed.size(), 4);
    EXPECT_EQ ((double) packed[0], 120.0);
    EXPECT_EQ ((double) packed[1], 2.25);
    EXPECT_EQ ((double) packed[2], 0.01);
    EXPECT_EQ ((double) packed[3], 1.5);

    FilterCurveParams unpacked;
    unpacked.fromVar (packed);
    EXPECT_EQ (unpacked, params);

    // Missing elements read as 0; something that is not an array changes nothing.
    juce::Array<juce::var> shortArray { juce::var (80.0), juce::var (1.0) };
    // Two elements fill the first two fields, and the missing ones become 0.
    unpacked.fromVar (juce::var (shortArray));
    EXPECT_EQ (unpacked, (FilterCurveParams { 80.0, 1.0, 0.0, 0.0 }));
    unpacked.fromVar (juce::var ("not an array"));
    unpacked.fromVar (juce::var());
    // Neither a string nor a void var is applied, so the previous values stay.
    EXPECT_EQ (unpacked, (FilterCurveParams { 80.0, 1.0, 0.0, 0.0 }));
}

TEST (FilterCurveParamsTest, GainFollowsTheCurveFormula)
{
    // (sqrt(a / (a + 1)) · (1 − g) + g) · k, a = (f / f0)^(2n)
    const FilterCurveParams params { 100.0, 4.0, 0.25, 2.0 };
    // The fields are f0 100, n 4, g 0.25 and k 2. At f = f0, a = 1 and the curve part is √0.5; at
    // 50 Hz, a = 0.5⁸ = 1/256, so a/(a+1) = 1/257.
    EXPECT_NEAR (params.getGain (100.0), (std::sqrt (0.5) * 0.75 + 0.25) * 2.0, 1e-12);
    EXPECT_NEAR (params.getGain (50.0), (std::sqrt (1.0 / 257.0) * 0.75 + 0.25) * 2.0, 1e-12);
    // At 0 Hz a = 0, so only g·k = 0.5 is left; far above f0 the curve part tends to 1, giving k =
    // 2.
    EXPECT_NEAR (params.getGain (0.0), 0.5, 1e-12);
    EXPECT_NEAR (params.getGain (1e6), 2.0, 1e-9);

    // Before any design the frequency is 0: finite, the full side.
    const FilterCurveParams undesigned { 0.0, 0.0, 0.0, 1.0 };
    EXPECT_TRUE (std::isfinite (undesigned.getGain (100.0)));
}
