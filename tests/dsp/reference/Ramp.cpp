/*
 * Mixes dry and processed signals one sample at a time: each step reads the weight from the
 * counter, mixes, then moves the counter one step towards 0 or length.
 */
#include "tests/dsp/reference/Ramp.h"

namespace reference
{
void Ramp::setLengths (std::uint32_t newStart, std::uint32_t newLength) noexcept
{
    start = newStart;
    length = newLength;
    moveToEnd();
}

void Ramp::moveToEnd() noexcept
{
    // Resting at this end makes the weight 0 when off and 1 when on, provided length exceeds
    // start.
    counter = off ? 0u : length;
}

double Ramp::getWeight() const noexcept
{
    // Covers the hold before the fade, and a length not above start without dividing by zero.
    // Example: start 100, length 1700, counter 900 gives 800 / 1600 = 0.5.
    if (counter <= start || length <= start)
        return counter > start ? 1.0 : 0.0;

    return double (counter - start) / double (length - start);
}

void Ramp::advance() noexcept
{
    if (off)
    {
        if (counter > 0)
            --counter;
    }
    else if (counter < length)
    {
        ++counter;
    }
}

void Ramp::crossFade (const double* dry, double* wet, unsigned numSamples) noexcept
{
    for (unsigned i = 0; i < numSamples; ++i)
    {
        const double w = getWeight();
        wet[i] = dry[i] + w * (wet[i] - dry[i]);
        advance();
    }
}

void Ramp::crossFade (const double* dryA, const double* dryB,
                      double* wetA, double* wetB, unsigned numSamples) noexcept
{
    for (unsigned i = 0; i < numSamples; ++i)
    {
        const double w = getWeight();
        wetA[i] = dryA[i] + w * (wetA[i] - dryA[i]);
        wetB[i] = dryB[i] + w * (wetB[i] - dryB[i]);
        advance();
    }
}

void Ramp::fadeFromSilence (double* x, unsigned numSamples) noexcept
{
    for (unsigned i = 0; i < numSamples; ++i)
    {
        x[i] *= getWeight();
        advance();
    }
}
} // namespace reference
