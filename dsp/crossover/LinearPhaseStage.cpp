#include "dsp/crossover/LinearPhaseStage.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace CascadeStateSpace;

namespace
{
    // Below this a tail half-wave counts as silence (−120 dB).
    constexpr double tailSilence = 1e-6;

    // Blocks too short to leave a whole piece between reading and writing a
    // half are filtered completely when they complete.
    constexpr unsigned shortestSpreadBlock = 2 * segmentLength;

    // After a redesign the collected part of the block is summed again with
    // the new design, this many pieces per call at most (2-4 µs with AVX2 or
    // AVX-512), so that no single chunk carries it (what is left is summed
    // when the block completes).
    constexpr unsigned catchUpSegments = 256;
} // namespace

LinearPhaseStage::LinearPhaseStage()
{
    design.setFrom (cascade);
}

unsigned LinearPhaseStage::numSegments() const noexcept
{
    return (blockLength + segmentLength - 1) / segmentLength;
}

unsigned LinearPhaseStage::numGroups() const noexcept
{
    return (blockLength + groupLength - 1) / groupLength;
}

unsigned LinearPhaseStage::segmentSize (unsigned segment) const noexcept
{
    return std::min (segmentLength, blockLength - segment * segmentLength);
}

void LinearPhaseStage::setBlockLength (unsigned newBlockLength)
{
    if (newBlockLength == blockLength)
        return;

    blockLength = newBlockLength;
    tailLength = newBlockLength / 2;

    for (auto& half : halves)
        half.assign (blockLength + tailLength, 0.0);

    for (auto& record : records)
    {
        record.segmentEnds.assign (numSegments(), {});
        record.groupEnds.assign (numGroups(), {});
        record.groupEntering.assign (numGroups(), {});
    }

    reset();

    tailWindow.resize (tailLength);
    for (unsigned c = 0; c < tailLength; ++c)
        tailWindow[c] = (1.0 - std::cos ((0.5 - (double) c / blockLength) * 2.0 * std::numbers::pi)) / 2.0;
}

//==============================================================================
bool LinearPhaseStage::process (MonoChunk& x) noexcept
{
    if (blockLength == 0)
        return applyPendingSwitch();

    bool switched = false;
    const unsigned n = x.count;
    double out[chunkCapacity];

    // The chunk is cut where a block completes, and for short blocks also so
    // that every place of a half is read before it is written.
    const unsigned longestRun = std::max (1u, blockLength - tailLength);

    for (unsigned done = 0; done < n;)
    {
        const unsigned run = std::min ({ n - done, blockLength - position, longestRun });
        readOutput (out + done, position, run);
        writeInput (x.samples + done, run);
        sumCollected (false);
        done += run;

        if (position == blockLength)
        {
            if (applyPendingSwitch())
                switched = true;

            completeBlock (BlockRecord::Kind::filtered);
        }
    }

    std::copy_n (out, n, x.samples);
    cascade.processBlock (x);
    return switched;
}

void LinearPhaseStage::collect (const MonoChunk& x, Sums sums) noexcept
{
    if (blockLength == 0)
        return;

    for (unsigned done = 0; done < x.count;)
    {
        const unsigned run = std::min (x.count - done, blockLength - position);
        writeInput (x.samples + done, run);
        done += run;

        if (sums == Sums::keptUp)
            sumCollected (false);

        if (position == blockLength)
            completeBlock (BlockRecord::Kind::raw);
    }
}

void LinearPhaseStage::feed (const MonoChunk& x) noexcept
{
    const unsigned n = x.count;
    if (n == 0)
        return;

    collect (x, Sums::keptUp);

    // As a pass-through filter would have left them after this chunk.
    const double last = x[n - 1];
    const double beforeLast = n >= 2 ? x[n - 2] : cascade.getSection (0).x1;

    for (unsigned k = 0; k < cascade.getNumSections(); ++k)
    {
        auto& section = cascade.getSection (k);
        section.x1 = section.y1 = last;
        section.x2 = section.y2 = beforeLast;
    }
}

void LinearPhaseStage::writeInput (const double* x, unsigned n) noexcept
{
    std::copy_n (x, n, collectingBlock() + position);
    position += n;
}

//==============================================================================
void LinearPhaseStage::requestSwitch (const BiquadCascade& newDesign) noexcept
{
    pendingCascade.copyCoefficients (newDesign);
    switchPending = true;
    restartCollecting();
}

bool LinearPhaseStage::applyPendingSwitch() noexcept
{
    if (! switchPending)
        return false;

    // The block being collected was already summed with this design.
    cascade.copyCoefficients (pendingCascade);
    cascade.setToRest();
    switchPending = false;
    return true;
}

