#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"
#include "dsp/analyser/SpectrumAnswerExchange.h"
#include "tests/common/AllocationCounter.h"
#include "tests/common/WaitLimits.h"
#include "tests/dsp/analyser/FasterFFTAnalyzerTestProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
    using Probe = FasterFFTAnalyzerTestProbe;

    void fill (SpectrumAnswerExchange& exchange, double value, int count = 5)
    {
        auto& answer = exchange.startAnswer();
        for (int i = 0; i < count; ++i)
            answer.add (value);
        exchange.publish();
    }

    double firstOf (const juce::var& answer)
    {
        return (double) answer.getArray()->getReference (0);
    }

    std::vector<double> valuesOf (const juce::var& answer)
    {
        std::vector<double> values;
        for (const auto& v : *answer.getArray())
            values.push_back ((double) v);
        return values;
    }
} // namespace

TEST (SpectrumAnswerExchange, HandsOverTheNewestOnceAndNeverRewritesWhatWasHandedOutLast)
{
    SpectrumAnswerExchange exchange;
    exchange.prepare (5);
    juce::var none;
    EXPECT_FALSE (exchange.take (none));

    // Answers that were never taken are replaced by newer ones.
    fill (exchange, 1.0);
    fill (exchange, 2.0);
    juce::var first;
    ASSERT_TRUE (exchange.take (first));
    EXPECT_EQ (firstOf (first), 2.0);
    EXPECT_FALSE (exchange.take (none));

    // However often the worker publishes meanwhile, the answer held by the
    // editor stays as it was - and still after the next one is taken.
    for (int k = 0; k < 7; ++k)
        fill (exchange, 10.0 + k);
    EXPECT_EQ (valuesOf (first), std::vector<double> (5, 2.0));

    juce::var second;
    ASSERT_TRUE (exchange.take (second));
    EXPECT_EQ (firstOf (second), 16.0);
    EXPECT_EQ (valuesOf (first), std::vector<double> (5, 2.0));

    // Only then does the worker get the first answer's storage back.
    fill (exchange, 30.0);
    fill (exchange, 31.0);
    EXPECT_EQ (valuesOf (second), std::vector<double> (5, 16.0));
}

TEST (SpectrumAnswerExchange, PrepareDropsAnAnswerNotTakenAndTakingAllocatesNothing)
{
    SpectrumAnswerExchange exchange;
    exchange.prepare (4000);
    fill (exchange, 1.0);
    exchange.prepare (8000);

    juce::var answer;
    EXPECT_FALSE (exchange.take (answer));

    // Within the prepared size neither building nor taking touches the heap,
    // the first answers after a prepare included.
    for (int k = 0; k < 6; ++k)
    {
        ScopedAllocationCount allocations;
        fill (exchange, (double) k, 8000);
        juce::var taken;
        ASSERT_TRUE (exchange.take (taken));
        EXPECT_EQ (taken.size(), 8000);
        answer = taken;
        EXPECT_EQ (allocations.getCount(), 0u) << k;
    }
}

// The audio thread's answer is the worker's spectrum as the vector copy has it.
TEST (SpectrumAnswerExchange, AnalyserAnswerHoldsTheSpectrumValues)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        FasterFFTAnalyzerProcessor analyser;
        ASSERT_TRUE (Probe::stopWorker (analyser));
        analyser.prepare (rate, 2.0);

        std::vector<double> copied;
        int lastSeen = 0;
        juce::var answer;
        double chunk[32];
        std::int64_t position = 0;
        bool got = false;

        for (int k = 0; k < 40000 && ! got; ++k)
        {
            for (auto& x : chunk)
            {
                x = 0.5 * std::sin (0.013 * (double) position) + 0.1 * std::sin (0.41 * (double) (position + 1));
                ++position;
            }
            analyser.pushChunk (chunk, 32);
            analyser.takeSpectrumAnswer (answer); // raises the request as the processor does
            while (Probe::consume (analyser) > 0)
            {
            }
            got = analyser.takeSpectrumAnswer (answer);
        }

        ASSERT_TRUE (got);
        ASSERT_TRUE (analyser.getSpectrum (copied, lastSeen));
        EXPECT_EQ (valuesOf (answer), copied);
        EXPECT_GT (copied.size(), 1000u);
    }
}

// A worker publishing as fast as it can while the audio side takes answers
// and reads each one through before taking the next (as the editor does):
// every answer read is whole, one publication's values from end to end, and
// the stamps only grow. The thread-sanitiser build runs this too.
TEST (SpectrumAnswerExchange, AnswersStayWholeWhileTheWorkerKeepsPublishing)
{
    constexpr int size = 512;
    SpectrumAnswerExchange exchange;
    exchange.prepare (size);
    std::atomic<bool> stop { false };

    std::thread worker ([&]
    {
        for (int stamp = 1; ! stop.load (std::memory_order_relaxed); ++stamp)
            fill (exchange, (double) stamp, size);
    });

    double lastStamp = 0.0;
    int taken = 0;
    const auto deadline = std::chrono::steady_clock::now() + WaitLimits::hang();
    while (taken < 300 && std::chrono::steady_clock::now() < deadline)
    {
        juce::var answer;
        if (! exchange.take (answer))
        {
            std::this_thread::yield();
            continue;
        }

        ++taken;
        const auto values = valuesOf (answer);
        ASSERT_EQ (values.size(), (size_t) size);
        EXPECT_EQ (values.front(), values.back());
        EXPECT_GT (values.front(), lastStamp);
        lastStamp = values.front();
    }

    stop = true;
    worker.join();
    EXPECT_EQ (taken, 300);
}
