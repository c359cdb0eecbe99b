#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// One preset: its name, the plain value of every parameter (by parameter
// index), which of those values belong to it (all of them unless the preset is
// partial), the defaults that its values give the parameters when applied, and
// named extra texts that travel with it.
class PresetSlot
{
public:
    using AttributeMap = std::map<juce::String, juce::String>;

    // An empty name, count values and defaults of 0, no value set, all flags false.
    explicit PresetSlot (int count = 0);

    PresetSlot (const PresetSlot&) = default;

    // Takes values, valueSet, defaults, name, modified, used and the extra
    // attributes; the target keeps its own count and partial flag (the copied
    // tables are cut or padded with zeros to the target's count).
    PresetSlot& operator= (const PresetSlot& other);

    // Stores the name when it differs exactly from the old one and sets
    // modified; returns whether it changed.
    bool setName (const juce::String& newName);

    // Stores the value (modified when it differs) and sets or clears bit index
    // of valueSet. Indexes outside 0..count-1 are ignored.
    void setValue (int index, double value, bool inPreset);

    // Entry index of values / defaults; 0 at or beyond the count.
    double getValue (int index) const noexcept;
    double getDefault (int index) const noexcept;
    bool isValueSet (int index) const noexcept;

    int getCount() const noexcept { return count; }

    AttributeMap extraAttributes;
    juce::String name;
    std::vector<double> values;
    std::vector<bool> valueSet;
    std::vector<double> defaults;
    bool modified = false;
    bool used = false;
    bool partial = false;

private:
    int count = 0;
};
