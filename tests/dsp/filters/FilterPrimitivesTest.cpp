/*
 * Checks the filter building blocks against scipy coefficients, closed-form values and hand-traced
 * samples. Frequencies are normalised to the sampling rate, so 0.5 is half the rate. Each test
 * builds a primitive directly, drives it with impulses, steps, ramps or short patterns, and
 * compares coefficients, output samples or frequency responses. The covered behaviours include
 * biquad and analog-section designs at and above half the rate, cascades, the delay line, sliding
 * sums, chunk arithmetic, level constants and the one-pole filter. Tests share no state, and the
 * two helpers only read their arguments.
 */
#include <gtest/gtest.h>

#include "dsp/filters/AnalogSection.h"
#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/DelayLine.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/analyser/LevelConstants.h"
#include "dsp/filters/SlidingPairWindow.h"
#include "dsp/filters/SlidingWindow.h"
#include "dsp/filters/StereoBiquadSection.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
    // For |h| = 1/√2 this gives about −3.0103 dB, the half-power value the tests look for; a zero
    // magnitude gives minus infinity.
    double magnitudeDb (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }

    // Runs a section on an impulse and then on silence; the largest magnitude
    // of the last samples shows whether anything rings or grows.
    double lateMagnitude (BiquadSection section, double initialMemory)
    {
        // Opposite signs in y1 and y2 give history that a pole on or near the unit circle would
        // keep alive; the section is taken by value, so the caller's copy keeps its memories.
        section.y1 = initialMemory;
        section.y2 = -initialMemory;
        double largest = 0.0;
        for (int i = 0; i < 4000; ++i)
        {
            const double y = section.process (i == 0 ? 1.0 : 0.0);
            // Only samples 3000 to 3999 count, long after a stable design has decayed, so a
            // non-zero result means ringing or growth.
            if (i >= 3000)
                largest = std::max (largest, std::abs (y));
        }
        return largest;
    }
} // namespace

TEST (FilterDesigns, LowPassMatchesButterworthAndSettlesAtOne)
{
    // scipy.signal.butter(2, 0.5): b = [0.29289322, 0.58578644, 0.29289322], a = [1, 0, 0.17157288]
    // (this file's references: tools/reference/filter_primitives.py)
    const auto lp = designLowPass (0.25, 1.0 / std::sqrt (2.0));
    // ν = 0.25 of the rate is scipy's 0.5, since scipy normalises to half the rate; Q = 1/√2 gives
    // the Butterworth shape.
    EXPECT_NEAR (lp.b0, 0.29289322, 1e-8);
    EXPECT_NEAR (lp.b1, 0.58578644, 1e-8);
    EXPECT_NEAR (lp.b2, 0.29289322, 1e-8);
    // cos(2π·0.25) is not exactly 0 in doubles, hence a tolerance rather than equality.
    EXPECT_NEAR (lp.a1, 0.0, 1e-12);
    EXPECT_NEAR (lp.a2, -0.17157288, 1e-8); // stored with the sign with which it is added

    // Working on a copy starts the step from rest; the output settles on the DC gain (0.2929 +
    // 0.5858 + 0.2929) / (1 + 0.1716) = 1.
    auto section = lp;
    double y = 0.0;
    for (int i = 0; i < 200; ++i)
        y = section.process (1.0);
    EXPECT_NEAR (y, 1.0, 1e-12);
}

