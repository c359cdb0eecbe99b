#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// User presets of the product written into the current data folder
// (TestDataFolder), as the editor saves them, for a built deliverable loaded
// afterwards to offer in its user slots.
namespace ProductUserPresets
{
struct Preset
{
    juce::String name;
    bool linearPhase;
    double frequency; // Hz
};

// Saved into the user slots from the first one on (programs 8, 9, ...):
// each with its phase and frequency, Even on in linear phase and Reflect on
// in minimum phase, everything else the default. True when all were saved.
[[nodiscard]] bool save (const std::vector<Preset>& presets);
} // namespace ProductUserPresets
