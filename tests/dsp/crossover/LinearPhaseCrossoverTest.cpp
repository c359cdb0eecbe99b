/*
 * Tests for the linear-phase crossover and its stage. They check latency and delay lengths per
 * sample rate, that the side's response is symmetric and matches the autocorrelation of the
 * forward impulse response, and the slope targets. They also check that mid, dry side and gain are
 * delayed together, that redesigns wait for a block boundary and then fade, that queued designs
 * are merged, how the tail is cut or windowed, how feeding primes a stage, and that nothing
 * allocates after preparation. The helpers give a crossover with its design already installed,
 * compare cascades bit for bit, and compute forward impulse responses as references.
 */
#include <gtest/gtest.h>

#include "dsp/crossover/LinearPhaseCrossover.h"
#include "dsp/crossover/LinearPhaseStage.h"
#include "dsp/crossover/MinimumPhaseCrossover.h"
#include "dsp/crossover/SlopeTables.h"
#include "tests/common/AllocationCounter.h"
#include "tests/dsp/crossover/CrossoverTestSupport.h"

#include <cmath>

namespace
{
    // Calls prepare before setFilter so the block and delay lengths exist before a design is
    // requested. The result is returned by value, so each test gets its own independent crossover.
    LinearPhaseCrossover settledCrossover (int index, double nu, double sampleRate)
    {
        LinearPhaseCrossover crossover;
        crossover.prepare (sampleRate);
        crossover.setFilter (index, nu);
        crossover.reset(); // installs the design at once
        return crossover;
    }

    // Exact equality: an installed cascade must be bit-identical to a fresh design built from the
    // same index and nu. Only b0, b2, a1 and a2 are compared.
    void expectSameCoefficients (const BiquadCascade& a, const BiquadCascade& b)
    {
        // ASSERT_EQ leaves the helper before the loop, so sections are never indexed past the
        // shorter cascade.
        ASSERT_EQ (a.getNumSections(), b.getNumSections());
        for (unsigned i = 0; i < a.getNumSections(); ++i)
        {
            EXPECT_EQ (a.getSection (i).b0, b.getSection (i).b0);
            EXPECT_EQ (a.getSection (i).b2, b.getSection (i).b2);
            EXPECT_EQ (a.getSection (i).a1, b.getSection (i).a1);
            EXPECT_EQ (a.getSection (i).a2, b.getSection (i).a2);
        }
    }

    // Builds the design a crossover is expected to install for an index and nu, for use with
    // expectSameCoefficients.
    BiquadCascade designOf (int index, double nu)
    {
        return BiquadCascade::fromAnalog (SlopeTables::linearPhaseFilter (index), nu);
    }

    // Forward impulse response of a cascade.
    std::vector<double> impulseResponse (BiquadCascade cascade, size_t length)
    {
        // The cascade is taken by value, so clearing memories only touches this copy. Starting
        // from zero state makes the output the pure response to a unit impulse.
        cascade.clearMemories();
        std::vector<double> h (length, 0.0);
        h[0] = 1.0;
        cascade.processBlock (h.data(), (unsigned) length);
        return h;
    }
} // namespace

// The block is 0.1 s rounded to the nearest sample, and the latency is one and a half blocks. At
// 44100 Hz the block is 4410 and the latency 4410 + 2205 = 6615; at 48000 Hz it is 4800 + 2400 =
// 7200.
TEST (LinearPhaseCrossover, LatencyIsBlockPlusHalfBlock)
{
    struct Case { double rate; unsigned latency; };
    for (const auto& c : { Case { 44100.0, 6615 }, Case { 48000.0, 7200 }, Case { 96000.0, 14400 }, Case { 192000.0, 28800 } })
    {
        LinearPhaseCrossover crossover;
        crossover.prepare (c.rate);
        EXPECT_EQ (crossover.getLatency(), c.latency);
        EXPECT_EQ (LinearPhaseCrossover::latencyForSampleRate (c.rate), c.latency);
        // All three delay lines have the latency's length, so mid, dry side and gain stay aligned
        // with the filtered side.
        EXPECT_EQ (crossover.midDelay.getLength(), c.latency);
        EXPECT_EQ (crossover.unfilteredSideDelay.getLength(), c.latency);
        EXPECT_EQ (crossover.gainDelay.getLength(), c.latency);
        EXPECT_EQ (crossover.fadeLength, (int) std::floor (0.1 * c.rate + 0.5));
    }
}

