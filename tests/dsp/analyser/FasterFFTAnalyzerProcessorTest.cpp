#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"
#include "tests/common/WaitLimits.h"
#include "tests/dsp/analyser/FasterFFTAnalyzerTestProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Probe = FasterFFTAnalyzerTestProbe;
using Clock = std::chrono::steady_clock;

// A published spectrum split into its parts.
struct Spectrum
{
    explicit Spectrum (const std::vector<double>& values) : n (values.size() / 5), data (values) {}

    double frequency (size_t i) const { return data[i]; }
    double re (size_t i) const { return data[n + 4 * i]; }
    double im (size_t i) const { return data[n + 4 * i + 1]; }
    double power (size_t i) const { return re (i) * re (i) + im (i) * im (i); }

    // Index of the point at exactly this frequency, or -1.
    long find (double hz) const
    {
        for (size_t i = 0; i < n; ++i)
            if (std::abs (data[i] - hz) < 1.0e-9)
                return (long) i;

        return -1;
    }

    size_t n;
    const std::vector<double>& data;
};

// Drives the analyser on the test thread: the worker is stopped, and every
// chunk is consumed right after it is pushed, so spectra are deterministic.
class SynchronousAnalyser
{
public:
    explicit SynchronousAnalyser (double sampleRate)
    {
        EXPECT_TRUE (Probe::stopWorker (analyser));
        analyser.prepare (sampleRate, 2.0);
    }

    void feed (const std::function<double (int64_t)>& signal, int64_t numSamples)
    {
        for (int64_t done = 0; done < numSamples; done += 32)
            pushChunk (signal, (int) std::min<int64_t> (32, numSamples - done));
    }

    // Feeds chunks, asking for a spectrum after each, until one arrives.
    bool feedUntilSpectrum (const std::function<double (int64_t)>& signal, std::vector<double>& out, int64_t limit)
    {
        for (int64_t done = 0; done < limit; done += 32)
        {
            pushChunk (signal, 32);

            if (analyser.getSpectrum (out, lastSeen))
                return true;
        }

        return false;
    }

    FasterFFTAnalyzerProcessor analyser;
    int lastSeen = 0;
    int64_t position = 0;

private:
    void pushChunk (const std::function<double (int64_t)>& signal, int count)
    {
        double chunk[32];

        for (int i = 0; i < count; ++i)
            chunk[i] = signal (position++);

        ASSERT_TRUE (analyser.pushChunk (chunk, count));

        while (Probe::consume (analyser) > 0)
        {
        }
    }
};

//==============================================================================
struct SizeCase
{
    double sampleRate;
    int fftSize;
    double binWidth;
};

TEST (FasterFFTAnalyzerProcessor, SizesAndBinWidthsPerSampleRate)
{
    // The smallest 2^a 3^b 5^c (a >= 5) not below round(fs / 2).
    const SizeCase cases[] = {
        { 8000.0, 4000, 2.0 },       { 22050.0, 11520, 1.9140625 }, { 24000.0, 12000, 2.0 },
        { 44100.0, 23040, 1.9140625 }, { 48000.0, 24000, 2.0 },           { 88200.0, 46080, 1.9140625 },
        { 96000.0, 48000, 2.0 },     { 176400.0, 92160, 1.9140625 }, { 192000.0, 96000, 2.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSize (c.sampleRate, 2.0), c.fftSize) << c.sampleRate;

        SynchronousAnalyser s (c.sampleRate);
        EXPECT_EQ (s.analyser.getFftSize(), c.fftSize) << c.sampleRate;
        EXPECT_DOUBLE_EQ (s.analyser.getBinWidth(), c.binWidth) << c.sampleRate;
        EXPECT_EQ (s.analyser.getMaxSpectrumValues(), 5u * (size_t) (c.fftSize / 2 + 1));
    }

    // The corner cases of the size search itself.
    EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSizeForTarget (0), 1u);
    EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSizeForTarget (10), 16u);
    EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSizeForTarget (17), 32u);
    EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSizeForTarget (96), 96u);
    EXPECT_EQ (FasterFFTAnalyzerProcessor::findFftSizeForTarget (97), 128u);
}

//==============================================================================
class AnalyserAtRate : public ::testing::TestWithParam<double>
{
};

