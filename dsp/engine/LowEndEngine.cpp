#include "dsp/engine/LowEndEngine.h"

#include "dsp/engine/Decibels.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/SectionPair.h"
#include "dsp/filters/VectorSinCos.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
    // floor(x + 0.5): the rounding of every length derived from a time.
    unsigned roundToSamples (double x) noexcept
    {
        return static_cast<unsigned> (std::floor (x + 0.5));
    }

    const double butterworthQ = 0.7071067811865476;
    const double reflectQ = 0.5;
    const double reflectHighPassHz = 30.0;
    const double residualSmoothingHz = 20.0;
    const double reflectGain = decibelsToGain (-15.0);
    const double maximumDynamicRatio = decibelsToGain (6.0);   // the boost's ceiling, +6 dB

    void copyChunk (MonoChunk& destination, const MonoChunk& source) noexcept
    {
        std::copy_n (source.samples, source.count, destination.samples);
        destination.count = source.count;
    }
} // namespace

LowEndEngine::LowEndEngine() = default;

//==============================================================================
void LowEndEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    // The crossovers' fade length and the linear-phase block length are both
    // round(0.1 · fs); the latency is that block plus half of it.
    minPhase.setFadeLength (sampleRate);
    linPhase.prepare (sampleRate);

    const auto latency = linPhase.getLatency();
    for (auto* delay : { &drySideDelay, &dryMidAlignDelay, &drySideAlignDelay, &midFixedDelay, &sideFixedDelay })
        delay->setLengthInSamples (latency, 0.0);

    analyser.prepare (sampleRate, 2.0);

    bypassRamp.setLengths (latency, latency + roundToSamples (0.25 * sampleRate));
    harmonicsRamp.setLengths (0, roundToSamples (0.05 * sampleRate));
    dynamicRamp.setLengths (0, roundToSamples (0.05 * sampleRate));

    residualSmoother.copyCoefficients (designOnePoleLowPass (residualSmoothingHz / sampleRate));

    // The energies are smoothed far below audio rate (about 1.7 Hz).
    const double energyFrequency = 0.68824 / std::sqrt ((0.4 * sampleRate) * (0.4 * sampleRate) - 1.0);
    removedEnergyFilter.copyCoefficients (designLowPass (energyFrequency, 0.5));
    midEnergyFilter.copyCoefficients (designLowPass (energyFrequency, 0.5));

    attackFilter.copyCoefficients (designMovingAverageLowPass (0.01 * sampleRate));
    releaseFilter.copyCoefficients (designMovingAverageLowPass (0.1 * sampleRate));

    reflectDelayShort.setLength (0.015, sampleRate, 0, 0.0);
    reflectDelayLong.setLength (0.03, sampleRate, 0, 0.0);

    inputMeter.setWindow (sampleRate);
    outputMeter.setWindow (sampleRate);

    // Filters designed for the previous rate would sit at the wrong
    // frequency until the next push of the frequency parameter.
    if (filterSet)
        designFilters();
}

void LowEndEngine::reset()
{
    minPhase.reset();
    clearLatencyPath();

    bypassRamp.moveToEnd();
    dynamicRamp.moveToEnd();

    // The smoothed residual gain starts on its target.
    residualSmoother.x1 = residualGain;
    residualSmoother.y1 = (residualSmoother.b0 + residualSmoother.b1) * residualGain / (1.0 - residualSmoother.a1);

    clearHarmonicsMemories();
    clearReflectMemories();

    // The dynamic stage's memories except its low-pass, which keeps its memory.
    removedEnergyFilter.clearMemories();
    midEnergyFilter.clearMemories();
    attackFilter.clearMemories();
    releaseFilter.clearMemories();

    inputMeter.reset();
    outputMeter.reset();
}

//==============================================================================
void LowEndEngine::setFilter (double frequencyHz, double slope, double residual) noexcept
{
    if (std::isfinite (frequencyHz) && frequencyHz > 0.0)
        frequency = frequencyHz;

    if (std::isfinite (residual))
        residualGain = std::clamp (residual, 0.0, 1.0);

    if (std::isfinite (slope))
        slopeIndex = std::clamp (static_cast<int> (std::floor (100.0 * slope + 0.5)), 0, 100);

    filterSet = true;
    designFilters();
}

