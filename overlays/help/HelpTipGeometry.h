#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

// Size, placement and pointer of the help tip as pure functions of the
// help area, the text size, the UI scale and the displays' user areas, so
// that every rule can be checked without a window or a screen.
//
// Sides: 0 below the area, 1 left of it, 2 above it, 3 right of it, 4 below
// its middle, -1 chosen from the area's position.
namespace HelpTipGeometry
{
// A pixel constant k at scale s: floor(k * s + 0.5).
[[nodiscard]] int px (double k, float scale);

// The transparent margin around the tip's body in its window, holding the
// pointer and the shadow: trunc(14.5 * scale).
[[nodiscard]] int windowMargin (float scale);

// The width the description is laid out at, and the height of that first layout.
[[nodiscard]] int descriptionWidth (int maxWidth, float scale);
[[nodiscard]] int descriptionLayoutHeight (float scale);

// Where the description box and the title sit in the tip window.
[[nodiscard]] juce::Point<int> descriptionPosition (float scale);
[[nodiscard]] juce::Rectangle<int> titleBounds (int windowWidth, float scale);

// The body's width and height for a description box of the given size.
[[nodiscard]] juce::Point<int> bodySize (juce::Point<int> descriptionSize, int maxWidth, float scale);

// side itself unless it is -1; then left or right for an area near the
// top-level window's left or right fifth, else above or below, towards the
// nearer edge.
[[nodiscard]] int chooseSide (int side, juce::Rectangle<int> area, juce::Rectangle<int> topLevelBounds);

// The body beside the area on the given side; at (0, 0) for an unknown side.
[[nodiscard]] juce::Rectangle<int> positionBySide (int side, juce::Rectangle<int> area, juce::Point<int> size,
                                                   float scale);

// The shift that brings a screen rectangle onto the displays it touches:
// each display it intersects, in order, may set the shift, later ones
// overwriting earlier ones (a rectangle larger than its display ends aligned
// to the bottom and right edges).
[[nodiscard]] juce::Point<int> keepOnScreen (juce::Rectangle<int> onScreen,
                                             const std::vector<juce::Rectangle<int>>& userAreas);

[[nodiscard]] bool isOnScreen (juce::Rectangle<int> onScreen, const std::vector<juce::Rectangle<int>>& userAreas);

struct PlacementRequest
{
    juce::Rectangle<int> area;         // in the target's coordinates
    int side = 0;                      // already chosen (chooseSide)
    juce::Point<int> descriptionSize;  // the laid-out description box
    int maxWidth = 300;                // unscaled
    float scale = 1.0f;
    juce::Point<int> targetOnScreen;   // the target's origin in screen coordinates
};

struct Placement
{
    juce::Rectangle<int> body;       // in the target's coordinates
    juce::Point<int> pointerShift;   // what keeping on screen moved the tip by
};

// The body beside its area. A body that leaves the screen flips to the
// opposite side or slides along its side, judged on the display that holds
// most of it; one that still leaves the screen is centred on its area.
[[nodiscard]] Placement placeNextTo (const PlacementRequest& request,
                                     const std::vector<juce::Rectangle<int>>& userAreas);

// The tip window around a body: the body grown by the window margin on every side.
[[nodiscard]] juce::Rectangle<int> windowBounds (juce::Rectangle<int> body, float scale);

using Triangle = std::array<juce::Point<float>, 3>;

// The pointer from the tip window towards its area, in the window's
// coordinates; none when the window lies wholly inside the area. Both
// rectangles are in screen coordinates.
[[nodiscard]] std::optional<Triangle> pointerTowards (juce::Rectangle<int> areaOnScreen,
                                                      juce::Rectangle<int> windowOnScreen,
                                                      juce::Point<int> pointerShift, float scale);

// The white body with its pointer, in the window's coordinates.
[[nodiscard]] juce::Path bubblePath (juce::Rectangle<int> windowSize, const std::optional<Triangle>& pointer,
                                     float scale);
} // namespace HelpTipGeometry
