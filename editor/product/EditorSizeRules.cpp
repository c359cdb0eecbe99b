/*
 * Turns the stored default, factory and minimum content sizes into window sizes at the current
 * scale: each side goes through R and the toolbar height is added to the height alone. clampSize
 * and unscaledContentSize work on whole window sizes around that same toolbar offset.
 */
#include "editor/product/EditorSizeRules.h"

#include "editor/product/ProductLayout.h"

#include <cmath>

namespace EditorSizeRules
{
using ProductLayout::R;

bool isDefaultStored (StoredDefault stored) noexcept
{
    // A side of exactly 100 does not count, and either side alone above it is enough.
    return stored.width > storedSideThreshold || stored.height > storedSideThreshold;
}

juce::Rectangle<int> defaultSize (StoredDefault stored, float scale, int toolbarHeight) noexcept
{
    // Each side falls back on its own: stored {300, 50} gives width 300 with the factory height
    // 510.
    const int w = stored.width > storedSideThreshold ? stored.width : factoryDefaultWidth;
    const int h = stored.height > storedSideThreshold ? stored.height : factoryDefaultHeight;
    return { 0, 0, R (w, scale), R (h, scale) + toolbarHeight };
}

juce::Rectangle<int> minimumSize (float scale, int toolbarHeight) noexcept
{
    return { 0, 0, R (minimumWidth, scale), R (minimumHeight, scale) + toolbarHeight };
}

juce::Point<int> clampSize (int width, int height, float scale, int toolbarHeight) noexcept
{
    const auto minimum = minimumSize (scale, toolbarHeight);
    const int w = juce::jlimit (0, maximumSide, std::max (width, minimum.getWidth()));
    const int h = juce::jlimit (0, maximumSide, std::max (height, minimum.getHeight()));
    return { w, h };
}

StoredDefault unscaledContentSize (int width, int height, float scale, int toolbarHeight) noexcept
{
    // The toolbar comes off before dividing, the inverse of defaultSize: width 1000 at scale 1.25
    // stores 800.
    return { (int) std::lround ((double) width / (double) scale),
             (int) std::lround ((double) (height - toolbarHeight) / (double) scale) };
}

int settingAsInt (const std::optional<juce::String>& text)
{
    // The 0 lies below storedSideThreshold, so a missing side counts as not stored.
    return text.has_value() ? text->getIntValue() : 0;
}
} // namespace EditorSizeRules