void LowEndEngine::designFilters() noexcept
{
    filterCurveChanged = true;

    if (sampleRate <= 0.0)
        return;

    const double nu = frequency / sampleRate;

    if (linearPhase)
    {
        linPhase.setFilter (slopeIndex, nu);
        curveOrder = linPhase.getOrder();
    }
    else
    {
        minPhase.setFilter (slopeIndex, nu);
        curveOrder = minPhase.getOrder();
    }

    dynamicLowPass.copyCoefficients (designOnePoleLowPass (nu));

    const auto harmonicsLowPass = designLowPass (nu, butterworthQ);
    harmonicsPreFilter.setCoefficients (harmonicsLowPass);
    harmonicsPostFilter.setCoefficients (harmonicsLowPass);

    const auto allPass = designAllPass (nu, butterworthQ);
    midAllPass.copyCoefficients (allPass);
    sideAllPass.copyCoefficients (allPass);

    reflectLowPass.copyCoefficients (designLowPass (nu, reflectQ));
    reflectHighPass.copyCoefficients (designHighPass (reflectHighPassHz / sampleRate, reflectQ));
}

void LowEndEngine::setEffects (bool dynamic, bool shouldReflect, bool shouldAddEven, bool shouldAddOdd,
                               double newEnergyFactor) noexcept
{
    dynamicRamp.setOff (! dynamic);
    reflect = shouldReflect;
    even = shouldAddEven;
    odd = shouldAddOdd;

    if (std::isfinite (newEnergyFactor))
        energyFactor = std::max (0.0, newEnergyFactor);
}

void LowEndEngine::setWidthGain (double gain) noexcept
{
    if (std::isfinite (gain))
        widthGain = gain;

    filterCurveChanged = true;
}

//==============================================================================
void LowEndEngine::setLinearPhase (bool shouldUseLinearPhase) noexcept
{
    if (shouldUseLinearPhase == linearPhase)
        return;

    const bool wasActive = isLatencyPathActive();
    const bool wasLinear = linearPhase;
    linearPhase = shouldUseLinearPhase;
    onModeChanged (wasActive, wasLinear, fixedLatency);
}

void LowEndEngine::setFixedLatency (bool shouldUseFixedLatency) noexcept
{
    if (shouldUseFixedLatency == fixedLatency)
        return;

    const bool wasActive = isLatencyPathActive();
    const bool wasFixed = fixedLatency;
    fixedLatency = shouldUseFixedLatency;
    onModeChanged (wasActive, linearPhase, wasFixed);
}

void LowEndEngine::onModeChanged (bool latencyPathWasActive, bool linearPhaseWasOn, bool fixedLatencyWasOn) noexcept
{
    if (isLatencyPathActive() && ! latencyPathWasActive)
    {
        // The delays and the linear-phase stage were not fed while the path
        // was inactive: they hold audio from the last time it was used.
        clearLatencyPath();
    }
    else if (fixedLatency && ! fixedLatencyWasOn)
    {
        // Linear phase alone does not feed the fixed delays.
        midFixedDelay.clear();
        sideFixedDelay.clear();
    }

    if (linearPhase != linearPhaseWasOn)
        designActiveCrossoverNow();
}

void LowEndEngine::designActiveCrossoverNow() noexcept
{
    filterCurveChanged = true;

    if (sampleRate <= 0.0 || ! filterSet)
        return;

    const double nu = frequency / sampleRate;

    if (linearPhase)
    {
        // The stage has been kept fed (or was just cleared); only its design
        // is out of date. Install the current one now instead of waiting for
        // a block boundary and fading from a stale or pass-through design.
        linPhase.setFilter (slopeIndex, nu);
        linPhase.installDesignNow();
        curveOrder = linPhase.getOrder();
    }
    else
    {
        // The minimum-phase memories are from the last time it ran.
        minPhase.setFilter (slopeIndex, nu);
        minPhase.reset();
        curveOrder = minPhase.getOrder();
    }
}

