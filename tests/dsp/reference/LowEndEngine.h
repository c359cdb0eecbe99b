#pragma once

#include "dsp/engine/AudioChunks.h"
#include "tests/dsp/reference/BiquadSection.h"
#include "tests/dsp/reference/CorrelationMeter.h"
#include "dsp/filters/DelayLine.h"
#include "dsp/engine/FilterCurveParams.h"
#include "dsp/engine/Ramp.h"
#include "tests/dsp/reference/LinearPhaseCrossover.h"
#include "tests/dsp/reference/MinimumPhaseCrossover.h"
#include "tests/dsp/reference/OnePoleFilter.h"
#include "tests/dsp/reference/StereoBiquadSection.h"

#include <cstdint>

// A frozen copy of the signal path as it computed before it was reworked for
// speed (the linear-phase backward pass spread over the chunks, filters run
// side by side, the minimum-phase path trimmed). It is never built into the
// product: the tests run it next to the product's engine to show that the
// numbers stayed the same. The analyser is left out (it does not touch the
// audio), and the pieces the rework left untouched (the ramp, the sliding
// windows) are the product's own; everything else is as it was.
namespace reference
{
// The product's signal path. Each chunk of at most 32 stereo frames is split
// into mid and side; the side feeds the spectrum analyser; optional even/odd
// harmonics and a reflected copy of the low side are added; the crossover
// removes the side below the crossover frequency (minimum or linear phase);
// an optional level-dependent boost of the low mid restores the energy that
// was removed; then the side takes the width gain, both correlations are
// measured, bypass cross-fades against the dry signal, and left/right are
// rebuilt.
//
// Threads: processBlock, the setters and the queries run on the audio thread,
// or on the message thread while the audio thread is held off (the processor's
// callback lock). prepare and reset run on the message thread only; they are
// the only operations that allocate.
class LowEndEngine
{
public:
    LowEndEngine();

    // Sizes every delay, ramp, window and the analyser for the rate, and
    // redesigns the frequency-dependent filters for it.
    void prepare (double sampleRate);

    // Clears every memory, delay and meter and ends the running fades.
    void reset();

    // Processes the chunk in place. `bypassedCall` is the host's bypassed
    // processing; with `analyserOff` the analyser is not fed.
    void processBlock (StereoChunk& chunk, bool bypassedCall, bool analyserOff) noexcept;

    // Crossover frequency in Hz, slope 0 … 1 (3 … 24 dB per octave) and the
    // linear gain of the side that remains below the crossover.
    void setFilter (double frequencyHz, double slope, double residualGain) noexcept;

    void setBypass (bool shouldBypass) noexcept { bypass = shouldBypass; }

    void setEffects (bool dynamic, bool reflect, bool even, bool odd, double energyFactor) noexcept;

    // Switching to linear phase, or switching fixed latency on, makes the
    // latency path active; its buffers then start clean and the crossover that
    // becomes active is designed at once for the current frequency and slope.
    void setLinearPhase (bool shouldUseLinearPhase) noexcept;
    void setFixedLatency (bool shouldUseFixedLatency) noexcept;

    void setWidthGain (double gain) noexcept;

    // The linear-phase latency while linear phase or fixed latency is on, else 0.
    int getLatency() const noexcept;

    // The processor's path for a mono input: delays the chunk by the latency
    // (whichever mode causes it), so a mono input lines up with the latency
    // the host is told.
    void processMonoDelay (MonoChunk& chunk) noexcept;

    FilterCurveParams getFilterCurveParams() const noexcept;

    // True once after the filter curve changed; the caller hands the curve to
    // the editor.
    bool takeFilterCurveChanged() noexcept;
    bool hasFilterCurveChanged() const noexcept { return filterCurveChanged; }
    void markFilterCurveChanged() noexcept { filterCurveChanged = true; }

    double getInputCorrelation() const noexcept  { return inputMeter.getCorrelation(); }
    double getOutputCorrelation() const noexcept { return outputMeter.getCorrelation(); }

    // The last smoothed excess ratio of the dynamic stage (0 … about 0.995).
    double getDynamicGain() const noexcept { return dynamicGain; }

