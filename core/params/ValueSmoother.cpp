/*
 * Ramps linearly from the output at the moment a target is set to that target over rampLength
 * samples, one step per next() call. Changing rate or ramp time only reshapes later ramps, since
 * setTarget copies the step and count when a ramp starts.
 */
#include "core/params/ValueSmoother.h"

#include <algorithm>
#include <cmath>

ValueSmoother::ValueSmoother()
{
    recomputeRamp();
}

void ValueSmoother::recomputeRamp()
{
    const double samples = std::ceil (smootherRate * rampTime);
    // At 44100 Hz and 0.1 s this gives 4410 samples and a step of 1/4410; a zero ramp time gives
    // one sample.
    rampLength = std::isfinite (samples) ? std::max (1, (int) std::min (samples, 1.0e9)) : 1;
    rampStep = 1.0 / (double) rampLength;
}

void ValueSmoother::setSampleRate (double rate)
{
    if (rate > 0.0 && std::isfinite (rate))
    {
        smootherRate = rate;
        recomputeRamp();
    }
}

void ValueSmoother::setRampTime (double seconds)
{
    if (seconds >= 0.0 && std::isfinite (seconds))
    {
        rampTime = seconds;
        recomputeRamp();
    }
}

void ValueSmoother::reset()
{
    ramping = false;
    counter = 0;
    rampStart = position = increment = 0.0;
    output = target;
}

void ValueSmoother::setTarget (double newTarget)
{
    if (newTarget == target && ! ramping)
        return;

    target = newTarget;
    rampStart = output;
    position = 0.0;
    increment = rampStep;
    counter = rampLength;
    ramping = true;
}

double ValueSmoother::next()
{
    if (! ramping)
        return output;

    position += increment;
    output = rampStart + (target - rampStart) * std::min (position, 1.0);

    if (--counter <= 0)
    {
        ramping = false;
        // The last sample lands exactly on the target, whatever rounding the steps built up.
        output = target;
    }

    return output;
}
