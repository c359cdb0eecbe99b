#pragma once

#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/InstructionSet.h"

#include <array>

// The backward filter of the linear-phase crossover seen as a linear system
// with a small state: the memories of its cascade. Because the filter is
// linear, a long backward pass can be cut into pieces: each piece is run from
// rest when its input arrives (which yields the state it leaves behind), and
// the state that the rest of the block hands into a piece is carried back
// across whole pieces with one matrix per piece length. This holds those
// matrices for one design; they are computed once per design (a few thousand
// operations, no allocation).
//
// The state is the cascade's memories: the last two inputs of the first
// section, then the last two outputs of every section (a later section's
// input memories are the previous section's output memories), padded with
// zeros to eight values. Each pair (m1, m2) is held as (m1, m1 − m2), and the
// pieces are run in that form too: y = y1 + Δ with
//   Δ = (a1 + a2 − 1)·y1 − a2·(y1 − y2) + b0·x + (b1 + b2)·x1 − b2·(x1 − x2),
// the same filter as y = b0·x + b1·x1 + b2·x2 + a1·y1 + a2·y2. At the low
// crossover frequencies m1 ≈ m2, and the direct form loses the small
// difference in the rounding of the large values; carried on its own, it
// keeps every piece, and the sums across pieces, accurate.
namespace CascadeStateSpace
{
    constexpr unsigned maxDimensions = 2 + 2 * BiquadCascade::maxSections;
    static_assert (maxDimensions == 8);

    // Pieces of the block: 32 samples, and 8 of those.
    constexpr unsigned segmentLength = 32;
    constexpr unsigned segmentsPerGroup = 8;
    constexpr unsigned groupLength = segmentLength * segmentsPerGroup;

    struct alignas (64) State
    {
        std::array<double, maxDimensions> v {};
    };

    // Column d is the image of the d-th unit state.
    struct alignas (64) Matrix
    {
        std::array<State, maxDimensions> columns {};
    };

    // The cascade's coefficients for the difference form above.
    struct DifferenceForm
    {
        struct Section
        {
            double b0 = 1.0, inputSum = 0.0, inputDifference = 0.0, outputSum = 0.0, outputDifference = 0.0;
        };

        unsigned count = 0;
        std::array<Section, BiquadCascade::maxSections> sections {};

        void setFrom (const BiquadCascade& cascade) noexcept;
    };

    struct Design
    {
        DifferenceForm filter;
        unsigned dimensions = 4;
        Matrix segmentStep;                 // zero input over segmentLength samples
        Matrix groupStep;                   // zero input over groupLength samples
        // Zero input over j pieces, j < segmentsPerGroup (the identity first):
        // the states at the pieces of a group, independent of each other.
        std::array<Matrix, segmentsPerGroup> segmentPowers;
        // State after an impulse followed by j zeros, j < segmentLength: the
        // end state of a piece run from rest is the sum of these weighted by
        // its samples.
        std::array<State, segmentLength> impulseStates {};
        // Output at step m (m < segmentLength) of the zero-input response of
        // the d-th unit state: [d][m].
        alignas (64) std::array<std::array<double, segmentLength>, maxDimensions> zeroInputOutput {};

        // Everything above for the coefficients of `cascade` (its memories
        // are ignored). About 7 µs, most of it the responses in extended precision.
        void setFrom (const BiquadCascade& cascade) noexcept;

    private:
        void setImpulseStates() noexcept;
        void setResponsesAndSteps() noexcept;
    };

    // out = m · s
    void multiply (const Matrix& m, const State& s, State& out) noexcept;

    // Carries states back across pieces: out[count − 1] = start, and
    // out[i] = m · out[i + 1] + ends[i + 1] down to i = 0 (ends[0] unused).
    void carryBack (const Matrix& m, const State& start, const State* ends, unsigned count, State* out) noexcept;

    // The backward pass over x[0 … n) in place, from x[n − 1] down to x[0],
    // starting from `state`, which it leaves as the state after x[0].
    void runBackward (const DifferenceForm& filter, State& state, double* x, unsigned n) noexcept;

    // The end states of that pass from rest over the pieces [first, end) of a
    // block of `length` samples (the last piece may be short), as weighted
    // sums of their samples: several times faster than running them, and as
    // accurate at these lengths.
    void endStatesFromRest (const Design& design, const double* block, unsigned length,
                            unsigned first, unsigned end, State* ends) noexcept;

    // The end state from rest of each group [firstGroup, endGroup) of a block
    // with `segments` pieces, from its pieces' end states: the sum of each
    // piece's end state carried back across the pieces before it.
    void groupEndsFromSegments (const Design& design, const State* segmentEnds, unsigned segments,
                                unsigned firstGroup, unsigned endGroup, State* groupEnds) noexcept;

    // The first n (≤ segmentLength) outputs of the zero-input response from a state.
    void zeroInputResponse (const Design& design, const State& state, double* out, unsigned n) noexcept;

    // The backward tail of a block: the zero-input response from `start` (the
    // state after the block's first sample) for up to `length` samples,
    // written backwards from `reversed` down (value c at reversed[−c]). It
    // stops at the first change of sign after a half-wave whose largest
    // magnitude stayed below `silence`; the first half-wave starts with
    // |lastOutput|, a zero counts as negative. Returns the number of values
    // kept: `length` when it ran to its end.
    unsigned scanTail (const Design& design, const State& start, double lastOutput, unsigned length,
                       double silence, double* reversed) noexcept;

    // Which instructions the sums and the tail use: the best the processor
    // offers (SSE2 is always there; AVX2 with FMA, AVX-512 when present).
    using InstructionSet = ::InstructionSet;
    InstructionSet getInstructionSet() noexcept;

    // For tests: use `set` (when the processor has it) until called again.
    // Returns the set in use afterwards.
    InstructionSet useInstructionSet (InstructionSet set) noexcept;
} // namespace CascadeStateSpace