    // Kept by the processor: true while it feeds stereo input. Not read here.
    bool isStereo() const noexcept { return stereo; }
    void setStereo (bool isStereoInput) noexcept { stereo = isStereoInput; }

    bool isLinearPhase() const noexcept { return linearPhase; }
    bool isFixedLatency() const noexcept { return fixedLatency; }
    bool isBypassed() const noexcept { return bypass; }
    double getSampleRate() const noexcept { return sampleRate; }

    // Input samples of this magnitude or more (and NaN, infinities) silence
    // their chunk before it reaches any filter.
    static constexpr double inputLimit = 100000.0;

private:
    bool isLatencyPathActive() const noexcept { return linearPhase || fixedLatency; }

    void designFilters() noexcept;
    void designActiveCrossoverNow() noexcept;
    void onModeChanged (bool latencyPathWasActive, bool linearPhaseWasOn, bool fixedLatencyWasOn) noexcept;
    void clearLatencyPath() noexcept;
    void clearHarmonicsMemories() noexcept;
    void clearReflectMemories() noexcept;
    void clearDynamicMemories() noexcept;
    void trackSilence (const StereoChunk& input, unsigned n) noexcept;
    void settleAfterSilence (const StereoChunk& output, unsigned n) noexcept;

    void processBypassed (MonoChunk& m, MonoChunk& s) noexcept;
    void processHarmonics (MonoChunk& m, MonoChunk& s) noexcept;
    void processReflect (MonoChunk& m, const MonoChunk& s) noexcept;
    void computeResidualGain (MonoChunk& gain, unsigned n) noexcept;
    void processCrossover (MonoChunk& m, MonoChunk& s, MonoChunk& drySide, const MonoChunk& gain) noexcept;
    void processDynamic (MonoChunk& m, const MonoChunk& s, const MonoChunk& drySide) noexcept;

    bool stereo = true;
    MinimumPhaseCrossover minPhase;
    LinearPhaseCrossover linPhase;
    bool linearPhase = false;
    DelayLine drySideDelay;
    DelayLine dryMidAlignDelay, drySideAlignDelay;
    DelayLine midFixedDelay, sideFixedDelay;
    double frequency = 10.0;
    double residualGain = 0.0;
    double curveOrder = 0.0;
    int slopeIndex = 0;
    bool filterSet = false;   // a design has been asked for since construction
    OnePoleFilter residualSmoother;
    double sampleRate = 0.0;
    bool filterCurveChanged = false;
    bool fixedLatency = false;
    double widthGain = 1.0;
    bool bypass = false;
    Ramp bypassRamp;
    bool even = false, odd = false, reflect = false;
    StereoBiquadSection harmonicsPreFilter, harmonicsPostFilter;
    BiquadSection midAllPass, sideAllPass;
    DelayLine reflectDelayShort, reflectDelayLong;
    BiquadSection reflectLowPass, reflectHighPass;
    double energyFactor = 1.0;
    Ramp harmonicsRamp, dynamicRamp;
    OnePoleFilter dynamicLowPass;
    OnePoleFilter attackFilter, releaseFilter;
    double dynamicGain = 0.0;
    BiquadSection removedEnergyFilter, midEnergyFilter;
    CorrelationMeter inputMeter, outputMeter;

    // Whether each optional stage ran in the previous chunk: a stage that
    // starts again starts from clean memories, never from audio it saw
    // before it stopped.
    bool harmonicsRunning = false, reflectRunning = false, dynamicRunning = false;

    // The shapers the harmonics ramp fades out once both switches are off.
    bool fadingEven = false, fadingOdd = false;

    // Exact-zero input samples in a row. Long digital silence with an output
    // far below anything audible ends the filters' decay at exact zero
    // instead of letting slow poles creep down for minutes.
    std::uint64_t silentInputSamples = 0;
    bool settledInSilence = false;
    double inputPeakSinceRest = 0.0;

    // Set when chunks went by without feeding the latency path (the mono
    // path): its buffers are cleared before they are read again.
    bool latencyPathStale = false;
};
} // namespace reference