TEST (LinearPhaseCrossover, SideImpulseGivesAResponseSymmetricAboutTheLatency)
{
    const double fs = 48000.0;
    const unsigned latency = 7200;

    struct Case { int index; double hz; size_t impulseAt; };
    // Impulses early in a block, in its middle and just before its end.
    const Case cases[] = { { 100, 1000.0, 4810 }, { 100, 1000.0, 9595 }, { 60, 2000.0, 7000 }, { 43, 3000.0, 5000 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " at " << c.hz << " Hz, impulse at " << c.impulseAt);
        auto crossover = settledCrossover (c.index, c.hz / fs, fs);

        CrossoverSignals in;
        // The extra 6000 samples after the centre leave room for lags up to 3000 on either side
        // and for the 6001-sample window measured below.
        in.side.assign (c.impulseAt + latency + 6000, 0.0);
        in.side[c.impulseAt] = 1.0;
        const auto out = runCrossover (crossover, in);

        const size_t centre = c.impulseAt + latency;
        const auto peak = std::max_element (out.side.begin(), out.side.end(),
                                            [] (double a, double b) { return std::abs (a) < std::abs (b); });
        // A response symmetric about impulseAt + latency has its largest magnitude there, e.g.
        // 4810 + 7200 = 12010 for the first case.
        EXPECT_EQ ((size_t) (peak - out.side.begin()), centre);

        // Forward-backward filtering gives the autocorrelation of the impulse
        // response: symmetric, and its spectrum is |H|² (no phase).
        const auto h = impulseResponse (crossover.stageA().cascade, 20000);
        std::vector<double> window;
        double worstAsymmetry = 0.0, worstReference = 0.0;
        // For each lag k from 0 to 3000, the output at centre ± k is compared with itself and with
        // the autocorrelation at lag k of the 20000-sample forward impulse response.
        for (size_t k = 0; k <= 3000; ++k)
        {
            double autocorrelation = 0.0;
            // The j + k < h.size() bound keeps h[j + k] inside the response, so higher lags sum
            // fewer products.
            for (size_t j = 0; j + k < h.size(); ++j)
                autocorrelation += h[j] * h[j + k];
            worstAsymmetry = std::max (worstAsymmetry, std::abs (out.side[centre + k] - out.side[centre - k]));
            worstReference = std::max (worstReference, std::abs (out.side[centre + k] - autocorrelation));
        }
        // Both tolerances scale with the peak's magnitude, so they stay relative whatever gain the
        // design has at its centre.
        EXPECT_LT (worstAsymmetry, 1e-6 * std::abs (*peak));
        EXPECT_LT (worstReference, 1e-6 * std::abs (*peak));

        // Nothing before the response: the output is silent until the tail begins.
        for (size_t n = 0; n < c.impulseAt; ++n)
            ASSERT_EQ (out.side[n], 0.0) << n;

        // Its magnitude at the crossover is −3.01 dB.
        std::vector<double> response (out.side.begin() + (long) (centre - 3000), out.side.begin() + (long) (centre + 3001));
        // Forward-backward filtering applies |H|², which at the crossover is 1/√2, i.e.
        // 20·log10(1/√2) ≈ −3.0103 dB. The 6001 samples around the centre are evaluated with the
        // DTFT at c.hz / fs.
        EXPECT_NEAR (20.0 * std::log10 (std::abs (dtft (response, c.hz / fs))), -3.0103, 0.02);
    }
}

TEST (LinearPhaseCrossover, EverySlopeCrossesAtMinus3DbAndFollowsItsTargetAtHalfTheFrequency)
{
    const double fs = 44100.0;
    for (const auto& c : everySlopeCase (fs))
    {
        SCOPED_TRACE (testing::Message() << "index " << c.index << " at " << c.hz << " Hz");
        auto crossover = settledCrossover (c.index, c.nu, fs);
        EXPECT_DOUBLE_EQ (crossover.getOrder(), c.order);

        // Forwards and backwards: the magnitude applies squared.
        const auto& cascade = crossover.stageA().cascade;
        // 40·log10|H| equals 20·log10|H|², the magnitude actually applied by the two passes
        // through the same cascade.
        EXPECT_NEAR (40.0 * std::log10 (std::abs (cascade.response (c.nu))), -3.0103, 0.02);
        EXPECT_NEAR (40.0 * std::log10 (std::abs (cascade.response (c.nu / 2.0))), c.halfFrequencyTargetDb, 0.15);
    }
}

