/*
 * Keeps two juce::var arrays and alternates between them. Each fill reuses the storage of the
 * array handed out two calls earlier.
 */
#include "dsp/engine/ReusableVarArray.h"

ReusableVarArray::ReusableVarArray()
{
    for (auto& array : arrays)
        array = juce::var (juce::Array<juce::var>());
}

void ReusableVarArray::prepare (int capacity)
{
    for (auto& array : arrays)
        array.getArray()->ensureStorageAllocated (capacity);
}

juce::var ReusableVarArray::fill (const double* values, int count)
{
    auto& target = arrays[next];
    // Toggling before filling means the next call writes the other array, so the var just returned
    // stays intact until the call after that.
    next ^= 1;

    auto* elements = target.getArray();

    // clearQuick keeps the storage; removing elements one by one could shrink it.
    elements->clearQuick();

    for (int i = 0; i < count; ++i)
        elements->add (values[i]);

    return target;
}

juce::var ReusableVarArray::fill (std::initializer_list<double> values)
{
    return fill (values.begin(), (int) values.size());
}
