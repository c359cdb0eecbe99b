#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <vector>

// One step of the undo history: exactly what is needed to return to the state
// before a change. Which fields a step uses depends on its kind.
struct UndoEntry
{
    enum Kind
    {
        empty = 0,             // empty or removed
        parameterChange = 1,   // parameterIndex, oldValue
        presetSwitch = 2,      // presetIndex: the slot that was current before
        presetValues = 3,      // values, name, extraAttributes
        abSwitch = 4,          // abState: the A/B selector before (false A, true B)
        copyAToB = 5,          // initialState; values and extraAttributes of B when not linked
        copyBToA = 6,          // initialState; values and extraAttributes of A when not linked
        presetName = 7,        // name: the old name
        severalParameters = 8  // parameterValues
    };

    using AttributeMap = std::map<juce::String, juce::String>;

    UndoEntry() = default;

    // Back to the empty step, stamped with the given time.
    void reset (uint32_t now);

    // True for a kind 1 step of parameter i or a kind 8 step that holds i.
    bool coversParameter (int i) const;

    int kind = empty;
    uint32_t time = 0;
    int parameterIndex = 0;
    float oldValue = 0.0f;
    std::vector<double> values;
    int presetIndex = 0;
    bool abState = false;
    bool initialState = false;
    std::map<int, float> parameterValues;
    AttributeMap extraAttributes;
    juce::String name;
};
