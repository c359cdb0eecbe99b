#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The product editor's window-size rules, in pixels of the current UI scale.
// Pure functions; any thread.
namespace EditorSizeRules
{
// The default content size (below the toolbar) at scale 1 when the user
// stored none, and the smallest content size.
inline constexpr int factoryDefaultWidth = 680, factoryDefaultHeight = 510;
inline constexpr int minimumWidth = 734, minimumHeight = 400;
// A stored default side counts only above this many pixels.
inline constexpr int storedSideThreshold = 100;
// Neither side ever exceeds this.
inline constexpr int maximumSide = 8192;

// The stored default size as the settings hold it (missing or non-numeric
// texts read as 0).
struct StoredDefault
{
    int width = 0;
    int height = 0;
};

// Whether a default size is stored: either side above the threshold. The
// default size and the menu's "Revert To Factory Settings" both follow it.
[[nodiscard]] bool isDefaultStored (StoredDefault stored) noexcept;

// (0, 0, R(w), R(h) + T) with w, h the stored sides above the threshold, the
// factory sides otherwise.
[[nodiscard]] juce::Rectangle<int> defaultSize (StoredDefault stored, float scale, int toolbarHeight) noexcept;

// (0, 0, R(734), R(400) + T).
[[nodiscard]] juce::Rectangle<int> minimumSize (float scale, int toolbarHeight) noexcept;

// A requested size raised to the minimum and kept within 0 .. 8192 per side.
[[nodiscard]] juce::Point<int> clampSize (int width, int height, float scale, int toolbarHeight) noexcept;

// The window's content size unscaled, as "Use This Plugin's Size As New
// Default" stores it: round(W / s), round((H - T) / s).
[[nodiscard]] StoredDefault unscaledContentSize (int width, int height, float scale, int toolbarHeight) noexcept;

// Reads the integer text a setting holds: a missing or non-numeric text is 0.
[[nodiscard]] int settingAsInt (const std::optional<juce::String>& text);
} // namespace EditorSizeRules
