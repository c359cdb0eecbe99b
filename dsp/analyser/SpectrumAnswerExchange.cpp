/*
 * Three-slot handover: the three array indices are always split between the worker (building), the
 * shared atomic (waiting, which also carries freshFlag) and the audio thread (handedOut). Each
 * side changes slots with one atomic exchange, so the three indices stay a permutation of 0, 1 and
 * 2.
 */
#include "dsp/analyser/SpectrumAnswerExchange.h"

SpectrumAnswerExchange::SpectrumAnswerExchange()
{
    for (auto& array : arrays)
        array = juce::var (juce::Array<juce::var>());
}

void SpectrumAnswerExchange::prepare (int capacity)
{
    for (auto& array : arrays)
    {
        auto* elements = array.getArray();
        elements->ensureStorageAllocated (capacity);

        // Written once, so the pages are there before the first answer.
        elements->clearQuick();
        for (int i = 0; i < capacity; ++i)
            elements->add (0.0);
        elements->clearQuick();
    }

    discard();
}

juce::Array<juce::var>& SpectrumAnswerExchange::startAnswer() noexcept
{
    auto& elements = *arrays[building].getArray();
    elements.clearQuick();
    return elements;
}

void SpectrumAnswerExchange::publish() noexcept
{
    // The worker's slot goes in marked fresh, and the old waiting slot comes back as the new
    // building slot, fresh or not. Example: building 0 and waiting 1|4 become waiting 0|4 and
    // building 1.
    const int previous = waiting.exchange (building | freshFlag, std::memory_order_acq_rel);
    building = previous & ~freshFlag;
}

bool SpectrumAnswerExchange::take (juce::var& out) noexcept
{
    if ((waiting.load (std::memory_order_acquire) & freshFlag) == 0)
        return false;

    // Only the audio thread clears the flag, so what it swaps out now is fresh.
    const int newest = waiting.exchange (handedOut, std::memory_order_acq_rel);
    handedOut = newest & ~freshFlag;
    out = arrays[handedOut];
    return true;
}

void SpectrumAnswerExchange::discard() noexcept
{
    // Only the flag is cleared; the index stays, so no slot is lost from the permutation.
    waiting.fetch_and (~freshFlag, std::memory_order_acq_rel);
}