void LowEndEngine::clearLatencyPath() noexcept
{
    linPhase.reset();

    for (auto* delay : { &drySideDelay, &dryMidAlignDelay, &drySideAlignDelay, &midFixedDelay, &sideFixedDelay })
        delay->clear();

    latencyPathStale = false;
}

void LowEndEngine::clearHarmonicsMemories() noexcept
{
    harmonicsPreFilter.clearMemories();
    harmonicsPostFilter.clearMemories();
    midAllPass.clearMemories();
    sideAllPass.clearMemories();
}

void LowEndEngine::clearReflectMemories() noexcept
{
    reflectDelayShort.clear();
    reflectDelayLong.clear();
    reflectLowPass.clearMemories();
    reflectHighPass.clearMemories();
}

void LowEndEngine::clearDynamicMemories() noexcept
{
    dynamicLowPass.clearMemories();
    removedEnergyFilter.clearMemories();
    midEnergyFilter.clearMemories();
    attackFilter.clearMemories();
    releaseFilter.clearMemories();
}

//==============================================================================
int LowEndEngine::getLatency() const noexcept
{
    return isLatencyPathActive() ? static_cast<int> (linPhase.getLatency()) : 0;
}

void LowEndEngine::processMonoDelay (MonoChunk& chunk) noexcept
{
    if (isLatencyPathActive())
        dryMidAlignDelay.process (chunk);

    // Only this one delay is fed on the mono path.
    latencyPathStale = true;
    harmonicsRunning = reflectRunning = dynamicRunning = false;
}

FilterCurveParams LowEndEngine::getFilterCurveParams() const noexcept
{
    return { frequency, curveOrder, residualGain, widthGain };
}

bool LowEndEngine::takeFilterCurveChanged() noexcept
{
    const bool changed = filterCurveChanged;
    filterCurveChanged = false;
    return changed;
}

//==============================================================================
void LowEndEngine::processBlock (StereoChunk& chunk, bool bypassedCall, bool analyserOff) noexcept
{
    const unsigned n = std::min (chunk.count, maxChunkFrames);
    if (n == 0)
        return;

    MonoChunk m (uninitialised), s (uninitialised);
    m.count = s.count = n;
    splitGuarded (chunk, m, s);

    if (latencyPathStale)
    {
        // The mono path fed none of this: start it all clean, the crossover
        // filters included (they hold the last stereo audio).
        clearLatencyPath();
        minPhase.reset();
    }

    if (! analyserOff)
        analyser.pushChunk (s.samples, static_cast<int> (n));

    if (bypass || bypassedCall)
    {
        bypassRamp.setOff (true);
        if (bypassRamp.getCounter() == 0)
        {
            processBypassed (m, s);

            // Without latency the chunk is left as it came in.
            if (isLatencyPathActive())
                for (unsigned i = 0; i < n; ++i)
                    chunk[i] = { m[i] + s[i], m[i] - s[i] };
            return;
        }
    }
    else
    {
        bypassRamp.setOff (false);
    }

    inputMeter.update (m, s);

    // The dry copies only where something reads them: the bypass fade and
    // the latency path's alignment delays; the side before the crossover for
    // the dynamic stage and the latency path's delay.
    const bool latencyPath = isLatencyPathActive();
    MonoChunk dryM (uninitialised), dryS (uninitialised);
    if (latencyPath || ! bypassRamp.isRestingOn())
    {
        copyChunk (dryM, m);
        copyChunk (dryS, s);
    }

    processHarmonics (m, s);
    processReflect (m, s);

    MonoChunk gain (uninitialised);
    computeResidualGain (gain, n);

    MonoChunk drySide (uninitialised);
    if (latencyPath || ! dynamicRamp.isRestingOff())
        copyChunk (drySide, s);
    processCrossover (m, s, drySide, gain);

    processDynamic (m, s, drySide);

    if (latencyPath)
    {
        dryMidAlignDelay.process (dryM);
        drySideAlignDelay.process (dryS);
    }

    if (widthGain != 1.0)
        s *= widthGain;

    outputMeter.update (m, s);

    if (! bypassRamp.isRestingOn())
        bypassRamp.crossFade (dryM.samples, dryS.samples, m.samples, s.samples, n);

    for (unsigned i = 0; i < n; ++i)
        chunk[i] = { m[i] + s[i], m[i] - s[i] };

    settleAfterSilence (chunk, n);
}