TEST_P (AnalyserAtRate, SteadySineGivesTheWindowedBinPowers)
{
    // All these rates give a bin spacing of exactly 2 Hz. References for an
    // amplitude of 0.5 at 100 Hz, from numpy.fft.rfft of the periodic Hann
    // window scaled by 1 / (rms * N/2): 0.166666667 on the tone's bin,
    // 0.0416666667 on both neighbours, rounding noise (about 1e-30) elsewhere
    // (tools/reference/analyser.py).
    const double fs = GetParam();
    SynchronousAnalyser s (fs);
    auto sine = [fs] (int64_t i) { return 0.5 * std::sin (2.0 * M_PI * 100.0 * (double) i / fs); };
    const int n = s.analyser.getFftSize();

    std::vector<double> out;
    EXPECT_FALSE (s.analyser.getSpectrum (out, s.lastSeen)); // the first call only asks
    ASSERT_TRUE (s.feedUntilSpectrum (sine, out, 2 * n));
    size_t firstCount = 0;

    // The first spectrum has no previous short spectrum: every pair of long
    // bins is stood for by its short bin, at that bin's own centre.
    {
        const Spectrum first (out);
        EXPECT_EQ (first.n, (size_t) (n / 4));
        firstCount = first.n;
        const long at100 = first.find (100.0);
        ASSERT_GE (at100, 0);
        EXPECT_NEAR (first.power ((size_t) at100), 0.166666667, 0.166666667 * 1.0e-4);
        EXPECT_EQ (first.find (98.0), -1);
    }

    ASSERT_TRUE (s.feedUntilSpectrum (sine, out, 2 * n));
    const Spectrum steady (out);

    // From now on the long bins stand; they reach bin N/2 - 2.
    EXPECT_GT (steady.n, firstCount);
    EXPECT_DOUBLE_EQ (steady.frequency (steady.n - 1), (n / 2 - 2) * fs / n);

    for (size_t i = 1; i < steady.n; ++i)
        ASSERT_LT (steady.frequency (i - 1), steady.frequency (i));

    const struct { double hz, power; } expected[] = { { 98.0, 0.0416666667 }, { 100.0, 0.166666667 }, { 102.0, 0.0416666667 } };

    for (const auto& e : expected)
    {
        const long i = steady.find (e.hz);
        ASSERT_GE (i, 0) << e.hz;
        EXPECT_NEAR (steady.power ((size_t) i), e.power, e.power * 1.0e-4) << e.hz;
        EXPECT_DOUBLE_EQ (steady.re ((size_t) i), steady.data[steady.n + 4 * (size_t) i + 2]); // both channels
        EXPECT_DOUBLE_EQ (steady.im ((size_t) i), steady.data[steady.n + 4 * (size_t) i + 3]);
    }

    for (size_t i = 0; i < steady.n; ++i)
    {
        if (std::abs (steady.frequency (i) - 100.0) > 6.0)
        {
            ASSERT_LT (steady.power (i), 1.0e-8) << steady.frequency (i) << " Hz";
        }
    }
}

TEST_P (AnalyserAtRate, ConstantShowsAtZeroHertzScaledByTheWindow)
{
    // numpy, scaled as above: rfft(window)[0] = 1 / rms(Hann) = 1.632993161855452
    // (tools/reference/analyser.py).
    const double fs = GetParam();
    SynchronousAnalyser s (fs);
    const double d = 0.25;
    std::vector<double> out;

    ASSERT_TRUE (s.feedUntilSpectrum ([d] (int64_t) { return d; }, out, 2 * s.analyser.getFftSize()));
    const Spectrum spectrum (out);
    EXPECT_EQ (spectrum.frequency (0), 0.0);
    EXPECT_NEAR (spectrum.re (0), 1.632993161855452 * d, 1.0e-5);
    EXPECT_EQ (spectrum.im (0), 0.0);
}

INSTANTIATE_TEST_SUITE_P (TwoHertzRates, AnalyserAtRate, ::testing::Values (8000.0, 24000.0, 48000.0, 192000.0));

