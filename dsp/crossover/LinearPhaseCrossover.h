#pragma once

#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/DelayLine.h"
#include "dsp/crossover/LinearPhaseStage.h"

// The linear-phase crossover of the side signal:
//   s_out = (1 − G) × forward-backward filtered side + G × delayed side,
// with the mid and the residual gain delayed by the same latency L + T
// (L = round(0.1 × fs), T = floor(L / 2): 6615 samples at 44.1 kHz).
// A redesign waits for stageA's next block boundary, then fades in over
// `fadeLength` samples while stageB keeps producing the old filter's output.
//
// The two stages trade roles instead of copying state: a redesign makes the
// running stage the old filter (stageB), untouched, and the idle stage the
// new one (stageA). The idle stage has kept the block being collected in step
// all along, so it only takes the running stage's memories and reads its
// completed blocks until its own come.
class LinearPhaseCrossover
{
public:
    BiquadCascade nextDesign;         // the newest design
    bool redesignPending = false;     // a design arrived during a fade
    int fadeCounter = 0;
    int fadeLength = 0;               // round(0.1 × sample rate)
    bool waitingForSwitch = false;    // stageA has not yet switched to the new design
    int slopeIndex = 0;
    double normalisedFrequency = 0.0;
    double order = 0.0;
    DelayLine midDelay;
    DelayLine unfilteredSideDelay;
    DelayLine gainDelay;

    LinearPhaseCrossover() = default;
    LinearPhaseCrossover (const LinearPhaseCrossover& other);
    LinearPhaseCrossover& operator= (const LinearPhaseCrossover& other);

    // The running filter, always the newest design.
    LinearPhaseStage& stageA() noexcept { return stages[newest]; }
    const LinearPhaseStage& stageA() const noexcept { return stages[newest]; }

    // The old filter during a fade; otherwise idle, keeping the collected input in step.
    LinearPhaseStage& stageB() noexcept { return stages[1 - newest]; }
    const LinearPhaseStage& stageB() const noexcept { return stages[1 - newest]; }

    // Block length and fade length from the rate; the three delays take the
    // latency, keeping their history. Allocates (message thread). A changed
    // block length clears the stages and ends any fade, installing the newest design.
    void prepare (double sampleRate);

    void setFilter (int index, double normalisedFrequency);

    void process (MonoChunk& s, MonoChunk& m, const MonoChunk& G) noexcept;

    // Keeps stageA filled without producing output (while the minimum-phase
    // crossover is the active one).
    void feed (const MonoChunk& s) noexcept;

    // feed() plus the mid, the side and the residual gain pushed into the three
    // delays, so the whole crossover holds current audio when it becomes active.
    void feed (const MonoChunk& s, const MonoChunk& m, const MonoChunk& G) noexcept;

    // Ends any fade and waiting, with the newest design running at once: for
    // when the old design was never heard. The collected audio is kept.
    void installDesignNow() noexcept;

    // Both stages reset, fades ended, the three delays zeroed. A design still
    // waiting for a fade to end is installed now.
    void reset() noexcept;

    unsigned getLatency() const noexcept { return stageA().getLatency(); }
    double getOrder() const noexcept { return order; }
    int getSlopeIndex() const noexcept { return slopeIndex; }
    double getNormalisedFrequency() const noexcept { return normalisedFrequency; }

    // round(0.1 × fs) + floor(round(0.1 × fs) / 2).
    static unsigned latencyForSampleRate (double sampleRate) noexcept;

private:
    void startSwitch() noexcept;
    void endFadeWithNewestDesign() noexcept;

    LinearPhaseStage stages[2];
    int newest = 0;
};
