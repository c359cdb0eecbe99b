#pragma once

#include <juce_core/juce_core.h>

// The editor's UI scale and frame rate as the settings hold them.
namespace EditorScale
{
inline constexpr float minimumScale = 1.0f;
// What the editor accepts from the settings when it is built; a frame may
// pass up to maximumSettingScale on to setUIScale, which keeps only the three
// scales it knows.
inline constexpr float maximumStartScale = 1.5f;
inline constexpr float maximumSettingScale = 2.0f;

inline constexpr int minimumFrameRate = 5;
inline constexpr int maximumFrameRate = 100;
inline constexpr int defaultFrameRate = 25;

// A scale and the toolbar height that goes with it.
struct Choice
{
    float scale = 1.0f;
    int toolbarHeight = 28;
};

// 1.25 and 1.5 are kept exactly; every other value becomes 1.0.
[[nodiscard]] Choice choose (float requested) noexcept;

// A stored scale text (a decimal comma is read as a point) clamped to
// minimumScale .. maximum; text that is not a number reads as 0 and so
// becomes minimumScale.
[[nodiscard]] float parseSetting (const juce::String& text, float maximum);

// The text stored for a scale: two decimals, "1.00", "1.25", "1.50".
[[nodiscard]] juce::String formatSetting (float scale);

// The frame rate taken as unsigned and clamped to 5 .. 100, so a negative
// rate becomes 100.
[[nodiscard]] int clampFrameRate (int framesPerSecond) noexcept;

// Milliseconds between frames at a clamped rate (integer division).
[[nodiscard]] inline int frameWaitMs (int clampedRate) noexcept { return 1000 / clampedRate; }
} // namespace EditorScale
