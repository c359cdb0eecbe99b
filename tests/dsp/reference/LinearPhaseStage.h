#pragma once

#include "dsp/engine/AudioChunks.h"
#include "tests/dsp/reference/BiquadCascade.h"

#include <vector>

namespace reference
{
// One running instance of the forward-backward filter. Input is collected in
// blocks of L samples; each complete block is filtered backwards (with a tail
// of up to T = floor(L/2) samples that reaches back before the block) and
// overlap-added, then the stream runs forwards through the same cascade. The
// result is the input filtered by the cascade's magnitude squared with no phase
// distortion, delayed by exactly L + T samples. Coefficient changes wait for a
// block boundary so that each block is filtered by one design both ways.
class LinearPhaseStage
{
public:
    std::vector<double> block;              // L input samples being collected
    std::vector<double> halves[2];          // output buffers of L + T, used alternately
    int currentHalf = 0;                    // the half being read out
    unsigned blockLength = 0;               // L
    unsigned tailLength = 0;                // T = floor(L / 2)
    unsigned position = 0;                  // inside the block
    BiquadCascade cascade;                  // run forwards with memory
    BiquadCascade pendingCascade;           // to switch to at the next block boundary
    bool switchPending = false;
    std::vector<double> tailWindow;         // fade-out of the tail, T entries

    LinearPhaseStage();

    // Nothing when L equals the block length; otherwise buffers resized, the
    // stage reset and the tail window recomputed. Allocates.
    void setBlockLength (unsigned newBlockLength);

    // Filters in place with latency L + T; true when the stage switched to the
    // pending coefficients in this call. Without a block length the chunk
    // passes unchanged (and a pending switch happens at once).
    bool process (MonoChunk& x) noexcept;

    // Collects the chunk as process() would, without filtering and without
    // output: completed blocks go into the next half as they are. The cascade's
    // memories are then left as a pass-through filter would leave them.
    void feed (const MonoChunk& x) noexcept;

    // feed() without touching the memories: keeps an old filter's collected
    // input in step while the crossover is fed (a mend the product also has:
    // the old filter once lagged behind by whatever was fed during a fade).
    void collect (const MonoChunk& x) noexcept;

    // Asks for a switch to `design` at the next block boundary.
    void requestSwitch (const BiquadCascade& design);

    // Applies a pending switch now, with the memories at rest as at a block
    // boundary; the collected input is kept. True when there was one.
    bool applyPendingSwitch() noexcept;

    // Takes over another stage's collected input, output halves, read position,
    // coefficients and (when the section counts agree) cascade memories.
    void copyStateFrom (const LinearPhaseStage& other);

    // A pending switch is applied at once; cascade memories cleared; position
    // and half 0; both halves zeroed.
    void reset() noexcept;

    unsigned getLatency() const noexcept { return blockLength + tailLength; }

private:
    void completeBlock() noexcept;

    // Swaps halves; the next half gets T zeros for the tail, then the block.
    double* storeBlockInNextHalf() noexcept;

    BiquadCascade backwardPass; // scratch copy for the backward pass, kept to avoid allocating per block
};
} // namespace reference