void LowEndEngine::splitGuarded (StereoChunk& chunk, MonoChunk& m, MonoChunk& s) noexcept
{
    const unsigned n = m.count;

    // One pass: mid and side, the input's peak, and the input guard - one
    // out-of-range or non-finite sample silences the chunk, so nothing
    // non-finite can ever reach a filter memory.
    double peak = 0.0;
    bool withinLimit = true;

    for (unsigned i = 0; i < n; ++i)
    {
        const double left = chunk[i].left, right = chunk[i].right;
        const double absLeft = std::abs (left), absRight = std::abs (right);
        // Each channel compared on its own: a NaN compares false, but std::max
        // of a number and a NaN may return the number and hide it.
        withinLimit = withinLimit & (absLeft < inputLimit) & (absRight < inputLimit);
        peak = std::max (peak, std::max (absLeft, absRight));
        m[i] = (left + right) * 0.5;
        s[i] = (left - right) * 0.5;
    }

    if (! withinLimit)
    {
        for (unsigned i = 0; i < n; ++i)
            chunk[i] = {};
        m.fill (0.0);
        s.fill (0.0);
        peak = 0.0;
    }

    trackSilence (peak, n);
}

void LowEndEngine::trackSilence (double peak, unsigned n) noexcept
{
    if (peak == 0.0)
    {
        silentInputSamples += n;
        return;
    }

    silentInputSamples = 0;
    settledInSilence = false;
    inputPeakSinceRest = std::max (inputPeakSinceRest, peak);
}

void LowEndEngine::settleAfterSilence (const StereoChunk& output, unsigned n) noexcept
{
    // After the latency plus a second of digital silence nothing of the
    // input is left in the delays; what is left are the filters' decaying
    // memories. The gentle slopes have poles of a few hertz, whose tails
    // take a minute to reach zero: once their output is far below
    // audibility everything is set to rest at once.
    if (settledInSilence || silentInputSamples < linPhase.getLatency() + static_cast<std::uint64_t> (std::ceil (sampleRate)))
        return;

    // 160 dB below the loudest input since the last rest (and never above
    // −160 dBFS): far below the last bit of a 24-bit path.
    const double restLevel = 1e-8 * std::max (1.0, inputPeakSinceRest);
    for (unsigned i = 0; i < n; ++i)
        if (std::abs (output[i].left) >= restLevel || std::abs (output[i].right) >= restLevel)
            return;

    // The delays hold nothing but those decaying tails too, and would feed
    // them back into the filters: everything goes to rest together. (Both
    // crossovers end their fades here, with the newest design in place.)
    minPhase.reset();
    clearLatencyPath();
    clearHarmonicsMemories();
    clearReflectMemories();
    clearDynamicMemories();
    settledInSilence = true;
    inputPeakSinceRest = 0.0;
}

void LowEndEngine::processBypassed (MonoChunk& m, MonoChunk& s) noexcept
{
    inputMeter.update (m, s);
    outputMeter.update (m, s);

    // The optional stages do not run here; they start clean when they run again.
    harmonicsRunning = reflectRunning = dynamicRunning = false;

    if (! isLatencyPathActive())
        return;

    // Every delay of the latency path keeps running, so that leaving bypass
    // finds them filled with current audio.
    MonoChunk gain (uninitialised);
    computeResidualGain (gain, m.count);

    if (fixedLatency)
    {
        midFixedDelay.push (m);
        sideFixedDelay.push (s);
    }

    drySideDelay.push (s);
    linPhase.feed (s, m, gain);

    dryMidAlignDelay.process (m);
    drySideAlignDelay.process (s);
}