TEST (FilterDesigns, AtOrAboveHalfTheRateHighPassIsSilentAndOthersPassThrough)
{
    for (double nu : { 0.5, 0.6 })
    {
        SCOPED_TRACE (nu);
        // At or above half the rate the high-pass is expected to collapse to all zeros, and
        // low-pass and all-pass to the identity b0 = 1.
        const auto hp = designHighPass (nu, 0.5);
        EXPECT_EQ (hp.b0, 0.0);
        EXPECT_EQ (hp.b1, 0.0);
        EXPECT_EQ (hp.b2, 0.0);
        // No pole left on the unit circle: even a section with history dies out.
        EXPECT_EQ (hp.a1, 0.0);
        EXPECT_EQ (hp.a2, 0.0);
        // With zero feedback the seeded history never reaches the output, so the tail is exactly
        // 0, not merely small.
        EXPECT_EQ (lateMagnitude (hp, 1.0), 0.0);

        for (const auto& pass : { designLowPass (nu, 0.7), designAllPass (nu, 0.7) })
        {
            EXPECT_EQ (pass.b0, 1.0);
            EXPECT_EQ (pass.b1, 0.0);
            EXPECT_EQ (pass.b2, 0.0);
            EXPECT_EQ (pass.a1, 0.0);
            EXPECT_EQ (pass.a2, 0.0);
        }
    }

    // Just below half the rate the high-pass is an ordinary stable design.
    const auto hp = designHighPass (0.499, 0.5);
    // Started from rest, the 0.499 design must have decayed below 1e-9 by sample 3000.
    EXPECT_LT (lateMagnitude (hp, 0.0), 1e-9);
}

TEST (FilterDesigns, AllPassHasUnitMagnitudeAndHighPassMatchesItsCutOff)
{
    const auto ap = designAllPass (0.01, 0.7071);
    const auto hp = designHighPass (0.01, 1.0 / std::sqrt (2.0));
    for (double f : { 0.001, 0.01, 0.1, 0.4 })
        EXPECT_NEAR (std::abs (ap.response (f)), 1.0, 1e-12);
    EXPECT_NEAR (magnitudeDb (hp.response (0.01)), -3.0103, 1e-3);
    // A high-pass has zero gain at DC.
    EXPECT_NEAR (std::abs (hp.response (0.0)), 0.0, 1e-12);
}

TEST (AnalogSection, BilinearTransformPutsUnitFrequencyOnTheDesignFrequency)
{
    // Butterworth high-pass s² / (s² + √2 s + 1): −3.0103 dB at ω = 1, so at ν digitally.
    const AnalogSection section (1.0, 0.0, 0.0, 1.0, std::sqrt (2.0), 1.0);
    // At s = i the numerator is −1 and the denominator √2·i, so |H| = 1/√2.
    EXPECT_NEAR (magnitudeDb (section.response (1.0)), -3.0103, 1e-4);

    for (double nu : { 100.0 / 48000.0, 0.1, 0.3 })
    {
        // The bilinear mapping is pre-warped so that analog ω = 1 lands exactly on ν.
        const auto biquad = section.toBiquad (nu);
        EXPECT_NEAR (magnitudeDb (biquad.response (nu)), -3.0103, 1e-4);
        // Warping: the digital frequency f matches the analog ω = tan(π f) / tan(π ν).
        const double f = nu / 2.0;
        // For ν = 0.1, f = 0.05 and ω = tan(0.05π) / tan(0.1π) ≈ 0.487.
        const double omega = std::tan (std::numbers::pi * f) / std::tan (std::numbers::pi * nu);
        EXPECT_NEAR (std::abs (biquad.response (f) - section.response (omega)), 0.0, 1e-12);
    }
}

TEST (AnalogSection, AtHalfTheRateBecomesTheDcGainInsteadOfADoublePole)
{
    // At ν ≥ 0.5 each section is expected to become its DC gain: N0 / D0 is 0 for this high-pass,
    // 1 for the low-pass, all-pass and default section.
    const AnalogSection highPass (1.0, 0.0, 0.0, 1.0, 0.765367, 1.0);
    const AnalogSection lowPass (0.0, 0.0, 1.0, 1.0, 1.4142, 1.0);
    const AnalogSection allPass (1.0, -0.5, 1.0, 1.0, 0.5, 1.0);

    for (double nu : { 0.5, 0.75 })
    {
        auto hp = highPass.toBiquad (nu);
        EXPECT_EQ (hp.a1, 0.0);
        EXPECT_EQ (hp.a2, 0.0);
        EXPECT_EQ (lateMagnitude (hp, 1.0), 0.0);
        // With b0 = 0 even the first sample of a step comes out 0.
        EXPECT_EQ (hp.process (1.0), 0.0);

        for (const auto& other : { lowPass.toBiquad (nu), allPass.toBiquad (nu), AnalogSection().toBiquad (nu) })
        {
            EXPECT_EQ (other.b0, 1.0);
            EXPECT_EQ (other.b1, 0.0);
            EXPECT_EQ (other.a1, 0.0);
            EXPECT_EQ (other.a2, 0.0);
        }
    }
}

