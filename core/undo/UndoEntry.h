#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

// The kinds of undo step, one type each: exactly what is needed to return to
// the state before a change.
namespace UndoStep
{
using AttributeMap = std::map<juce::String, juce::String>;

// One parameter's normalised value to restore.
struct ParameterChange
{
    int parameterIndex = 0;
    float oldValue = 0.0f;

    bool operator== (const ParameterChange&) const = default;
};

// The slot that was current before a preset selection.
struct PresetSwitch
{
    int presetIndex = 0;

    bool operator== (const PresetSwitch&) const = default;
};

// The plain values of every parameter, the current slot's name and the extra
// attributes, as they were before a revert.
struct PresetValues
{
    std::vector<double> values;
    juce::String name;
    AttributeMap extraAttributes;

    bool operator== (const PresetValues&) const = default;
};

// The A/B selector before a switch (false A, true B).
struct ABSwitch
{
    bool abState = false;

    bool operator== (const ABSwitch&) const = default;
};

// What a copy of one A/B state over the other overwrote. initialState: A and
// B were still linked before the copy, and undoing it only relinks them; the
// values and attributes of the overwritten state are kept only otherwise.
struct StateCopy
{
    bool initialState = false;
    std::vector<double> values;
    AttributeMap extraAttributes;

    bool operator== (const StateCopy&) const = default;
};

struct CopyAToB : StateCopy {};  // B was overwritten
struct CopyBToA : StateCopy {};  // A was overwritten

// The current slot's name before a rename.
struct PresetName
{
    juce::String name;

    bool operator== (const PresetName&) const = default;
};

// Normalised values of several parameters to restore, by parameter index: a
// parameter change into which changes of other parameters were merged.
struct SeveralParameters
{
    std::map<int, float> parameterValues;

    bool operator== (const SeveralParameters&) const = default;
};

// std::monostate: an empty or removed step.
using Any = std::variant<std::monostate, ParameterChange, PresetSwitch, PresetValues, ABSwitch,
                         CopyAToB, CopyBToA, PresetName, SeveralParameters>;
} // namespace UndoStep

// One entry of the undo history: a step and the millisecond counter reading
// when it was made or last refreshed.
struct UndoEntry
{
    using AttributeMap = UndoStep::AttributeMap;

    UndoEntry() = default;
    UndoEntry (UndoStep::Any stepToHold, uint32_t madeAt) : step (std::move (stepToHold)), time (madeAt) {}

    // Back to the empty step, stamped with the given time.
    void reset (uint32_t now);

    bool isEmpty() const noexcept { return std::holds_alternative<std::monostate> (step); }

    template <typename Kind>
    bool is() const noexcept { return std::holds_alternative<Kind> (step); }

    // The step as that kind, or nullptr when it is another.
    template <typename Kind>
    const Kind* getIf() const noexcept { return std::get_if<Kind> (&step); }

    // True for a change of parameter i or a several-parameters step that holds i.
    bool coversParameter (int i) const;

    UndoStep::Any step;
    uint32_t time = 0;
};
