#pragma once

#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/lookandfeel/LookAndFeelOverlay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace OverlayTest
{
// The three UI scales every drawing is checked at (the widget tests' own).
using WidgetTest::uiScales;

// The background the overlay drawings are made on.
inline const juce::Colour midGrey { 0xff808080 };

// As the editor does: an overlay look-and-feel is the process-wide default
// while a test runs (so fonts made from a name take the regular typeface),
// and is cleared again before it is destroyed.
class DefaultOverlayLookAndFeel : public ::testing::Test
{
protected:
    void SetUp() override { looks::makeDefaultLookAndFeel (&defaultLook); }
    void TearDown() override { looks::makeDefaultLookAndFeel (nullptr); }

    looks::LookAndFeelOverlay defaultLook;
};

// Paints into a fresh ARGB image that starts filled with `background`.
[[nodiscard]] juce::Image renderWith (int width, int height, juce::Colour background,
                                      const std::function<void (juce::Graphics&)>& paint);

// Paints the component (and its children) at its own size.
[[nodiscard]] juce::Image renderComponent (juce::Component& component, juce::Colour background);

// Channel-wise comparison of one pixel with a tolerance per channel (alpha included).
[[nodiscard]] ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                                    int tolerance);

// The bounding box of the pixels of `region` that satisfy `isInk`; empty when none do.
[[nodiscard]] juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> region,
                                              const std::function<bool (juce::Colour)>& isInk);

// The smallest and largest of a region's pixels' brightest channel.
[[nodiscard]] int darkestLevel (const juce::Image& image, juce::Rectangle<int> region);
[[nodiscard]] int brightestLevel (const juce::Image& image, juce::Rectangle<int> region);

// Pixels much darker (or lighter) than a grey background level.
[[nodiscard]] std::function<bool (juce::Colour)> darkerThan (int level);
[[nodiscard]] std::function<bool (juce::Colour)> lighterThan (int level);
} // namespace OverlayTest
