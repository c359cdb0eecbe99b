#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

// Hands arrays of doubles to the editor as juce::var without touching the heap
// on the audio thread. Two arrays take turns: the one handed out last may
// still sit in the editor's slot (and be read there) while the other is
// refilled. A juce::var shares its array by reference, so handing one out and
// dropping the slot's previous answer only moves reference counts; this object
// keeps its own reference, so an array is never freed on the audio thread.
class ReusableVarArray
{
public:
    ReusableVarArray();

    // Message thread, while no audio runs: makes room for `capacity` values in
    // both arrays.
    void prepare (int capacity);

    // Audio thread: the next array, filled with `count` values. Allocates
    // nothing while count is within the prepared capacity.
    juce::var fill (const double* values, int count);
    juce::var fill (std::initializer_list<double> values);

private:
    juce::var arrays[2];
    int next = 0;

    JUCE_DECLARE_NON_COPYABLE (ReusableVarArray)
};
