/*
 * Moves pending parameter changes into the signal path from two sides. The audio thread uses tick
 * and startBlock, which push a bounded few parameters and never wait. The message thread uses
 * flushChanged, flushAll and tryFlush under the callback lock. Every path goes through
 * pushIfPending, which tests and clears a parameter's signal-path bit and pushes only when the bit
 * was set. Priority and bypass indices are collected once, at construction, from the parameter
 * flags.
 */
#include "core/processor/ParameterFlusher.h"

#include "core/controller/ParamController.h"
#include "core/params/Parameter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// Returns, in ascending order, the positions of parameters that carry the flag; when none do, the
// loops over the result do nothing.
std::vector<int> indicesWithFlag (ParamController& controller, unsigned flag)
{
    std::vector<int> indices;
    auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i].hasFlag (flag))
            indices.push_back (i);

    return indices;
}
} // namespace

ParameterFlusher::ParameterFlusher (ParamController& paramController, const juce::CriticalSection& lock, SignalPath& path)
    : controller (paramController),
      callbackLock (lock),
      signalPath (path),
      priorityIndices (indicesWithFlag (paramController, ParameterFlags::priority)),
      bypassIndices (indicesWithFlag (paramController, ParameterFlags::bypass))
{
}

bool ParameterFlusher::pushIfPending (int index)
{
    // Clearing before the push means a change that arrives during the push
    // raises the bit again and is pushed next time; nothing is lost.
    if (! controller.getParameters()[index].testAndClearChangeFlags (ParameterChangeBits::signalPath))
        return false;

    signalPath.push (index);
    return true;
}

void ParameterFlusher::flushPriority()
{
    for (int index : priorityIndices)
        pushIfPending (index);
}

template <typename Pushes>
void ParameterFlusher::pushOnAudioThread (Pushes&& pushes)
{
    pushingOnAudioThread.store (true, std::memory_order_relaxed);
    pushes();
    pushingOnAudioThread.store (false, std::memory_order_relaxed);
}

void ParameterFlusher::tick (int numSamples)
{
    pushOnAudioThread ([this, numSamples]
    {
        flushPriority();

        counter += numSamples;

        // The counter wraps to 0 above counterLimit, so adding block sizes never overflows the
        // int; the turn then starts again at parameter 0. Example: with 10 parameters and counter
        // 352, (352 / 32) % 10 = 11 % 10, so parameter 1 is checked.
        if (counter > counterLimit)
            counter = 0;

        if (const int count = controller.getParameters().size(); count > 0)
            pushIfPending ((counter / interval) % count);
    });
}

void ParameterFlusher::startBlock()
{
    pushOnAudioThread ([this]
    {
        for (int index : bypassIndices)
            pushIfPending (index);
    });
}

void ParameterFlusher::flushChanged()
{
    if (remote.load())
        return;

    const juce::ScopedNoDenormals noDenormals;

    flushPriority();

    const int count = controller.getParameters().size();
    // Example: a 512-sample block allows 512 / 32 = 16 pushes. A block under 32 samples gives 0,
    // and stopped audio has no bound to keep, so both lift the limit to every parameter.
    int limit = signalPath.getBlockSize() / interval;

    if (limit == 0 || ! signalPath.isAudioRunning())
        limit = count;

    int pushed = 0;

    // Further passes catch parameters that a push itself marked.
    for (int pass = 0; pass < 3 && pushed < limit; ++pass)
    {
        int pushedThisPass = 0;

        for (int i = 0; i < count && pushed < limit; ++i)
        {
            if (pushIfPending (i))
            {
                ++pushed;
                ++pushedThisPass;
            }
        }

        if (pushedThisPass == 0)
            break;
    }

    controller.clearChangeBits();
}

void ParameterFlusher::flushAll()
{
    if (remote.load())
        return;

    const juce::ScopedLock heldCallbackLock (callbackLock);
    const juce::ScopedNoDenormals noDenormals;

    flushPriority();

    for (int i = 0; i < controller.getParameters().size(); ++i)
        pushIfPending (i);

    controller.clearChangeBits();
}

void ParameterFlusher::tryFlush()
{
    // Never waits: while a block runs, the audio thread's own flushing picks
    // the changes up.
    const juce::ScopedTryLock heldCallbackLock (callbackLock);

    if (heldCallbackLock.isLocked())
        flushChanged();
}
