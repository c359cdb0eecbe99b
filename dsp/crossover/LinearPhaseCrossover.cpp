#include "dsp/crossover/LinearPhaseCrossover.h"

#include "dsp/crossover/SlopeTables.h"

#include <algorithm>
#include <cmath>

LinearPhaseCrossover::LinearPhaseCrossover (const LinearPhaseCrossover& other)
{
    *this = other;
}

LinearPhaseCrossover& LinearPhaseCrossover::operator= (const LinearPhaseCrossover& other)
{
    if (this == &other)
        return *this;

    nextDesign = other.nextDesign;
    redesignPending = other.redesignPending;
    fadeCounter = other.fadeCounter;
    fadeLength = other.fadeLength;
    waitingForSwitch = other.waitingForSwitch;
    slopeIndex = other.slopeIndex;
    normalisedFrequency = other.normalisedFrequency;
    order = other.order;
    midDelay = other.midDelay;
    unfilteredSideDelay = other.unfilteredSideDelay;
    gainDelay = other.gainDelay;
    newest = other.newest;

    // The stages may read each other's blocks: point those views at the copies.
    for (int i = 0; i < 2; ++i)
        stages[i] = other.stages[i];
    for (auto& stage : stages)
        for (int i = 0; i < 2; ++i)
            stage.relinkPartner (&other.stages[i], &stages[i]);

    return *this;
}

unsigned LinearPhaseCrossover::latencyForSampleRate (double sampleRate) noexcept
{
    const auto blockLength = (unsigned) std::max (0.0, std::floor (0.1 * sampleRate + 0.5));
    return blockLength + blockLength / 2;
}

void LinearPhaseCrossover::prepare (double sampleRate)
{
    const auto blockLength = (unsigned) std::max (0.0, std::floor (0.1 * sampleRate + 0.5));
    fadeLength = (int) blockLength;

    if (blockLength != stageA().blockLength)
    {
        // The stages are cleared: end the fade with the newest design in place,
        // or stageA would never report the switch the fade waits for.
        endFadeWithNewestDesign();
    }

    fadeCounter = std::min (fadeCounter, fadeLength);

    for (auto& stage : stages)
        stage.setBlockLength (blockLength);

    const unsigned latency = stageA().getLatency();
    midDelay.setLengthInSamples (latency, 0.0);
    unfilteredSideDelay.setLengthInSamples (latency, 0.0);
    gainDelay.setLengthInSamples (latency, 0.0);
}

void LinearPhaseCrossover::setFilter (int index, double newNormalisedFrequency)
{
    index = SlopeTables::clampIndex (index);

    if (index == slopeIndex && newNormalisedFrequency == normalisedFrequency)
        return;

    slopeIndex = index;
    normalisedFrequency = newNormalisedFrequency;
    order = SlopeTables::curveOrder (index);

    const auto sections = SlopeTables::linearPhaseFilter (index);
    nextDesign.setFromAnalog (sections, newNormalisedFrequency);

    if (fadeCounter > 0 || waitingForSwitch)
    {
        redesignPending = true;
        return;
    }

    startSwitch();
}

void LinearPhaseCrossover::startSwitch() noexcept
{
    // The running stage goes on as the old filter; the idle one takes over
    // its memories and waits for the block boundary with the new design.
    newest = 1 - newest;
    stageA().takeOverFrom (stageB(), nextDesign);
    fadeCounter = fadeLength;
    waitingForSwitch = true;
}

void LinearPhaseCrossover::endFadeWithNewestDesign() noexcept
{
    if (redesignPending)
    {
        stageA().requestSwitch (nextDesign);
        redesignPending = false;
    }

    fadeCounter = 0;
    waitingForSwitch = false;
}

void LinearPhaseCrossover::installDesignNow() noexcept
{
    endFadeWithNewestDesign();
    stageA().applyPendingSwitch();
}

void LinearPhaseCrossover::process (MonoChunk& s, MonoChunk& m, const MonoChunk& G) noexcept
{
    const unsigned n = s.count;
    MonoChunk dry = s;

    if (fadeCounter == 0 && ! waitingForSwitch)
    {
        // The idle stage only keeps the block input in step (after the running
        // stage has read this chunk's values, which may be in its buffers).
        const MonoChunk input = s;
        stageA().process (s);
        stageB().collect (input);
    }
    else
    {
        MonoChunk oldFilter = s;
        const bool switched = stageA().process (s);
        stageB().process (oldFilter);

        if (waitingForSwitch && ! switched)
        {
            // Until stageA reaches its block boundary only the old filter is heard.
            s = oldFilter;
        }
        else
        {
            waitingForSwitch = false;
            const double inverseLength = fadeLength > 0 ? 1.0 / (double) fadeLength : 0.0;

            for (unsigned j = 0; j < n; ++j)
            {
                const double r = (double) fadeCounter * inverseLength;
                if (fadeCounter > 0)
                    --fadeCounter;

                s[j] = r * oldFilter[j] + (1.0 - r) * s[j];
            }

            if (fadeCounter == 0 && redesignPending)
            {
                startSwitch();
                redesignPending = false;
            }
        }
    }

    midDelay.process (m);
    unfilteredSideDelay.process (dry);
    MonoChunk g = G;
    gainDelay.process (g);

    for (unsigned j = 0; j < n; ++j)
        s[j] = g[j] * dry[j] + (1.0 - g[j]) * s[j];
}

void LinearPhaseCrossover::feed (const MonoChunk& s) noexcept
{
    stageA().feed (s);

    // In step, for the next redesign; while a redesign waits or fades, stageB
    // runs again as soon as the crossover does, so its sums keep up as well.
    const bool stageBRunsNext = fadeCounter > 0 || waitingForSwitch;
    stageB().collect (s, stageBRunsNext ? LinearPhaseStage::Sums::keptUp : LinearPhaseStage::Sums::skipped);
}

void LinearPhaseCrossover::feed (const MonoChunk& s, const MonoChunk& m, const MonoChunk& G) noexcept
{
    feed (s);
    midDelay.push (m);
    unfilteredSideDelay.push (s);
    gainDelay.push (G);
}

void LinearPhaseCrossover::reset() noexcept
{
    // A design waiting for the fade must not be lost when the fade is cut short:
    // stageA.reset() applies whatever switch is pending.
    endFadeWithNewestDesign();
    for (auto& stage : stages)
        stage.reset();
    midDelay.clear();
    unfilteredSideDelay.clear();
    gainDelay.clear();
}