void LowEndEngine::processHarmonics (MonoChunk& m, MonoChunk& s) noexcept
{
    harmonicsRamp.setOff (! (even || odd));

    if (harmonicsRamp.isRestingOff())
    {
        harmonicsRunning = false;
        return;
    }

    if (! harmonicsRunning)
        clearHarmonicsMemories();
    harmonicsRunning = true;

    // While both switches are off the ramp fades out the shapers that were
    // last on, so switching off fades the harmonics instead of cutting them.
    if (even || odd)
    {
        fadingEven = even;
        fadingOdd = odd;
    }
    const bool useEven = fadingEven;
    const bool useOdd = fadingOdd;

    const unsigned n = m.count;

    MonoChunk hM (uninitialised), hS (uninitialised);
    copyChunk (hM, m);
    copyChunk (hS, s);

    StereoChunk x (uninitialised);
    x.count = n;
    for (unsigned i = 0; i < n; ++i)
        x[i] = { m[i] + s[i], m[i] - s[i] };
    harmonicsPreFilter.processBlock (x);

    // The shapers at 256 times the level, scaled back: small signals give
    // 128·x² (even) and x − 256²·x³/6 (odd).
    StereoChunk y (uninitialised);
    y.count = n;
    shapeHarmonics (x, y, useEven, useOdd);

    harmonicsPostFilter.processBlock (y);
    if (energyFactor != 1.0)
        y *= energyFactor;

    // The two all-passes side by side, then the harmonics added.
    SectionPair allPasses (midAllPass, sideAllPass);
    for (unsigned i = 0; i < n; ++i)
    {
        const auto passed = allPasses.process (SectionPair::lanes (m[i], s[i]));
        m[i] = passed[0] + (y[i].left + y[i].right) * 0.5;
        s[i] = passed[1] + (y[i].left - y[i].right) * 0.5;
    }
    allPasses.storeMemories (midAllPass, sideAllPass);

    if (! harmonicsRamp.isRestingOn())
        harmonicsRamp.crossFade (hM.samples, hS.samples, m.samples, s.samples, n);
}

void LowEndEngine::shapeHarmonics (const StereoChunk& x, StereoChunk& y, bool useEven, bool useOdd) noexcept
{
    const unsigned n = x.count;

    // Every angle's sine and cosine at once, on vectors.
    double angles[2 * chunkCapacity], sines[2 * chunkCapacity], cosines[2 * chunkCapacity];
    for (unsigned i = 0; i < n; ++i)
    {
        angles[2 * i] = 256.0 * x[i].left;
        angles[2 * i + 1] = 256.0 * x[i].right;
    }
    VectorSinCos::compute (angles, sines, cosines, 2 * n);

    for (unsigned i = 0; i < n; ++i)
    {
        double left = 0.0, right = 0.0;

        if (useEven)
        {
            left += (1.0 - cosines[2 * i]) / 256.0;
            right -= (1.0 - cosines[2 * i + 1]) / 256.0;
        }

        if (useOdd)
        {
            left += sines[2 * i] / 256.0;
            right -= sines[2 * i + 1] / 256.0;
        }

        y[i] = { left, right };
    }
}

void LowEndEngine::processReflect (MonoChunk& m, const MonoChunk& s) noexcept
{
    if (! reflect)
    {
        reflectRunning = false;
        return;
    }

    if (! reflectRunning)
        clearReflectMemories();
    reflectRunning = true;

    MonoChunk r (uninitialised);
    copyChunk (r, s);
    reflectLowPass.processBlock (r);
    reflectHighPass.processBlock (r);

    MonoChunk shortCopy (uninitialised), longCopy (uninitialised);
    copyChunk (shortCopy, r);
    copyChunk (longCopy, r);
    reflectDelayShort.process (shortCopy);
    reflectDelayLong.process (longCopy);

    for (unsigned i = 0; i < m.count; ++i)
        m[i] += reflectGain * longCopy[i] - reflectGain * shortCopy[i];
}

