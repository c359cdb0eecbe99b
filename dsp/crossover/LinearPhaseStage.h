#pragma once

#include "dsp/crossover/CascadeStateSpace.h"
#include "dsp/engine/AudioChunks.h"
#include "dsp/filters/BiquadCascade.h"

#include <vector>

// One running instance of the forward-backward filter. Input is collected in
// blocks of L samples; each complete block is filtered backwards (with a tail
// of up to T = floor(L/2) samples that reaches back before the block) and
// overlap-added, then the stream runs forwards through the same cascade. The
// result is the input filtered by the cascade's magnitude squared with no phase
// distortion, delayed by exactly L + T samples. Coefficient changes wait for a
// block boundary so that each block is filtered by one design both ways.
//
// The backward pass is spread over the chunks instead of being run at once
// when a block completes: every 32 samples that arrive are run backwards from
// rest, which only yields the filter state they leave behind (a weighted sum,
// CascadeStateSpace). The block's first read (the chunk after the one that
// completes it, when the block completes at a chunk's end) carries the states
// back across groups of 256 samples, which gives the state at the start of
// every group, and computes the tail (from the state at the block's start)
// and checks it for its early stop. Each piece of 32 samples is then filtered
// backwards in place, from its exact entering state, just before it is read.
// The numbers are those of one continuous backward pass, up to rounding.
//
// A redesign builds the new design's tables at once (in the chunk that asks
// for it) and needs its sums of the block collected so far: they are caught
// up a few hundred pieces per chunk, the rest when the block completes.
//
// Output buffers ("halves") hold L + T values: T tail places, then the block.
// The block being collected is written straight into the half that is not
// being read out (its tail places are free and its block places are read
// before they are overwritten), so a completed block is never copied.
//
// Threads: setBlockLength allocates (message thread); everything else is for
// the audio thread and allocates nothing.
class LinearPhaseStage
{
public:
    // What a completed block holds, for reading it out.
    struct BlockRecord
    {
        enum class Kind
        {
            silent,    // every value 0
            raw,       // the block as collected, no tail (fed, or collected while idle)
            filtered   // backward filtered, values computed just before they are read
        };

        Kind kind = Kind::silent;
        int half = 0;                                   // which output buffer it lives in
        CascadeStateSpace::DifferenceForm filter;       // the backward filter
        CascadeStateSpace::Matrix segmentStep;          // of that design

        // Collecting: end states from rest of each piece and each group.
        std::vector<CascadeStateSpace::State> segmentEnds, groupEnds;
        unsigned segmentsSummed = 0, groupsSummed = 0;

        // Completed: the state handed into each group from the later side, and
        // into each piece of the group being read.
        std::vector<CascadeStateSpace::State> groupEntering;
        CascadeStateSpace::State segmentEntering[CascadeStateSpace::segmentsPerGroup];
        unsigned groupsEntered = 0;                     // groups whose piece states are known
        unsigned segmentsReady = 0;                     // pieces filtered in place
        unsigned tailReady = 0;                         // tail places final
        unsigned tailEnd = 0;                           // tail samples kept before the early stop (T when none)
        bool tailWindowed = false;

        // Completed, but the backward pass not yet finished (the carries and
        // the tail): done by the first read, by a redesign, or before the
        // record is reused, whichever comes first.
        bool finishPending = false;
    };

    // Where the stage reads a completed block from: one of its own records, or
    // (while a redesign hands over between two stages) one of its partner's.
    struct RecordView
    {
        LinearPhaseStage* owner = nullptr;              // null: this stage
        int record = 0;
    };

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
    // memories are then left as a pass-through filter would leave them. The
    // block's sums keep up (a fraction of a microsecond per chunk), so that a
    // switch to process() just before the block completes does not have to
    // sum the whole block at once.
    void feed (const MonoChunk& x) noexcept;

    // Whether a stage that only collects keeps its block's sums up: it does
    // when it will be heard again (process()) before the block completes.
    enum class Sums { skipped, keptUp };

    // Keeps the collected input in step with a partner stage while this one is
    // not heard; nothing is filtered and the memories are left alone.
    void collect (const MonoChunk& x, Sums sums = Sums::skipped) noexcept;

    // Asks for a switch to `design` at the next block boundary. The block being
    // collected is filtered backwards by that design when it completes.
    void requestSwitch (const BiquadCascade& design) noexcept;

    // Applies a pending switch now, with the memories at rest as at a block
    // boundary; the collected input is kept. True when there was one.
    bool applyPendingSwitch() noexcept;

    // For a redesign handed over between two stages: this (idle) stage takes
    // the running stage's coefficients and memories and reads the running
    // stage's completed blocks until its own come; its own collected input,
    // kept in step by collect(), stays. No block of samples is copied. Then,
    // as requestSwitch, it asks for `newDesign` at the next block boundary.
    void takeOverFrom (LinearPhaseStage& running, const BiquadCascade& newDesign) noexcept;

    // A pending switch is applied at once; cascade memories cleared; position
    // and half 0; both halves zeroed.
    void reset() noexcept;

    unsigned getLatency() const noexcept { return blockLength + tailLength; }

    // The values of the half being read out, all computed now (for checks).
    const std::vector<double>& computeCurrentHalf() noexcept;

    // After a copy of two partner stages, their views of each other point
    // from `from` to `to`.
    void relinkPartner (const LinearPhaseStage* from, LinearPhaseStage* to) noexcept;

private:
    using State = CascadeStateSpace::State;

    BlockRecord& recordOf (const RecordView& view) noexcept;
    LinearPhaseStage& ownerOf (const RecordView& view) noexcept { return view.owner != nullptr ? *view.owner : *this; }
    BlockRecord& collectingRecord() noexcept { return records[collecting]; }
    double* collectingBlock() noexcept { return halves[1 - currentHalf].data() + tailLength; }

    // The output samples [first, first + n) of the block period, overlap-added.
    void readOutput (double* out, unsigned first, unsigned n) noexcept;
    void ensureReady (const RecordView& view, unsigned endIndex) noexcept;
    void computeTail (BlockRecord& record, double* half, unsigned endIndex) noexcept;
    void computeSegment (BlockRecord& record, double* half, unsigned segment) noexcept;
    void enterGroup (BlockRecord& record, unsigned group) noexcept;

    // Runs arriving pieces of the collected block from rest (catching up when
    // the design changed); with `complete` the partial last piece too.
    void sumCollected (bool complete) noexcept;
    void sumGroups (BlockRecord& record, unsigned groups) noexcept;

    void writeInput (const double* x, unsigned n) noexcept;
    void completeBlock (BlockRecord::Kind kind) noexcept;
    void finishBackwardPass (BlockRecord& record) noexcept;
    void scanTail (BlockRecord& record, const State& start, double lastOutput) noexcept;
    void restartCollecting() noexcept;
    const BiquadCascade& collectingDesign() const noexcept { return switchPending ? pendingCascade : cascade; }

    unsigned numSegments() const noexcept;
    unsigned numGroups() const noexcept;
    unsigned segmentSize (unsigned segment) const noexcept;

    BlockRecord records[3];
    int collecting = 0, current = 1, previous = 2;  // own records by role
    RecordView readCurrent { nullptr, 1 }, readPrevious { nullptr, 2 };
    CascadeStateSpace::Design design;               // of the block being collected
};