TEST (AnalogSection, ResponsesOfSectionsMultiply)
{
    // An empty list multiplies nothing, so the response is 1.
    EXPECT_EQ (responseOfSections ({}, 2.0), std::complex<double> (1.0, 0.0));

    const FirstOrderAnalogSection p { 1.0, 0.0, 1.0, 0.5 };  // s / (s + 0.5)
    const FirstOrderAnalogSection q { 0.0, 2.0, 3.0, 1.0 };  // 2 / (3 s + 1)
    // The product is the second-order section s·2 / ((s + 0.5)(3s + 1)); two copies must respond
    // as its square.
    const auto product = multiplyFirstOrder (p, q);
    const std::vector<AnalogSection> sections { product, product };

    for (double w : { 0.1, 1.0, 7.0 })
    {
        EXPECT_NEAR (std::abs (product.response (w) - p.response (w) * q.response (w)), 0.0, 1e-14);
        EXPECT_NEAR (std::abs (responseOfSections (sections, w) - std::pow (product.response (w), 2)), 0.0, 1e-14);
    }
}

TEST (FilterDesigns, FirstOrderToOnePoleGuardsTheDenominatorItDividesBy)
{
    // (s + 1) / (s + 1) at ν = 0.25 (K = 1): an ordinary design.
    const auto plain = firstOrderToOnePole ({ 1.0, 1.0, 1.0, 1.0 }, 0.25);
    EXPECT_NEAR (plain.b0, 1.0, 1e-12);

    // D0 + K·D1 = 0 while D0 − K·D1 = −2K: must not divide by zero.
    const double K = 1.0 / std::tan (2.0 * std::numbers::pi * 0.1 / 2.0);
    // With D1 = 1 and D0 = −K the denominator D0 + K·D1 is 0; the expected fallback is the
    // identity.
    const auto guarded = firstOrderToOnePole ({ 1.0, 0.0, 1.0, -K }, 0.1);
    EXPECT_TRUE (std::isfinite (guarded.b0) && std::isfinite (guarded.b1) && std::isfinite (guarded.a1));
    EXPECT_EQ (guarded.b0, 1.0);
    EXPECT_EQ (guarded.b1, 0.0);
    EXPECT_EQ (guarded.a1, 0.0);

    // D0 − K·D1 = 0 is a legal design (a pole at z = 0) and is kept.
    const auto zeroPole = firstOrderToOnePole ({ 0.0, 1.0, 1.0, 1.0 }, 0.25);
    EXPECT_NEAR (zeroPole.a1, 0.0, 1e-15);
    EXPECT_NEAR (zeroPole.b0, 0.5, 1e-12);

    // A first-order low-pass 1 / (s + 1) at ν: −3.0103 dB at ν; at half the rate the DC gain.
    auto lp = firstOrderToOnePole ({ 0.0, 1.0, 1.0, 1.0 }, 0.05);
    const auto onePole = designOnePoleLowPass (0.05);
    EXPECT_NEAR (lp.b0, onePole.b0, 1e-12);
    EXPECT_NEAR (lp.a1, onePole.a1, 1e-12);
    // At half the rate the first-order mapping also collapses to the DC gain, 0 for s / (s + 1).
    const auto atHalf = firstOrderToOnePole ({ 1.0, 0.0, 1.0, 1.0 }, 0.5); // high-pass s / (s + 1)
    EXPECT_EQ (atHalf.b0, 0.0);
    EXPECT_EQ (atHalf.a1, 0.0);
}