void LowEndEngine::computeResidualGain (MonoChunk& gain, unsigned n) noexcept
{
    gain.count = n;
    if (n == 0)
        return;

    // Once the smoother sits on a value that one more step does not change
    // (same input, same output), every further step gives that value again:
    // the rest of the chunk is filled instead of run.
    const bool sameInput = residualSmoother.x1 == residualGain;
    const double before = residualSmoother.y1;
    gain[0] = residualSmoother.process (residualGain);

    if (sameInput && gain[0] == before)
    {
        std::fill (gain.samples + 1, gain.samples + n, gain[0]);
        return;
    }

    for (unsigned i = 1; i < n; ++i)
        gain[i] = residualSmoother.process (residualGain);
}

void LowEndEngine::processCrossover (MonoChunk& m, MonoChunk& s, MonoChunk& drySide, const MonoChunk& gain) noexcept
{
    if (linearPhase)
    {
        if (fixedLatency)
        {
            // Kept fed for a switch to minimum phase with fixed latency.
            midFixedDelay.push (m);
            sideFixedDelay.push (s);
        }

        linPhase.process (s, m, gain);
        drySideDelay.process (drySide);
    }
    else if (fixedLatency)
    {
        // The linear-phase crossover is kept fed (its residual-gain delay
        // too), so a switch to linear phase finds current audio in it.
        linPhase.feed (s, m, gain);

        midFixedDelay.process (m);
        sideFixedDelay.process (s);
        drySideDelay.process (drySide);
        minPhase.process (s, m, gain);
    }
    else
    {
        minPhase.process (s, m, gain);
    }
}

void LowEndEngine::processDynamic (MonoChunk& m, const MonoChunk& s, const MonoChunk& drySide) noexcept
{
    if (dynamicRamp.isRestingOff())
    {
        dynamicRunning = false;
        return;
    }

    if (! dynamicRunning)
        clearDynamicMemories();
    dynamicRunning = true;

    const unsigned n = m.count;

    // Per sample: the energy the crossover removed from the side against the
    // energy of the low mid, both smoothed (the two smoothers side by side),
    // their ratio, and the boost it gives the low mid.
    SectionPair energies (removedEnergyFilter, midEnergyFilter);
    const bool scaleRemoved = energyFactor != 1.0;

    // Three recurrences, each in a loop of its own so that no sample waits on
    // the longest of them: the low mid, the smoothed energies, then the
    // attack/release follower; the excess ratio between the last two has no
    // recurrence, and its square roots and divisions run side by side.
    MonoChunk lowMid (uninitialised), removed (uninitialised), midEnergy (uninitialised), excess (uninitialised);
    dynamicLowPass.processBlock (m.samples, lowMid.samples, n);

    for (unsigned i = 0; i < n; ++i)
    {
        const auto smoothed = energies.process (SectionPair::lanes (drySide[i] * drySide[i] - s[i] * s[i], lowMid[i] * lowMid[i]));
        removed[i] = scaleRemoved ? smoothed[0] * energyFactor : smoothed[0];
        midEnergy[i] = smoothed[1];
    }
    energies.storeMemories (removedEnergyFilter, midEnergyFilter);

    for (unsigned i = 0; i < n; ++i)
    {
        const double denominator = std::max (1e-6, midEnergy[i]);
        const double ratio = std::min (std::sqrt ((std::max (0.0, removed[i]) + denominator) / denominator), maximumDynamicRatio);
        excess[i] = std::max (1.0, ratio) - 1.0;
    }

    MonoChunk boost (uninitialised);
    boost.count = n;
    double y = 0.0;
    for (unsigned i = 0; i < n; ++i)
    {
        // Attack while the excess rises above the smoothed value, release otherwise.
        const auto& coefficients = excess[i] > attackFilter.y1 ? attackFilter : releaseFilter;
        y = attackFilter.processWith (excess[i], coefficients.b0, coefficients.b1, coefficients.a1);
        boost[i] = y * lowMid[i];
    }

    if (! dynamicRamp.isRestingOn())
        dynamicRamp.fadeFromSilence (boost.samples, n);

    m += boost;
    dynamicGain = y;
}