TEST (LinearPhaseCrossover, MidAndDrySideAreDelayedByExactlyTheLatencyAndMixBlends)
{
    const double fs = 44100.0;
    const size_t latency = 6615, length = 20000;
    const auto side = noise (length);
    const auto mid = noise (length, 2);

    // Every run builds a fresh settled crossover, so the three gain patterns are compared from
    // identical starting states.
    auto run = [&] (auto gainOf) {
        auto crossover = settledCrossover (70, 90.0 / fs, fs);
        CrossoverSignals in;
        in.side = side;
        in.mid = mid;
        in.gain.resize (length);
        for (size_t n = 0; n < length; ++n)
            in.gain[n] = gainOf (n);
        return runCrossover (crossover, in);
    };

    // Gain 0 gives only the filtered side and gain 1 only the delayed dry side; these two runs are
    // the ends of the blend checked below.
    const auto filtered = run ([] (size_t) { return 0.0; });
    const auto dry = run ([] (size_t) { return 1.0; });
    // The gain steps from 0 to 0.75 at sample 9000; it is delayed with the signals.
    const auto mixed = run ([] (size_t n) { return n < 9000 ? 0.0 : 0.75; });

    for (size_t n = 0; n < length; ++n)
    {
        // Zero before the latency: the delayed signals carry nothing from before the first input
        // sample.
        const double delayedSide = n >= latency ? side[n - latency] : 0.0;
        const double delayedMid = n >= latency ? mid[n - latency] : 0.0;
        ASSERT_EQ (filtered.mid[n], delayedMid) << n;
        // The gain is delayed too: before the latency has passed it is still 0.
        ASSERT_EQ (dry.side[n], n >= latency ? delayedSide : filtered.side[n]) << n;
        // The step at 9000 leaves the gain delay at 9000 + 6615 = 15615, so the expected weight
        // switches there rather than at 9000.
        const double g = n >= 9000 + latency ? 0.75 : 0.0;
        // A linear blend of the delayed dry side and the filtered side, equal to within 1e-12.
        ASSERT_NEAR (mixed.side[n], g * delayedSide + (1.0 - g) * filtered.side[n], 1e-12) << n;
    }
}

TEST (LinearPhaseCrossover, RedesignWaitsForTheBlockBoundaryThenFades)
{
    const double fs = 44100.0;
    // L is the block length at 44100 Hz: floor(0.1 · 44100 + 0.5) = 4410.
    const unsigned L = 4410;
    auto crossover = settledCrossover (30, 100.0 / fs, fs);

    // Run to just after a block boundary: 4410 samples in chunks of 30 (147 chunks).
    CrossoverSignals warmUp;
    warmUp.side = noise (L);
    // 147 chunks of 30 make exactly 4410 samples, so the stage's position wraps back to 0 at the
    // boundary.
    runCrossover (crossover, warmUp, 30);
    ASSERT_EQ (crossover.stageA().position, 0u);

    // The copy keeps the old design and serves as the reference output for the waiting period.
    auto unchanged = crossover;
    crossover.setFilter (90, 250.0 / fs);
    EXPECT_TRUE (crossover.waitingForSwitch);
    EXPECT_TRUE (crossover.stageA().switchPending);
    // The fade counter is loaded with one fade length, 4410, as soon as the request arrives,
    // although the switch itself still waits.
    EXPECT_EQ (crossover.fadeCounter, 4410);

    // Almost a whole block passes with the old filter's output, unchanged.
    CrossoverSignals in;
    in.side = noise (3 * L, 9);
    in.mid = noise (3 * L, 10);
    size_t switchedAt = 0;
    std::vector<double> out, old;
    // 3L = 13230 is a whole number of 30-sample chunks (441), so every piece is full.
    for (size_t start = 0; start < in.side.size(); start += 30)
    {
        CrossoverSignals piece;
        piece.side.assign (in.side.begin() + (long) start, in.side.begin() + (long) start + 30);
        piece.mid.assign (in.mid.begin() + (long) start, in.mid.begin() + (long) start + 30);
        // The switch is detected as the chunk whose processing turns waitingForSwitch from true to
        // false.
        const bool wasWaiting = crossover.waitingForSwitch;
        const auto a = runCrossover (crossover, piece, 30);
        const auto b = runCrossover (unchanged, piece, 30);
        if (wasWaiting && ! crossover.waitingForSwitch)
            switchedAt = start;
        out.insert (out.end(), a.side.begin(), a.side.end());
        old.insert (old.end(), b.side.begin(), b.side.end());
        EXPECT_EQ (a.mid, b.mid); // the mid is only delayed
    }

    // The switch comes in the chunk that completes the block (samples 4380 … 4409).
    EXPECT_EQ (switchedAt, (size_t) (L - 30));
    // Every sample before the switching chunk must match the unchanged copy exactly, not just
    // closely.
    for (size_t n = 0; n < switchedAt; ++n)
        ASSERT_EQ (out[n], old[n]) << n;
    // The fade begins on the old output (weight 1) and lasts one fade length.
    EXPECT_DOUBLE_EQ (out[switchedAt], old[switchedAt]);
    // The switch at 4380 plus a 4410-sample fade ends near 8790, well inside the 13230 processed
    // samples.
    EXPECT_EQ (crossover.fadeCounter, 0);
    EXPECT_FALSE (crossover.waitingForSwitch);
    expectSameCoefficients (crossover.stageA().cascade, designOf (90, 250.0 / fs));
}