TEST (FilterDesigns, MovingAverageLowPassHasTheMovingAveragesCutOff)
{
    // 0.442947 / sqrt(441² − 1) × 44100 = 44.2948 Hz; scipy.signal.butter(1, 2ν) gives −3.0103 dB there.
    auto filter = designMovingAverageLowPass (441.0);
    const double cutOff = 44.2948 / 44100.0;
    const double w = 2.0 * std::numbers::pi * cutOff;
    const auto z1 = std::polar (1.0, -w);
    // a1 is stored with the sign it is added with, so the denominator is 1 − a1·z⁻¹.
    const auto h = (filter.b0 + filter.b1 * z1) / (1.0 - filter.a1 * z1);
    EXPECT_NEAR (magnitudeDb (h), -3.0103, 1e-3);

    double y = 0.0;
    // A pole this close to 1 needs many samples; after 20000 the step settles on DC gain 1.
    for (int i = 0; i < 20000; ++i)
        y = filter.process (1.0);
    EXPECT_NEAR (y, 1.0, 1e-9);

    // ν = 0.5 gives a one-pole pass-through.
    const auto passThrough = designOnePoleLowPass (0.5);
    EXPECT_EQ (passThrough.b0, 1.0);
    EXPECT_EQ (passThrough.b1, 0.0);
    EXPECT_EQ (passThrough.a1, 0.0);
}