void LinearPhaseStage::restartCollecting() noexcept
{
    // A completed block not yet read still needs the design it was summed with.
    for (auto& record : records)
        if (record.finishPending)
            finishBackwardPass (record);

    // Every table of the new design at once (about 7 µs), and the first part
    // of catching up, in the chunk that asks for it: the chunk that completes
    // the block may have to catch up on the rest, and the one after that run
    // the tail.
    design.setFrom (collectingDesign());
    auto& record = collectingRecord();
    record.segmentsSummed = 0;
    record.groupsSummed = 0;
    sumCollected (false);
}

void LinearPhaseStage::takeOverFrom (LinearPhaseStage& running, const BiquadCascade& newDesign) noexcept
{
    jassert (running.blockLength == blockLength && running.position == position);

    // The running stage's pending design is replaced by the new one at once.
    cascade = running.cascade;

    auto borrowed = [this, &running] (RecordView view) -> RecordView
    {
        if (view.owner == nullptr)
            view.owner = &running;
        else if (view.owner == this)
            view.owner = nullptr;
        return view;
    };

    readCurrent = borrowed (running.readCurrent);
    readPrevious = borrowed (running.readPrevious);

    // One restart, for the new design: the summing tables are prepared once.
    requestSwitch (newDesign);
}

void LinearPhaseStage::relinkPartner (const LinearPhaseStage* from, LinearPhaseStage* to) noexcept
{
    for (auto* view : { &readCurrent, &readPrevious })
        if (view->owner == from)
            view->owner = to == this ? nullptr : to;
}

void LinearPhaseStage::reset() noexcept
{
    if (switchPending)
    {
        cascade.copyCoefficients (pendingCascade);
        switchPending = false;
    }

    cascade.clearMemories();
    position = 0;
    currentHalf = 0;
    for (auto& half : halves)
        std::fill (half.begin(), half.end(), 0.0);

    collecting = 0;
    current = 1;
    previous = 2;
    for (auto& record : records)
    {
        record.kind = BlockRecord::Kind::silent;
        record.finishPending = false;
    }

    records[collecting].half = 1;
    records[current].half = 0;
    records[previous].half = 1;
    readCurrent = { nullptr, current };
    readPrevious = { nullptr, previous };
    restartCollecting();
}

//==============================================================================
void LinearPhaseStage::sumCollected (bool complete) noexcept
{
    auto& record = collectingRecord();
    const double* block = collectingBlock();
    const unsigned summed = record.segmentsSummed;
    const unsigned segments = complete ? numSegments()
                                       : std::min (position / segmentLength, summed + catchUpSegments);

    if (summed < segments)
    {
        endStatesFromRest (design, block, blockLength, summed, segments, record.segmentEnds.data());
        record.segmentsSummed = segments;
    }

    sumGroups (record, complete ? numGroups() : record.segmentsSummed / segmentsPerGroup);
}

void LinearPhaseStage::sumGroups (BlockRecord& record, unsigned groups) noexcept
{
    // A group's end state from rest: its pieces' end states carried back
    // across the pieces before them.
    if (record.groupsSummed >= groups)
        return;

    groupEndsFromSegments (design, record.segmentEnds.data(), numSegments(), record.groupsSummed, groups,
                           record.groupEnds.data());
    record.groupsSummed = groups;
}

void LinearPhaseStage::completeBlock (BlockRecord::Kind kind) noexcept
{
    if (kind == BlockRecord::Kind::filtered)
        sumCollected (true);

    // The completed block's half is where the next block will be collected:
    // every piece that is not read last (as the earlier block, places L and
    // on, which the collecting block reaches only after they are read) has
    // to be filtered now. Reading did that already, unless the block was
    // only fed or collected.
    if (records[current].kind == BlockRecord::Kind::filtered)
        ensureReady ({ nullptr, current }, blockLength);

    const int freed = previous;
    previous = current;
    current = collecting;
    collecting = freed;
    currentHalf = 1 - currentHalf;
    records[collecting].half = 1 - currentHalf;

    readPrevious = readCurrent;
    readCurrent = { nullptr, current };
    position = 0;

    auto& record = records[current];
    record.kind = kind;
    record.tailReady = 0;

    if (kind == BlockRecord::Kind::filtered)
    {
        // The rest of the backward pass waits for the block's first read (the
        // next chunk, when the block completes at a chunk's end): after a
        // late redesign the completing chunk has to catch up on the block
        // with the new design, and the old design's stage completes its
        // block in the same chunk.
        record.finishPending = true;
        if (blockLength < shortestSpreadBlock)
            finishBackwardPass (record);
    }
    else
    {
        record.tailEnd = 0; // no tail: its places read as zeros
        record.segmentsReady = numSegments();
    }

    records[collecting].segmentsSummed = 0;
    records[collecting].groupsSummed = 0;
}