TEST (LinearPhaseCrossover, DesignsDuringAFadeAreMergedAndResetInstallsTheNewest)
{
    const double fs = 44100.0;
    auto crossover = settledCrossover (30, 100.0 / fs, fs);
    crossover.setFilter (50, 100.0 / fs);  // A
    crossover.setFilter (70, 150.0 / fs);  // B: waits
    crossover.setFilter (95, 300.0 / fs);  // C: replaces B
    EXPECT_TRUE (crossover.redesignPending);
    // A is already with the stage as its pending cascade, C is held in nextDesign, and B is no
    // longer kept anywhere.
    expectSameCoefficients (crossover.stageA().pendingCascade, designOf (50, 100.0 / fs));
    expectSameCoefficients (crossover.nextDesign, designOf (95, 300.0 / fs));

    // The copy is taken before any processing, so reset is tested while A waits and C is queued.
    auto resetCopy = crossover;

    // Let A switch in (sample 4409) and fade out (by sample 8793): then C starts
    // its own switch, which waits for the next block boundary (sample 8819).
    CrossoverSignals in;
    in.side = noise (8800);
    // 8800 samples reach past A's fade end (8793) but stop short of the next boundary (8819). C is
    // therefore pending in stage A but not yet switched.
    runCrossover (crossover, in);
    EXPECT_FALSE (crossover.redesignPending);
    EXPECT_TRUE (crossover.waitingForSwitch);
    expectSameCoefficients (crossover.stageA().cascade, designOf (50, 100.0 / fs));
    expectSameCoefficients (crossover.stageA().pendingCascade, designOf (95, 300.0 / fs));
    // Stage B also holds A's coefficients at this point.
    expectSameCoefficients (crossover.stageB().cascade, designOf (50, 100.0 / fs));

    // A reset in the middle of all this installs C at once (e.g. a rate change).
    resetCopy.reset();
    EXPECT_FALSE (resetCopy.redesignPending);
    EXPECT_FALSE (resetCopy.waitingForSwitch);
    EXPECT_FALSE (resetCopy.stageA().switchPending);
    EXPECT_EQ (resetCopy.fadeCounter, 0);
    expectSameCoefficients (resetCopy.stageA().cascade, designOf (95, 300.0 / fs));

    // Afterwards a new design goes through the normal switch and fade.
    resetCopy.setFilter (10, 60.0 / fs);
    CrossoverSignals more;
    // Two blocks plus 64 samples cover the wait for a boundary and a whole 4410-sample fade after
    // it.
    more.side = noise (2 * 4410 + 64, 4);
    runCrossover (resetCopy, more);
    EXPECT_FALSE (resetCopy.waitingForSwitch);
    EXPECT_EQ (resetCopy.fadeCounter, 0);
    expectSameCoefficients (resetCopy.stageA().cascade, designOf (10, 60.0 / fs));
}