//==============================================================================
TEST (FasterFFTAnalyzerProcessor, TransientShowsShortBinsOnceAtTheirCentre)
{
    const double fs = 48000.0;
    SynchronousAnalyser s (fs);
    const int n = s.analyser.getFftSize();
    const int64_t sineStart = 3 * (int64_t) n;

    // Quiet noise, then a loud 100 Hz tone.
    uint32_t seed = 1;
    auto signal = [&] (int64_t i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = 1.0e-4 * ((double) (seed >> 8) / 8388608.0 - 1.0);
        return noise + (i >= sineStart ? 0.5 * std::sin (2.0 * M_PI * 100.0 * (double) i / fs) : 0.0);
    };

    std::vector<double> out;
    ASSERT_TRUE (s.feedUntilSpectrum (signal, out, 2 * n));
    ASSERT_TRUE (s.feedUntilSpectrum (signal, out, 2 * n));
    ASSERT_LT (s.position, sineStart - n / 10);

    // No requests while the tone starts: those frames are skipped. (The call
    // that returned the last spectrum asked for one more, which the next
    // frame, still quiet, answered; that one is collected first.)
    s.feed (signal, sineStart + n / 2 - s.position);
    ASSERT_TRUE (s.analyser.getSpectrum (out, s.lastSeen));
    const Spectrum quiet (out);
    ASSERT_GE (quiet.find (100.0), 0);
    EXPECT_LT (quiet.power ((size_t) quiet.find (100.0)), 1.0e-6);

    ASSERT_TRUE (s.feedUntilSpectrum (signal, out, 2 * n));
    {
        // The short bin 25 (4 Hz bins) stands for the long bins 49 and 50 and
        // sits at its own centre, 100 Hz.
        const Spectrum onset (out);
        const long at100 = onset.find (100.0);
        ASSERT_GE (at100, 0);
        EXPECT_NEAR (onset.power ((size_t) at100), 0.166666667, 1.0e-3);
        EXPECT_EQ (onset.find (98.0), -1);
        EXPECT_DOUBLE_EQ (onset.frequency ((size_t) at100 - 1), 96.0);
        EXPECT_DOUBLE_EQ (onset.frequency ((size_t) at100 + 1), 104.0);
    }

    ASSERT_TRUE (s.feedUntilSpectrum (signal, out, 2 * n));
    {
        const Spectrum after (out);
        EXPECT_GE (after.find (98.0), 0);
        EXPECT_GE (after.find (100.0), 0);
        EXPECT_GE (after.find (102.0), 0);
    }
}

TEST (FasterFFTAnalyzerProcessor, GetSpectrumReportsOnlyNewFrames)
{
    SynchronousAnalyser s (48000.0);
    auto tone = [] (int64_t i) { return std::sin (0.01 * (double) i); };
    std::vector<double> out { 42.0 };

    // Nothing before the first request.
    s.feed (tone, 3 * s.analyser.getFftSize());
    EXPECT_FALSE (s.analyser.getSpectrum (out, s.lastSeen));
    EXPECT_EQ (out, std::vector<double> { 42.0 });
    EXPECT_EQ (s.lastSeen, 0);

    ASSERT_TRUE (s.feedUntilSpectrum (tone, out, s.analyser.getFftSize()));
    EXPECT_EQ (s.lastSeen, 1);
    EXPECT_EQ (out.size() % 5, 0u);

    // No frame completed since: false, and the caller's data stays.
    const auto copy = out;
    EXPECT_FALSE (s.analyser.getSpectrum (out, s.lastSeen));
    EXPECT_EQ (out, copy);
    EXPECT_EQ (s.lastSeen, 1);

    // A stale lastSeen gets the newest spectrum again.
    int other = 0;
    EXPECT_TRUE (s.analyser.getSpectrum (out, other));
    EXPECT_EQ (other, 1);
}

TEST (FasterFFTAnalyzerProcessor, RateChangeRestartsWithTheNewSize)
{
    SynchronousAnalyser s (48000.0);
    auto tone = [] (int64_t i) { return std::sin (0.01 * (double) i); };
    std::vector<double> out;
    ASSERT_TRUE (s.feedUntilSpectrum (tone, out, 2 * s.analyser.getFftSize()));

    s.analyser.prepare (8000.0, 2.0);
    ASSERT_EQ (s.analyser.getFftSize(), 4000);
    ASSERT_TRUE (s.feedUntilSpectrum (tone, out, 2 * 4000));
    const Spectrum spectrum (out);
    EXPECT_LE (spectrum.n, (size_t) (4000 / 2 - 1));
    EXPECT_LE (spectrum.frequency (spectrum.n - 1), 4000.0);
}

//==============================================================================
TEST (FasterFFTAnalyzerProcessor, ProducerDropsInsteadOfWaitingWhenTheRingIsFull)
{
    FasterFFTAnalyzerProcessor analyser;
    analyser.prepare (48000.0, 2.0);

    auto hold = Probe::holdWorker (analyser);

    // The producer runs on its own thread, as the audio thread would; if it
    // ever waited for the worker, it would not finish while the hold lasts.
    auto producer = std::async (std::launch::async, [&analyser]
    {
        const double chunk[32] = {};
        int stored = 0;

        for (int i = 0; i < 5000; ++i)
            stored += analyser.pushChunk (chunk, 32) ? 1 : 0;

        return stored;
    });

    const bool finished = producer.wait_for (WaitLimits::hang()) == std::future_status::ready;
    hold.unlock();
    ASSERT_TRUE (finished) << "the producer blocked on a full ring";
    EXPECT_EQ (producer.get(), 4095);

    // Released, the worker drains the backlog by itself.
    const auto deadline = Clock::now() + WaitLimits::hang();

    while (Probe::cellsWaiting (analyser) > 0 && Clock::now() < deadline)
        std::this_thread::yield();

    EXPECT_EQ (Probe::cellsWaiting (analyser), 0);
}

