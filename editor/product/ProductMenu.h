#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The product's items of the editor's context menu: their result ids and
// texts, the menu built from the current state, and the parameter edits the
// items stand for. Message thread.
namespace ProductMenu
{
namespace Id
{
inline constexpr int fixedLatency = 70000;
inline constexpr int tiltFlat = 90000;
inline constexpr int tiltStylus = 90001;
inline constexpr int smoothingRaw = 90010;
inline constexpr int smoothingTwelfth = 90011;
inline constexpr int smoothingThird = 90012;
inline constexpr int slopeInDecibels = 70001;
inline constexpr int fastAnimations = 61000;
inline constexpr int highContrast = 62000;
inline constexpr int enterFullScreen = 10000;
inline constexpr int exitFullScreen = 10001;
inline constexpr int resetSize = 60000;
inline constexpr int storeSizeAsDefault = 60001;
inline constexpr int revertDefaultSize = 60002;
} // namespace Id

// What the items show: parameter and setting states, full-screen mode and
// whether a default size is stored.
struct State
{
    bool fixedLatency = false;   // parameter "fixedLatency"
    bool tilt = false;           // parameter "analyserTilt"
    int smoothing = 0;           // parameter "analyzerSmoothing": 0, 1 or 2
    bool slopeInDecibels = false; // setting "filterslope"/"decibel"
    bool fastAnimations = false;  // setting "animations"/"fast"
    bool highContrast = false;    // setting "highcontrast"/"active"
    bool fullScreen = false;
    bool defaultSizeStored = false;
};

// The product's items in their order, ending with a separator; the editor
// base appends its own.
[[nodiscard]] juce::PopupMenu build (const State& state);

// A parameter set by a menu item, as a plain value.
struct ParameterEdit
{
    int index = -1;
    double plainValue = 0.0;

    bool operator== (const ParameterEdit& other) const noexcept
    {
        return index == other.index && plainValue == other.plainValue;
    }
};

// The parameter edit an id stands for (the fixed-latency item flips the
// current state), or nothing for the other ids.
[[nodiscard]] std::optional<ParameterEdit> parameterEditFor (int id, const State& state);

// The settings toggled by items: (section, key) of the id, or nothing.
struct SettingKey
{
    const char* section;
    const char* key;
};
[[nodiscard]] std::optional<SettingKey> settingToggledBy (int id);

// Whether an id is one of the product's items.
[[nodiscard]] bool isProductId (int id);
} // namespace ProductMenu