TEST (BiquadCascade, FourthOrderButterworthMatchesScipyImpulseResponse)
{
    // scipy.signal.sosfilt(scipy.signal.butter(4, 100, 'highpass', fs=48000, output='sos'), impulse)
    const double expected[] = { 0.983042413984, -0.0336255751878, -0.0330492901352, -0.0324788076715,
                                -0.0319140984351, -0.0313551330643, -0.0308018821976, -0.0302543164735 };
    // The two second-order high-pass factors of a fourth-order Butterworth, each written as s² /
    // (s² + d·s + 1).
    const std::vector<AnalogSection> butterworth { { 1, 0, 0, 1, 0.7653668647301795, 1 },
                                                   { 1, 0, 0, 1, 1.8477590650225735, 1 } };
    auto cascade = BiquadCascade::fromAnalog (butterworth, 100.0 / 48000.0);
    ASSERT_EQ (cascade.getNumSections(), 2u);

    // Only x[0] is 1 and the rest are 0, so the in-place block yields the impulse response.
    double x[8] = { 1.0 };
    cascade.processBlock (x, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (x[i], expected[i], 1e-11) << i;
}

TEST (BiquadCascade, SetToRestAndCopyCoefficients)
{
    BiquadCascade fresh;
    // A default cascade holds one pass-through section, so 0.5 comes out unchanged.
    EXPECT_EQ (fresh.getNumSections(), 1u);
    double one = 0.5;
    fresh.processBlock (&one, 1);
    EXPECT_EQ (one, 0.5);

    const std::vector<AnalogSection> lowPasses { { 0, 0, 1, 1, 1.4, 1 }, { 0, 0, 2, 1, 0.7, 1 }, { 0, 0, 1, 1, 1.0, 1 } };
    auto cascade = BiquadCascade::fromAnalog (lowPasses, 0.01);
    ASSERT_EQ (cascade.getNumSections(), 3u);

    // After running, setToRest starts from a cleared first section, so every
    // following section is put at rest on 0.
    std::vector<double> ramp (500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (double) i;
    cascade.processBlock (ramp.data(), (unsigned) ramp.size());
    // Checking the last section shows that the ramp reached every memory.
    ASSERT_NE (cascade.getSection (2).y1, 0.0);
    // The first section's memories are 0, so its output is 0 and each later section rests on 0
    // times its DC gain.
    cascade.setToRest();
    for (unsigned i = 0; i < 3; ++i)
    {
        const auto& s = cascade.getSection (i);
        EXPECT_EQ (s.x1, 0.0);
        EXPECT_EQ (s.x2, 0.0);
        EXPECT_EQ (s.y1, 0.0);
        EXPECT_EQ (s.y2, 0.0);
    }

    // copyCoefficients: count and coefficients follow the source, memories of
    // existing sections stay, added sections start cleared.
    auto target = BiquadCascade::fromAnalog (std::vector<AnalogSection> { { 0, 0, 1, 1, 1.4, 1 } }, 0.2);
    // 0.25 marks section 0's memory so the copy can be seen to keep it.
    target.getSection (0).x1 = 0.25;
    target.copyCoefficients (cascade);
    EXPECT_EQ (target.getNumSections(), 3u);
    EXPECT_EQ (target.getSection (0).x1, 0.25);
    EXPECT_EQ (target.getSection (0).b0, cascade.getSection (0).b0);
    EXPECT_EQ (target.getSection (2).a2, cascade.getSection (2).a2);
    EXPECT_EQ (target.getSection (2).x1, 0.0);
    // Equal coefficients give identical responses, compared bit for bit.
    EXPECT_EQ (target.response (0.01), cascade.response (0.01));
}

TEST (StereoBiquadSection, ProcessesBothChannelsLikeTwoMonoSections)
{
    const auto design = designLowPass (0.05, 0.7);
    StereoBiquadSection stereo;
    stereo.setCoefficients (design);
    BiquadSection left = design, right = design;

    StereoChunk chunk;
    chunk.count = 32;
    for (unsigned i = 0; i < 32; ++i)
        chunk[i] = { std::sin (0.3 * i), (i % 5) - 2.0 };

    // Three passes over fresh copies of the same input check that the stereo memories carry across
    // blocks as two mono sections would.
    for (int pass = 0; pass < 3; ++pass)
    {
        StereoChunk work = chunk;
        stereo.processBlock (work);
        for (unsigned i = 0; i < 32; ++i)
        {
            EXPECT_DOUBLE_EQ (work[i].left, left.process (chunk[i].left));
            EXPECT_DOUBLE_EQ (work[i].right, right.process (chunk[i].right));
        }
    }
}

TEST (DelayLine, DelaysAndKeepsNewestHistoryWhenLengthened)
{
    DelayLine delay;
    // Length 3 with fill 0: each output is the input from three samples earlier.
    delay.setLengthInSamples (3, 0.0);
    double x[] = { 1, 2, 3, 4, 5 };
    delay.process (x, x, 5);
    EXPECT_EQ (std::vector<double> (x, x + 5), (std::vector<double> { 0, 0, 0, 1, 2 }));

    // History 3, 4, 5 is kept as the newest; the new places take the fill.
    delay.setLengthInSamples (5, -1.0);
    // After lengthening, the history is −1, −1, 3, 4, 5; the sixth output is y[0], which is 0.
    double y[6] = {};
    delay.process (y, y, 6);
    EXPECT_EQ (std::vector<double> (y, y + 6), (std::vector<double> { -1, -1, 3, 4, 5, 0 }));

    // Shortening keeps the newest two of the history.
    double z[] = { 7, 8, 9 };
    delay.process (z, z, 3);
    // The history before shortening is 0, 0, 7, 8, 9, so 8 and 9 remain.
    delay.setLengthInSamples (2, 0.0);
    double w[3] = {};
    delay.process (w, w, 3);
    EXPECT_EQ (std::vector<double> (w, w + 3), (std::vector<double> { 8, 9, 0 }));
}

TEST (DelayLine, LengthFromTimeIsExactForWholeSampleCounts)
{
    struct Case { double seconds, rate; unsigned extra, expected; };
    // The length is seconds × rate rounded up, with rounding noise just above a whole count
    // ignored, plus the extra samples.
    const Case cases[] = {
        { 0.015, 44100.0, 0, 662 },                // 661.5 rounds up
        { 0.03, 48000.0, 0, 1440 },                // 1440.0000000000002 is 1440, not 1441
        { 6615.0 / 44100.0, 44100.0, 0, 6615 },    // a latency passed as samples / rate
        { 14400.0 / 96000.0, 96000.0, 2, 14402 },
        { 0.0, 44100.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        DelayLine delay;
        delay.setLength (c.seconds, c.rate, c.extra, 0.0);
        EXPECT_EQ (delay.getLength(), c.expected) << c.seconds << " s at " << c.rate;
    }

    // Length 0 passes through; push writes without reading; clear zeroes.
    DelayLine none;
    MonoChunk chunk;
    chunk.count = 3;
    chunk[0] = 1; chunk[1] = 2; chunk[2] = 3;
    none.process (chunk);
    EXPECT_EQ (chunk[2], 3.0);

    DelayLine delay;
    delay.setLengthInSamples (2, 0.0);
    // push stores 1, 2, 3 without output; the length-2 history keeps 2, 3, which process returns
    // before the first new input, 1.
    delay.push (chunk);
    delay.process (chunk);
    EXPECT_EQ (chunk[0], 2.0);
    EXPECT_EQ (chunk[1], 3.0);
    EXPECT_EQ (chunk[2], 1.0);

    // Copies are independent of the original, whether or not the sizes match.
    DelayLine copy;
    // Both copies must replay the history 2, 3: one from an empty line, one overwriting a line of
    // the same length filled with 9.
    copy = delay;
    DelayLine sameSize;
    sameSize.setLengthInSamples (2, 9.0);
    sameSize = delay;
    MonoChunk probe;
    probe.count = 2;
    copy.process (probe);
    EXPECT_EQ (probe[0], 2.0);
    EXPECT_EQ (probe[1], 3.0);
    probe[0] = probe[1] = 0.0;
    sameSize.process (probe);
    EXPECT_EQ (probe[0], 2.0);
    EXPECT_EQ (probe[1], 3.0);

    // Clearing zeroes the history, so the first two outputs are 0.
    delay.clear();
    delay.process (chunk);
    EXPECT_EQ (chunk[0], 0.0);
    EXPECT_EQ (chunk[1], 0.0);
}

TEST (SlidingWindow, SumsTheLastValuesAndRecountsExactly)
{
    SlidingWindow window;
    // Before resize the window has no places, so the push is dropped and the total stays 0 with
    // scale 1.
    window.push (3.0); // no values yet: ignored
    EXPECT_EQ (window.getTotal(), 0.0);
    EXPECT_EQ (window.scale, 1.0);

    window.resize (4, 0.0);
    for (double x : { 1.0, 2.0, 3.0, 4.0, 5.0 })
        window.push (x);
    // The last four values are 2 + 3 + 4 + 5 = 14; the mean uses scale 1/4, giving 3.5.
    EXPECT_DOUBLE_EQ (window.getTotal(), 14.0);
    EXPECT_DOUBLE_EQ (window.getMean(), 3.5);

    // A large value passing through leaves no rounding residue after a recount.
    SlidingWindow exact;
    exact.resize (8, 0.0);
    exact.push (1e17);
    // Adding 1 to 1e17 loses the 1, so the total stays wrong until a recount after 1e17 has left
    // the window; only then can it be exactly 8.
    for (int i = 0; i < 15; ++i)
        exact.push (1.0);
    EXPECT_EQ (exact.getTotal(), 8.0);

    // Resizing to 3 with fill 2 gives 3 × 2 = 6; reset zeroes the sums but keeps the size.
    exact.resize (3, 2.0);
    EXPECT_EQ (exact.getTotal(), 6.0);
    exact.reset();
    EXPECT_EQ (exact.getTotal(), 0.0);
    EXPECT_EQ (exact.size(), 3u);

    // Shrinking below the push count keeps the sums for now, but the window
    // still recounts: N pushes after the next recount the total is exact again.
    SlidingWindow shrink;
    shrink.resize (10, 0.0);
    for (int i = 0; i < 7; ++i)
        shrink.push (1.0);
    shrink.resize (4, 0.0);
    // The scale follows the new size 4 at once.
    EXPECT_EQ (shrink.scale, 0.25);
    for (int i = 0; i < 5; ++i)
        shrink.push (0.5);
    // Four places of 0.5 give exactly 2 once the earlier ones have been recounted away.
    EXPECT_EQ (shrink.getTotal(), 2.0);
}

TEST (SlidingPairWindow, AppliesEveryRuleToBothMembers)
{
    SlidingPairWindow window;
    window.resize (4, {});
    for (double x : { 1.0, 2.0, 3.0, 4.0, 5.0 })
        window.push ({ x, -2.0 * x });
    EXPECT_DOUBLE_EQ (window.getTotal().first, 14.0);
    // Second members are −2x, so their total is −28.
    EXPECT_DOUBLE_EQ (window.getTotal().second, -28.0);

    // Filled with (0, 1) over two places, the totals are (0, 2) and the second mean is 1.
    window.resize (2, { 0.0, 1.0 }); // one member non-zero: fills
    EXPECT_DOUBLE_EQ (window.getTotal().first, 0.0);
    EXPECT_DOUBLE_EQ (window.getTotal().second, 2.0);
    EXPECT_DOUBLE_EQ (window.getMean().second, 1.0);
}

TEST (AudioChunks, ArithmeticCoversTheCountOnly)
{
    MonoChunk a, b;
    a.count = b.count = 3;
    for (unsigned i = 0; i < chunkCapacity; ++i)
    {
        a[i] = i + 1.0;
        b[i] = 10.0;
    }
    // Only indices below count change: a[2] = 3 + 10 = 13, while a[3] keeps its 4.
    a += b;
    EXPECT_EQ (a[2], 13.0);
    EXPECT_EQ (a[3], 4.0);
    a -= b;
    // After −= b and ×2 the values are 2, 4, 6, and a[3] is still 4.
    a *= 2.0;
    EXPECT_EQ (a[0], 2.0);
    EXPECT_EQ (a[3], 4.0);

    MonoChunk c;
    // copyScaled takes a's count, 3, and c[1] = 4 × 0.5 = 2.
    c.copyScaled (a, 0.5);
    EXPECT_EQ (c.count, 3u);
    EXPECT_EQ (c[1], 2.0);
    // copyDifference gives its first argument minus its second: 10 − 6 = 4.
    c.copyDifference (b, a);
    EXPECT_EQ (c[2], 4.0);

    StereoChunk s;
    s.count = 2;
    s[0] = { 1.0, -1.0 };
    s[2] = { 5.0, 5.0 };
    // Scaling covers the two counted frames only, so s[2] keeps 5.
    s *= 3.0;
    EXPECT_EQ (s[0].left, 3.0);
    EXPECT_EQ (s[0].right, -3.0);
    EXPECT_EQ (s[2].left, 5.0);
}

TEST (LevelConstants, FloorAndBandwidths)
{
    EXPECT_EQ (LevelConstants::floorDecibels, -210.0);
    EXPECT_EQ (LevelConstants::doubleFloorDecibels, -420.0);
    // −210 dB is a gain of 10^(−210/20) = 10^−10.5; the doubled floor, −420 dB, is 10^−21.
    EXPECT_NEAR (LevelConstants::floorGain / std::pow (10.0, -10.5), 1.0, 1e-12);
    EXPECT_NEAR (std::log10 (LevelConstants::doubleFloorGain), -21.0, 1e-12);
    EXPECT_NEAR (LevelConstants::logBandwidthThirdOctave, std::log (std::pow (2.0, 1.0 / 3.0)), 1e-15);
    // Log bandwidths add, so twelve twelfth-octaves make one octave.
    EXPECT_NEAR (LevelConstants::logBandwidthTwelfthOctave * 12.0, LevelConstants::logBandwidthOctave, 1e-15);
}

TEST (OnePoleFilter, BlockAndExternalCoefficientsShareTheFiltersMemories)
{
    auto filter = designOnePoleLowPass (0.01);
    auto reference = filter;

    MonoChunk chunk;
    chunk.count = 32;
    for (unsigned i = 0; i < 32; ++i)
        chunk[i] = (i % 3) - 1.0;
    const auto input = chunk;
    // The block path must match process() sample by sample, starting from the same memories.
    filter.processBlock (chunk);
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_DOUBLE_EQ (chunk[i], reference.process (input[i]));

    // Another filter's coefficients on this filter's memories.
    const auto other = designOnePoleLowPass (0.2);
    const double x1 = filter.x1, y1 = filter.y1;
    // processWith uses the other design's coefficients with this filter's memories, updates those
    // memories and leaves its own coefficients alone.
    const double y = filter.processWith (0.5, other.b0, other.b1, other.a1);
    EXPECT_DOUBLE_EQ (y, other.b0 * 0.5 + other.b1 * x1 + other.a1 * y1);
    EXPECT_EQ (filter.x1, 0.5);
    EXPECT_EQ (filter.y1, y);
    EXPECT_EQ (filter.b0, reference.b0); // own coefficients untouched
}