void LinearPhaseStage::finishBackwardPass (BlockRecord& record) noexcept
{
    record.finishPending = false;
    sumGroups (record, numGroups());

    record.filter = design.filter;
    record.segmentStep = design.segmentStep;

    // The state handed into each group: the backward pass starts at rest after
    // the block's end and crosses every later group.
    carryBack (design.groupStep, {}, record.groupEnds.data(), numGroups(), record.groupEntering.data());

    record.groupsEntered = 0;
    record.segmentsReady = 0;

    // The first piece now: its last output starts the tail's first half-wave
    // and the state it leaves starts the tail.
    double* const half = halves[record.half].data();
    enterGroup (record, 0);
    State state = record.segmentEntering[0];
    runBackward (record.filter, state, half + tailLength, segmentSize (0));
    record.segmentsReady = 1;

    scanTail (record, state, half[tailLength]);

    if (blockLength < shortestSpreadBlock)
    {
        for (unsigned q = 1; q < numSegments(); ++q)
            computeSegment (record, half, q);
        computeTail (record, half, tailLength);
    }
}

void LinearPhaseStage::scanTail (BlockRecord& record, const State& start, double lastOutput) noexcept
{
    // The tail: the filter rings on backwards into the T places before the
    // block. It ends at the first sign change after a half-wave that stayed
    // below −120 dB (the first half-wave starts with the block's last
    // output); a zero output counts as negative. The window, or the zeros
    // after an early stop, are applied as the values are read.
    double* const reversed = halves[record.half].data() + tailLength - 1;
    record.tailEnd = CascadeStateSpace::scanTail (design, start, lastOutput, tailLength, tailSilence, reversed);
    record.tailWindowed = record.tailEnd == tailLength;
}

//==============================================================================
LinearPhaseStage::BlockRecord& LinearPhaseStage::recordOf (const RecordView& view) noexcept
{
    return ownerOf (view).records[view.record];
}

void LinearPhaseStage::readOutput (double* out, unsigned first, unsigned n) noexcept
{
    const unsigned L = blockLength;
    const unsigned T = tailLength;

    ensureReady (readCurrent, first + n);
    const double* const latest = ownerOf (readCurrent).halves[recordOf (readCurrent).half].data() + first;

    const unsigned overlapping = first < T ? std::min (n, T - first) : 0;
    if (overlapping == 0)
    {
        std::copy_n (latest, n, out);
        return;
    }

    ensureReady (readPrevious, L + first + overlapping);
    const double* const earlier = ownerOf (readPrevious).halves[recordOf (readPrevious).half].data() + L + first;

    for (unsigned i = 0; i < overlapping; ++i)
        out[i] = latest[i] + earlier[i];
    std::copy (latest + overlapping, latest + n, out + overlapping);
}

void LinearPhaseStage::ensureReady (const RecordView& view, unsigned endIndex) noexcept
{
    auto& record = recordOf (view);
    if (record.kind == BlockRecord::Kind::silent)
        return;

    auto& owner = ownerOf (view);
    if (record.finishPending)
        owner.finishBackwardPass (record);

    double* const half = owner.halves[record.half].data();
    const unsigned T = tailLength;

    if (record.tailReady < T && endIndex > record.tailReady)
        owner.computeTail (record, half, std::min (endIndex, T));

    if (endIndex <= T)
        return;

    const unsigned needed = (endIndex - T + segmentLength - 1) / segmentLength;
    while (record.segmentsReady < needed)
        owner.computeSegment (record, half, record.segmentsReady);
}

void LinearPhaseStage::computeTail (BlockRecord& record, double* half, unsigned endIndex) noexcept
{
    const unsigned T = tailLength;

    for (unsigned k = record.tailReady; k < endIndex; ++k)
    {
        const unsigned c = T - 1 - k;
        if (c >= record.tailEnd)
            half[k] = 0.0;
        else if (record.tailWindowed)
            half[k] *= tailWindow[c];
    }

    record.tailReady = std::max (record.tailReady, endIndex);
}

void LinearPhaseStage::computeSegment (BlockRecord& record, double* half, unsigned segment) noexcept
{
    const unsigned group = segment / segmentsPerGroup;
    if (record.groupsEntered != group + 1)
        enterGroup (record, group);

    State state = record.segmentEntering[segment - group * segmentsPerGroup];
    runBackward (record.filter, state, half + tailLength + segment * segmentLength, segmentSize (segment));
    record.segmentsReady = segment + 1;
}

void LinearPhaseStage::enterGroup (BlockRecord& record, unsigned group) noexcept
{
    const unsigned first = group * segmentsPerGroup;
    const unsigned count = std::min (first + segmentsPerGroup, numSegments()) - first;
    carryBack (record.segmentStep, record.groupEntering[group], record.segmentEnds.data() + first, count,
               record.segmentEntering);

    record.groupsEntered = group + 1;
}

const std::vector<double>& LinearPhaseStage::computeCurrentHalf() noexcept
{
    ensureReady (readCurrent, blockLength + tailLength);
    return ownerOf (readCurrent).halves[recordOf (readCurrent).half];
}