TEST (LinearPhaseCrossover, RateChangeWhileWaitingForTheSwitchDoesNotHangTheFade)
{
    LinearPhaseCrossover crossover;
    crossover.prepare (44100.0);
    // No reset follows prepare, so this first design already goes through the switch; the second
    // queues behind it.
    crossover.setFilter (40, 100.0 / 44100.0);
    crossover.setFilter (60, 200.0 / 44100.0); // pending behind the first
    ASSERT_TRUE (crossover.waitingForSwitch);

    crossover.prepare (48000.0); // block length changes: the stages are cleared
    EXPECT_FALSE (crossover.waitingForSwitch);
    EXPECT_FALSE (crossover.redesignPending);
    EXPECT_EQ (crossover.fadeCounter, 0);
    // The newest design is installed as it was requested, with nu still computed for 44100 Hz.
    expectSameCoefficients (crossover.stageA().cascade, designOf (60, 200.0 / 44100.0));

    // The same index with nu recomputed for the new rate; since the coefficients differ, it has to
    // pass through a normal switch and fade.
    crossover.setFilter (60, 200.0 / 48000.0);
    CrossoverSignals in;
    // The block is 4800 at 48 kHz, so two blocks plus 64 samples cover the wait and the fade.
    in.side = noise (2 * 4800 + 64);
    runCrossover (crossover, in);
    EXPECT_FALSE (crossover.waitingForSwitch);
    EXPECT_EQ (crossover.fadeCounter, 0);
    expectSameCoefficients (crossover.stageA().cascade, designOf (60, 200.0 / 48000.0));
}

TEST (LinearPhaseStage, TailStopsBelowMinus120DbOrIsWindowed)
{
    // L = 400, T = 200. An impulse at the start of a block: the backward pass puts
    // h[0] at place T and the tail writes h[c + 1] at place T − 1 − c.
    struct Case { double nu; bool expectWindow; };
    // nu 0.05 decays fast, so the tail stops early with exact zeros. nu 0.002 rings for the whole
    // tail, so the tail is windowed instead.
    for (const auto& c : { Case { 0.05, false }, Case { 0.002, true } })
    {
        SCOPED_TRACE (c.nu);
        LinearPhaseStage stage;
        // A block of 400 gives a tail of 200, half the block.
        stage.setBlockLength (400);
        ASSERT_EQ (stage.tailLength, 200u);
        stage.requestSwitch (designOf (100, c.nu));
        // The reset installs the requested design at once, which is why no switch is reported
        // while the block is processed.
        stage.reset();

        MonoChunk chunk;
        bool switched = false;
        // Chunks of 32 fill the 400-sample block; the last chunk holds 16 samples.
        for (unsigned start = 0; start < 400; start += 32)
        {
            chunk.count = std::min (32u, 400 - start);
            for (unsigned i = 0; i < chunk.count; ++i)
                chunk[i] = start + i == 0 ? 1.0 : 0.0;
            switched |= stage.process (chunk);
        }
        EXPECT_FALSE (switched);
        ASSERT_EQ (stage.position, 0u);

        // The half holds the backward-filtered block after its tail. With the impulse at sample 0,
        // h[0] lands at place 200 and h[k + 1] at place 199 − k.
        const auto& H = stage.computeCurrentHalf();
        const auto h = impulseResponse (stage.cascade, 400);
        EXPECT_DOUBLE_EQ (H[200], h[0]);

        if (c.expectWindow)
        {
            for (unsigned k = 0; k < 200; ++k)
                ASSERT_NEAR (H[199 - k], h[k + 1] * stage.tailWindow[k], 1e-13) << k;
            EXPECT_EQ (stage.tailWindow[0], 1.0);
            EXPECT_LT (stage.tailWindow[199], 1e-3);
        }
        else
        {
            // Unwindowed while it runs, then exact zeros once a half-wave stayed below 1e-6.
            unsigned written = 0;
            // Counts the unwindowed tail values, walking from place 199 towards 0 until the first
            // exact zero.
            while (written < 200 && H[199 - written] != 0.0)
            {
                ASSERT_NEAR (H[199 - written], h[written + 1], 1e-13) << written;
                ++written;
            }
            EXPECT_GT (written, 20u);
            EXPECT_LT (written, 200u);
            for (unsigned k = written; k < 200; ++k)
                ASSERT_EQ (H[199 - k], 0.0);
            double largestAfter = 0.0;
            for (unsigned k = written; k + 1 < h.size(); ++k)
                largestAfter = std::max (largestAfter, std::abs (h[k + 1]));
            // Checks the stopping rule: nothing after the cut in the forward response exceeds
            // 1e-6.
            EXPECT_LT (largestAfter, 1e-6);
        }
    }
}