// Asked to stop (the call the destructor makes, here through the probe), the
// worker ends by itself in every state: before it ran, idle in its wait, and
// in the middle of a backlog, of which it finishes no more than the batch it
// holds (stopping never waits for a backlog to drain). Counted in cells, not
// timed. That the destructor makes the call is the next test's.
TEST (FasterFFTAnalyzerProcessor, TheWorkerStopsWhenAskedInEveryStateWithoutDrainingABacklog)
{
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);

        // Constructed and stopped at once: the thread may not have run yet.
        FasterFFTAnalyzerProcessor fresh;
        EXPECT_TRUE (Probe::stopWorker (fresh)) << "a fresh worker did not end by itself";

        // Idle, waiting for its event.
        FasterFFTAnalyzerProcessor idle;
        const float chunk[32] = {};
        idle.pushChunk (chunk, 32);
        const auto deadline = Clock::now() + WaitLimits::hang();

        while (Probe::cellsWaiting (idle) > 0 && Clock::now() < deadline)
            std::this_thread::yield();

        EXPECT_EQ (Probe::cellsWaiting (idle), 0);
        EXPECT_TRUE (Probe::isWorkerRunning (idle));
        EXPECT_TRUE (Probe::stopWorker (idle)) << "an idle worker did not end by itself";

        // Busy: a backlog of large transforms waits (a spectrum is asked for
        // with every chunk) while the worker is held at the start of a batch;
        // the stop is asked for before it goes on.
        FasterFFTAnalyzerProcessor busy;
        busy.prepare (192000.0, 2.0);
        std::vector<double> out;
        out.reserve (busy.getMaxSpectrumValues());
        int lastSeen = 0;
        double sine[32];
        int backlog = 0;

        {
            const auto hold = Probe::holdWorker (busy);

            for (int i = 0; i < 4000; ++i)
            {
                for (int k = 0; k < 32; ++k)
                    sine[k] = std::sin (0.003 * (i * 32 + k));

                busy.pushChunk (sine, 32);
                busy.getSpectrum (out, lastSeen);
            }

            backlog = Probe::cellsWaiting (busy);
            Probe::askWorkerToStop (busy);
        }

        ASSERT_GT (backlog, 4 * FasterFFTAnalyzerProcessor::maxCellsPerWakeUp);
        EXPECT_TRUE (Probe::waitForWorkerToEnd (busy)) << "a busy worker did not end by itself";
        EXPECT_GE (Probe::cellsWaiting (busy), backlog - FasterFFTAnalyzerProcessor::maxCellsPerWakeUp)
            << "the worker drained its backlog before it stopped";
    }
}

// Every request to stop an analyser's worker, with whether the worker was
// still whole when it came. A request that comes once the worker's own
// destructor is past comes from JUCE's thread base, which stops a thread that
// still runs after the parts of its owner and its ring are gone: the
// analyser's destructors left the worker running.
class WorkerStopRequests final : public juce::Thread::Listener
{
public:
    void watch (FasterFFTAnalyzerProcessor& analyser)
    {
        worker = &Probe::workerOf (analyser);
        Probe::watchStopRequests (analyser, *this);
    }

    // On the thread that asks, before the stop waits for the worker.
    void exitSignalSent() override
    {
        // Called from within the thread's destruction, the cast gives the
        // class whose destructor runs: the worker's own until it is past.
        wholeAtEach.push_back (dynamic_cast<FasterFFTAnalyzerProcessor::AsyncThread*> (worker) != nullptr);

        if (onFirst != nullptr)
            std::exchange (onFirst, nullptr)();
    }

    std::vector<bool> wholeAtEach;
    std::function<void()> onFirst;

private:
    juce::Thread* worker = nullptr;
};

