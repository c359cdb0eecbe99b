/*
 * Implements the preset slot's fixed-length tables: the count is set once at construction, every
 * access checks the index against it, and modified rises only when a name or value really changes.
 */
#include "core/presets/PresetSlot.h"

#include <cmath>

// A negative count becomes 0, giving empty tables.
PresetSlot::PresetSlot (int countToUse)
    : values ((size_t) juce::jmax (0, countToUse), 0.0),
      valueSet ((size_t) juce::jmax (0, countToUse), false),
      defaults ((size_t) juce::jmax (0, countToUse), 0.0),
      count (juce::jmax (0, countToUse))
{
}

PresetSlot& PresetSlot::operator= (const PresetSlot& other)
{
    if (this == &other)
        return *this;

    values = other.values;
    valueSet = other.valueSet;
    defaults = other.defaults;
    // Resizing to this slot's own count: copying a slot of 20 entries into one of 17 drops the
    // last 3, and copying 10 into 17 pads 7 entries with 0 and false.
    values.resize ((size_t) count, 0.0);
    valueSet.resize ((size_t) count, false);
    defaults.resize ((size_t) count, 0.0);
    name = other.name;
    modified = other.modified;
    used = other.used;
    extraAttributes = other.extraAttributes;
    return *this;
}

bool PresetSlot::setName (const juce::String& newName)
{
    if (name == newName)
        return false;

    name = newName;
    modified = true;
    return true;
}

void PresetSlot::setValue (int index, double value, bool inPreset)
{
    if (index < 0 || index >= count)
        return;

    auto& stored = values[(size_t) index];

    // A NaN on either side counts as a difference.
    if (! (stored == value))
    {
        stored = value;
        modified = true;
    }

    // Written even when the value is equal, so a slot can change which values belong to it without
    // being marked modified.
    valueSet[(size_t) index] = inPreset;
}

double PresetSlot::getValue (int index) const noexcept
{
    return index >= 0 && index < count ? values[(size_t) index] : 0.0;
}

double PresetSlot::getDefault (int index) const noexcept
{
    return index >= 0 && index < count ? defaults[(size_t) index] : 0.0;
}

bool PresetSlot::isValueSet (int index) const noexcept
{
    return index >= 0 && index < count && valueSet[(size_t) index];
}
