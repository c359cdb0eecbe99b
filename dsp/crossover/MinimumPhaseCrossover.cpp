/*
 * Crossfades between designs of the minimum-phase crossover. setFilter builds a design into
 * `next`; unless a fade is running, startFade moves the running design, with its memories, into
 * `previous` and gives `current` the new coefficients. process runs `current` and, during a fade,
 * also `previous` on copies of the input, then blends the two linearly over fadeLength samples. A
 * redesign that arrives mid-fade waits in `next`, and only the newest one starts its own fade when
 * the running one ends. Last, the per-sample residual gain G mixes the all-passed dry side back
 * into s.
 */
#include "dsp/crossover/MinimumPhaseCrossover.h"

#include "dsp/crossover/SlopeTables.h"

#include <algorithm>
#include <cmath>

MinimumPhaseCrossover::MinimumPhaseCrossover() = default;

void MinimumPhaseCrossover::setFilter (int index, double newNormalisedFrequency)
{
    index = SlopeTables::clampIndex (index);

    // Exact equality: repeating the same index and frequency starts no new fade.
    if (index == slopeIndex && newNormalisedFrequency == normalisedFrequency)
        return;

    slopeIndex = index;
    normalisedFrequency = newNormalisedFrequency;
    order = SlopeTables::curveOrder (index);

    const auto sections = SlopeTables::minimumPhaseHighPass (index);
    next.highPass.setFromAnalog (sections, newNormalisedFrequency);

    const auto allPass = SlopeTables::phaseMatchingAllPassSection (index, newNormalisedFrequency);
    next.dryAllPass.copyCoefficients (allPass);
    next.midAllPass.copyCoefficients (allPass);

    if (fadeCounter > 0)
    {
        // Merged: only the newest design follows the running fade.
        redesignPending = true;
        return;
    }

    startFade();
}

void MinimumPhaseCrossover::startFade() noexcept
{
    // `previous` takes the memories too, so the old design keeps running without a jump; `current`
    // keeps its own memories and only its coefficients change.
    previous.copyAll (current);
    current.copyCoefficients (next);
    fadeCounter = fadeLength;
}

void MinimumPhaseCrossover::process (MonoChunk& s, MonoChunk& m, const MonoChunk& G) noexcept
{
    const unsigned n = s.count;
    MonoChunk dry (uninitialised);

    if (fadeCounter == 0)
    {
        current.process (s, dry, m);
    }
    else
    {
        MonoChunk oldSide = s;
        MonoChunk oldMid = m;
        MonoChunk oldDry (uninitialised);

        current.process (s, dry, m);
        previous.process (oldSide, oldDry, oldMid);

        const double inverseLength = 1.0 / (double) fadeLength;

        for (unsigned j = 0; j < n; ++j)
        {
            // r falls from fadeCounter / fadeLength towards 0. At 48 kHz fadeLength is 4800: a
            // counter of 4800 gives r = 1 (old design only), 2400 gives half of each. The counter
            // stops at 0, so samples past the fade's end stay on the new design.
            const double r = (double) fadeCounter * inverseLength;
            if (fadeCounter > 0)
                --fadeCounter;

            s[j] = r * oldSide[j] + (1.0 - r) * s[j];
            dry[j] = r * oldDry[j] + (1.0 - r) * dry[j];
            m[j] = r * oldMid[j] + (1.0 - r) * m[j];
        }

        // A merged redesign starts its fade only at the end of this chunk, so its blending begins
        // with the next chunk.
        if (fadeCounter == 0 && redesignPending)
        {
            startFade();
            redesignPending = false;
        }
    }

    // With no residual gain the mix leaves s as it is (mix 100 %, the default).
    bool anyResidual = false;
    for (unsigned j = 0; j < n; ++j)
        anyResidual = anyResidual || G[j] != 0.0;

    if (anyResidual)
        for (unsigned j = 0; j < n; ++j)
            s[j] = (1.0 - G[j]) * s[j] + G[j] * dry[j];
}

void MinimumPhaseCrossover::setFadeLength (double sampleRate) noexcept
{
    // 0.1 s rounded to the nearest sample: 44100 Hz gives 4410. A length of 0 makes startFade set
    // the counter to 0, so the blend path (and its 1 / fadeLength) is never taken. Clamping the
    // counter keeps r at or below 1.
    fadeLength = std::max (0, (int) std::floor (0.1 * sampleRate + 0.5));
    fadeCounter = std::min (fadeCounter, fadeLength);
}

void MinimumPhaseCrossover::reset() noexcept
{
    // A design waiting for the fade must not be lost when the fade is cut short.
    if (redesignPending)
    {
        current.copyCoefficients (next);
        redesignPending = false;
    }

    // Only `current` is cleared; with the counter at 0 `previous` is not run again until the next
    // fade copies over it.
    current.clearMemories();
    fadeCounter = 0;
}
