#include "tests/dsp/reference/LinearPhaseStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reference
{
namespace
{
    // Below this a tail half-wave counts as silence (−120 dB).
    constexpr double tailSilence = 1e-6;

    double processThrough (BiquadCascade& cascade, double x) noexcept
    {
        for (unsigned k = 0; k < cascade.getNumSections(); ++k)
            x = cascade.getSection (k).process (x);
        return x;
    }
} // namespace

LinearPhaseStage::LinearPhaseStage()
{
    // Room for a full design, so that switches requested on the audio thread
    // only overwrite coefficients.
    cascade.reserve (3);
    pendingCascade.reserve (3);
    backwardPass.reserve (3);
}

void LinearPhaseStage::setBlockLength (unsigned newBlockLength)
{
    if (newBlockLength == blockLength)
        return;

    blockLength = newBlockLength;
    tailLength = newBlockLength / 2;

    block.assign (blockLength, 0.0);
    for (auto& half : halves)
        half.assign (blockLength + tailLength, 0.0);

    reset();

    tailWindow.resize (tailLength);
    for (unsigned c = 0; c < tailLength; ++c)
        tailWindow[c] = (1.0 - std::cos ((0.5 - (double) c / blockLength) * 2.0 * std::numbers::pi)) / 2.0;
}

bool LinearPhaseStage::process (MonoChunk& x) noexcept
{
    bool switched = false;

    if (blockLength == 0)
    {
        if (switchPending)
        {
            cascade.copyCoefficients (pendingCascade);
            cascade.clearMemories();
            switchPending = false;
            switched = true;
        }
        return switched;
    }

    const unsigned L = blockLength;
    const unsigned T = tailLength;

    for (unsigned i = 0; i < x.count; ++i)
    {
        double out = halves[currentHalf][position];
        if (position < T)
            out += halves[1 - currentHalf][position + L];

        block[position] = x[i];

        if (++position == L)
        {
            if (applyPendingSwitch())
                switched = true;

            completeBlock();
        }

        x[i] = out;
    }

    cascade.processBlock (x);
    return switched;
}

double* LinearPhaseStage::storeBlockInNextHalf() noexcept
{
    currentHalf = 1 - currentHalf;
    double* const H = halves[currentHalf].data();

    std::fill (H, H + tailLength, 0.0);
    std::copy (block.begin(), block.end(), H + tailLength);
    return H;
}

void LinearPhaseStage::completeBlock() noexcept
{
    const unsigned L = blockLength;
    const unsigned T = tailLength;

    double* const H = storeBlockInNextHalf();

    // A copy with cleared memories, so the backward pass starts from silence
    // after the block's end. Same count as the cascade: no allocation.
    backwardPass.copyCoefficients (cascade);
    backwardPass.clearMemories();

    for (unsigned idx = T + L; idx-- > T;)
        H[idx] = processThrough (backwardPass, H[idx]);

    // The tail: the filter rings on backwards into the T places before the
    // block. It ends at the first sign change after a half-wave that stayed
    // below −120 dB; a zero output counts as negative.
    const double lastOutput = H[T];
    bool positive = lastOutput > 0.0;
    double largest = std::abs (lastOutput);
    bool stoppedEarly = false;

    for (unsigned c = 0; c < T; ++c)
    {
        const double y = processThrough (backwardPass, 0.0);
        const bool yPositive = y > 0.0;

        if (yPositive != positive)
        {
            if (largest < tailSilence)
            {
                stoppedEarly = true;
                break;
            }
            positive = yPositive;
            largest = 0.0;
        }

        largest = std::max (largest, std::abs (y));
        H[T - 1 - c] = y;
    }

    // A tail that was cut by the block length is faded out instead.
    if (! stoppedEarly)
        for (unsigned c = 0; c < T; ++c)
            H[T - 1 - c] *= tailWindow[c];

    position = 0;
}

void LinearPhaseStage::collect (const MonoChunk& x) noexcept
{
    for (unsigned i = 0; i < x.count && blockLength > 0; ++i)
    {
        block[position] = x[i];

        if (++position == blockLength)
        {
            storeBlockInNextHalf();
            position = 0;
        }
    }
}

void LinearPhaseStage::feed (const MonoChunk& x) noexcept
{
    const unsigned n = x.count;
    if (n == 0)
        return;

    if (blockLength > 0)
    {
        for (unsigned i = 0; i < n; ++i)
        {
            block[position] = x[i];

            if (++position == blockLength)
            {
                storeBlockInNextHalf();
                position = 0;
            }
        }
    }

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

void LinearPhaseStage::requestSwitch (const BiquadCascade& design)
{
    pendingCascade.copyCoefficients (design);
    switchPending = true;
}

bool LinearPhaseStage::applyPendingSwitch() noexcept
{
    if (! switchPending)
        return false;

    cascade.copyCoefficients (pendingCascade);
    cascade.setToRest();
    switchPending = false;
    return true;
}

void LinearPhaseStage::copyStateFrom (const LinearPhaseStage& other)
{
    setBlockLength (other.blockLength);

    block = other.block;
    halves[0] = other.halves[0];
    halves[1] = other.halves[1];
    currentHalf = other.currentHalf;
    position = other.position;

    // The old filter goes on from exactly where the running one is. (This
    // copy once kept its own stale memories when the two section counts
    // differed, as they do at the second redesign after a reset; the product
    // no longer copies at all, and the reference carries the mend so that the
    // two can be compared.)
    cascade.copyCoefficients (other.cascade);
    for (unsigned k = 0; k < cascade.getNumSections(); ++k)
        cascade.getSection (k) = other.cascade.getSection (k);

    switchPending = false;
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
    std::fill (block.begin(), block.end(), 0.0);
    for (auto& half : halves)
        std::fill (half.begin(), half.end(), 0.0);
}
} // namespace reference