TEST (LinearPhaseCrossover, FeedKeepsTheStagePrimedWithoutOutput)
{
    const double fs = 44100.0;
    auto crossover = settledCrossover (50, 100.0 / fs, fs);
    MonoChunk s;
    s.count = 32;
    // A ramp 0, 0.5, …, 15.5, so the last two fed samples are 15.0 and 15.5.
    for (unsigned i = 0; i < 32; ++i)
        s[i] = i * 0.5;
    const auto before = s;
    // Feeding leaves the chunk's samples unchanged; it only advances the stage.
    crossover.feed (s);
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ (s[i], before[i]);
    // Feeding advances the stage's position by the chunk's count, as processing would.
    EXPECT_EQ (crossover.stageA().position, 32u);
    for (unsigned k = 0; k < crossover.stageA().cascade.getNumSections(); ++k)
    {
        const auto& section = crossover.stageA().cascade.getSection (k);
        // In each section, the input and output memories both equal the last two fed samples, 15.5
        // and 15.0.
        EXPECT_EQ (section.x1, 15.5);
        EXPECT_EQ (section.y1, 15.5);
        EXPECT_EQ (section.x2, 15.0);
        EXPECT_EQ (section.y2, 15.0);
    }

    // A completed block goes into the next half as it is, after T zeros.
    MonoChunk ones;
    ones.count = 32;
    ones.fill (1.0);
    // 32 ramp samples, 136 full chunks and a final chunk of 4410 − 4384 = 26 make exactly one
    // 4410-sample block.
    for (unsigned fed = 32; fed < 4410; fed += 32)
    {
        ones.count = std::min (32u, 4410 - fed);
        crossover.feed (ones);
    }
    EXPECT_EQ (crossover.stageA().position, 0u);
    const auto& H = crossover.stageA().computeCurrentHalf();
    // With T = 2205, place 2204 is the last tail place and still zero, place 2236 holds input
    // sample 31 (15.5), and place 6614 holds the block's final 1.0.
    EXPECT_EQ (H[2204], 0.0);
    EXPECT_EQ (H[2205 + 31], 15.5);
    EXPECT_EQ (H[2205 + 4409], 1.0);
}

TEST (Crossovers, RedesignsAndProcessingAllocateNothingAfterPreparation)
{
    const double fs = 48000.0;
    LinearPhaseCrossover linear;
    linear.prepare (fs);
    MinimumPhaseCrossover minimum;
    // For the minimum-phase crossover, setFadeLength is the only preparation before processing.
    minimum.setFadeLength (fs);

    const auto input = noise (3 * 4800);
    MonoChunk s, m, g;
    g.count = 32;
    g.fill (0.3);

    // Allocations are counted from here until the end of the test's scope, so redesigns,
    // processing, feeding and the resets below all have to run without the heap.
    ScopedAllocationCount allocations;
    int design = 0;
    for (size_t start = 0; start + 32 <= input.size(); start += 32)
    {
        // A new design every few chunks: switches, fades and merged redesigns all happen.
        if (start % (32 * 40) == 0)
        {
            ++design;
            // A new index and frequency every 40 chunks, i.e. every 1280 samples, which is shorter
            // than the 4800-sample block. Designs therefore arrive while earlier ones are still
            // waiting or fading.
            linear.setFilter (20 + design * 7, (80.0 + 10 * design) / fs);
            minimum.setFilter (20 + design * 7, (80.0 + 10 * design) / fs);
        }
        s.count = m.count = 32;
        std::copy_n (input.data() + start, 32, s.samples);
        std::copy_n (input.data() + start, 32, m.samples);
        linear.process (s, m, g);
        minimum.process (s, m, g);
        // Feeding the side after processing keeps the feed path inside the counted region as well.
        linear.feed (s);
    }
    linear.reset();
    minimum.reset();
    EXPECT_EQ (allocations.getCount(), 0u);
}
