#pragma once

#include "dsp/analyser/FasterFFTAnalyzerProcessor.h"

#include <mutex>

// Test access to the analyser's worker side: lets a test stop the worker and
// drive the consumption itself (deterministic spectra), or hold the worker
// while the ring fills.
class FasterFFTAnalyzerTestProbe
{
public:
    static void stopWorker (FasterFFTAnalyzerProcessor& analyser)
    {
        analyser.worker.stopThread (FasterFFTAnalyzerProcessor::stopTimeoutMs);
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
};
