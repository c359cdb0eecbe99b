#pragma once

#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"
#include "tests/common/WaitLimits.h"

#include <mutex>

// Test access to the analyser's worker side: lets a test stop the worker and
// drive the consumption itself (deterministic spectra), or hold the worker
// while the ring fills.
class FasterFFTAnalyzerTestProbe
{
public:
    // Asks the worker to stop and waits for it within the suite's hang bound:
    // true when it ended by itself (JUCE kills a thread that does not).
    [[nodiscard]] static bool stopWorker (FasterFFTAnalyzerProcessor& analyser)
    {
        return analyser.worker.stopThread (WaitLimits::hangMs());
    }

    // The two halves of that: the request to stop, which returns at once, and
    // the wait for the worker's end (true when it ended within the bound).
    static void askWorkerToStop (FasterFFTAnalyzerProcessor& analyser) { analyser.worker.signalThreadShouldExit(); }

    [[nodiscard]] static bool waitForWorkerToEnd (FasterFFTAnalyzerProcessor& analyser)
    {
        return analyser.worker.waitForThreadToExit (WaitLimits::hangMs());
    }

    // Only with the worker stopped: one wake-up's consumption on this thread.
    static int consume (FasterFFTAnalyzerProcessor& analyser) { return analyser.consumeCells(); }

    // While held, the worker cannot take anything out of the ring.
    static std::unique_lock<std::mutex> holdWorker (FasterFFTAnalyzerProcessor& analyser)
    {
        return std::unique_lock<std::mutex> (analyser.inputLock);
    }

    static int cellsWaiting (const FasterFFTAnalyzerProcessor& analyser)
    {
        return analyser.worker.ring.getNumReady();
    }

    static bool isWorkerRunning (const FasterFFTAnalyzerProcessor& analyser)
    {
        return analyser.worker.isThreadRunning();
    }

    // The worker's thread, and a listener told of every request to stop it,
    // whoever makes it (a destructor of the analyser's, or JUCE's own), on the
    // thread that makes it. The listener must outlive the analyser.
    static juce::Thread& workerOf (FasterFFTAnalyzerProcessor& analyser) { return analyser.worker; }

    static void watchStopRequests (FasterFFTAnalyzerProcessor& analyser, juce::Thread::Listener& listener)
    {
        analyser.worker.addListener (&listener);
    }
};