// The destructor stops the worker before any part of the analyser goes, in
// every state: before the thread ran, idle in its wait, and held from a
// backlog in the middle of its work (the request comes while it is held; it
// is let go only then). Seen from the requests the worker gets, not timed:
// bench/AnalyserBench.cpp measures how soon the worker ends.
TEST (FasterFFTAnalyzerProcessor, TheDestructorStopsTheWorkerInEveryStateBeforeItsPartsGo)
{
    enum class State
    {
        fresh,
        idle,
        busy
    };
    const char* const stateNames[] = { "fresh", "idle", "busy" };

    for (int round = 0; round < 5; ++round)
    {
        for (const auto state : { State::fresh, State::idle, State::busy })
        {
            SCOPED_TRACE (::testing::Message() << "round " << round << ", " << stateNames[(int) state]);
            WorkerStopRequests requests;
            auto analyser = std::make_unique<FasterFFTAnalyzerProcessor>();
            requests.watch (*analyser);

            if (state == State::idle)
            {
                const float chunk[32] = {};
                analyser->pushChunk (chunk, 32);
                const auto deadline = Clock::now() + WaitLimits::hang();

                while (Probe::cellsWaiting (*analyser) > 0 && Clock::now() < deadline)
                    std::this_thread::yield();

                EXPECT_EQ (Probe::cellsWaiting (*analyser), 0);
            }

            if (state != State::busy)
            {
                analyser.reset();
            }
            else
            {
                analyser->prepare (48000.0, 2.0);
                std::vector<double> out;
                out.reserve (analyser->getMaxSpectrumValues());
                int lastSeen = 0;
                double sine[32];
                std::promise<void> asked;
                requests.onFirst = [&asked] { asked.set_value(); };
                auto hold = Probe::holdWorker (*analyser);

                for (int i = 0; i < 2000; ++i)
                {
                    for (int k = 0; k < 32; ++k)
                        sine[k] = std::sin (0.003 * (i * 32 + k));

                    analyser->pushChunk (sine, 32);
                    analyser->getSpectrum (out, lastSeen);
                }

                EXPECT_GT (Probe::cellsWaiting (*analyser), FasterFFTAnalyzerProcessor::maxCellsPerWakeUp);
                // The destruction waits for the worker, which waits for this
                // thread's hold: it runs on a thread of its own. The memory
                // goes only once this thread is past its unlock of the held
                // mutex (which lies in it), here after the join.
                static_assert (alignof (FasterFFTAnalyzerProcessor) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
                auto* const destroyed = analyser.release();
                std::thread destroyer ([destroyed] { std::destroy_at (destroyed); });
                const bool wasAsked = asked.get_future().wait_for (WaitLimits::hang()) == std::future_status::ready;
                hold.unlock();
                destroyer.join();
                ::operator delete (static_cast<void*> (destroyed));
                EXPECT_TRUE (wasAsked) << "the destruction never asked the held worker to stop";
            }

            ASSERT_FALSE (requests.wholeAtEach.empty()) << "nothing asked the worker to stop";
            EXPECT_EQ (std::count (requests.wholeAtEach.begin(), requests.wholeAtEach.end(), false), 0)
                << "the worker still ran when its own destructor was past";
        }
    }
}

TEST (FasterFFTAnalyzerProcessor, AudioAndMessageThreadsWorkConcurrently)
{
    // The audio thread feeds and collects spectra while the message thread
    // changes the rate: every spectrum handed out is complete and ordered.
    FasterFFTAnalyzerProcessor analyser;
    analyser.prepare (44100.0, 2.0);
    std::atomic<bool> stop { false };
    std::atomic<int> received { 0 };
    std::atomic<bool> malformed { false };

    std::thread audio ([&]
    {
        std::vector<double> out;
        out.reserve (5 * 48001);
        int lastSeen = 0;
        int64_t position = 0;
        double chunk[32];

        while (! stop.load())
        {
            for (double& x : chunk)
                x = std::sin (0.05 * (double) position++);

            analyser.pushChunk (chunk, 32);

            if (analyser.getSpectrum (out, lastSeen))
            {
                const size_t n = out.size() / 5;

                if (out.size() % 5 != 0 || n == 0 || out[0] != 0.0)
                    malformed = true;

                for (size_t i = 1; i < n; ++i)
                    if (! (out[i - 1] < out[i]))
                        malformed = true;

                ++received;
            }

            if ((position & 1023) == 0)
                std::this_thread::yield();
        }
    });

    for (double rate : { 48000.0, 96000.0, 8000.0, 44100.0 })
    {
        const int before = received.load();
        analyser.prepare (rate, 2.0);
        const auto deadline = Clock::now() + WaitLimits::hang();

        while (received.load() < before + 2 && Clock::now() < deadline)
            std::this_thread::yield();
    }

    stop = true;
    audio.join();
    EXPECT_FALSE (malformed.load());
    EXPECT_GE (received.load(), 8);
}
} // namespace
