/*
 * Places and shapes the inline help's tip, every length scaled by the editor's scale. placeNextTo
 * sizes the body, sets it beside its area and, when that leaves the displays, flips or slides it
 * by the shift from keepOnScreen, else centres it on the area. windowBounds grows the body by the
 * margin, pointerTowards aims a triangle at the area against that shift, and bubblePath joins
 * triangle and rounded body in one path.
 */
#include "overlays/help/HelpTipGeometry.h"

#include <cmath>

namespace HelpTipGeometry
{
namespace
{
// The body and pointer sit this far inside the window whatever the scale.
constexpr int inset = 14;

// The display overlapping the rectangle most, compared in 64-bit areas; ties keep the earlier one,
// and no overlap gives null.
const juce::Rectangle<int>* displayHolding (juce::Rectangle<int> onScreen,
                                            const std::vector<juce::Rectangle<int>>& userAreas)
{
    const juce::Rectangle<int>* best = nullptr;
    juce::int64 bestArea = 0;

    for (const auto& userArea : userAreas)
    {
        const auto common = userArea.getIntersection (onScreen);
        const auto commonArea = (juce::int64) common.getWidth() * common.getHeight();

        if (commonArea > bestArea)
        {
            best = &userArea;
            bestArea = commonArea;
        }
    }

    return best;
}
} // namespace

int px (double k, float scale)
{
    // Rounds half up: px (9, 1.5f) is floor (13.5 + 0.5) = 14. Sums of px terms are rounded term
    // by term, not as a total.
    return (int) std::floor (k * (double) scale + 0.5);
}

int windowMargin (float scale)
{
    return (int) (scale * 14.5);
}

int descriptionWidth (int maxWidth, float scale)
{
    // Takes 18 off before scaling and never returns less than 1: maxWidth 300 at scale 1 gives
    // 282.
    return juce::jmax (1, (int) (((double) maxWidth - 18.0 + 0.5) * (double) scale));
}

int descriptionLayoutHeight (float scale)
{
    return (int) ((double) scale * 200.5);
}

juce::Point<int> descriptionPosition (float scale)
{
    return { px (14, scale) + px (9, scale), px (14, scale) + px (20, scale) + px (18, scale) };
}

juce::Rectangle<int> titleBounds (int windowWidth, float scale)
{
    return { px (24, scale), px (22, scale), juce::jmax (0, windowWidth - 2 * px (23, scale)), px (20, scale) };
}

juce::Point<int> bodySize (juce::Point<int> descriptionSize, int maxWidth, float scale)
{
    // Capped at px (maxWidth) but never under px (180), which wins on a clash. Scale 1,
    // description (150, 60), maxWidth 300: width max (180, min (168, 300)) = 180, height 27 + 20 +
    // 60 = 107.
    const int width = juce::jmax (px (180, scale),
                                  juce::jmin (descriptionSize.x + 2 * px (9, scale), px (maxWidth, scale)));
    const int height = 3 * px (9, scale) + px (20, scale) + descriptionSize.y;
    return { width, height };
}

int chooseSide (int side, juce::Rectangle<int> area, juce::Rectangle<int> topLevelBounds)
{
    if (side != -1)
        return side;

    const auto& t = topLevelBounds;

    // The 18 % and 82 % marks are taken from 0, not t's x: at width 1000 an area at x 150 takes
    // side 1 or 3 by its half, one at x 500 side 2 or 0.
    if (area.getX() < (int) ((float) t.getWidth() * 0.18f) || area.getX() > (int) ((float) t.getWidth() * 0.82f))
        return area.getX() < t.getX() + t.getWidth() / 2 ? 1 : 3;

    return area.getY() < t.getY() + t.getHeight() / 2 ? 2 : 0;
}

juce::Rectangle<int> positionBySide (int side, juce::Rectangle<int> area, juce::Point<int> size, float scale)
{
    const int gap = px (inset, scale);
    const int w = size.x, h = size.y;
    const int centredX = area.getX() + area.getWidth() / 2 - w / 2;
    const int middleY = area.getY() + area.getHeight() / 2 - h / 2;

    // Sides: 0 below, 1 left, 2 above, 3 right, 4 from the area's vertical middle down; any other
    // value leaves the body at the origin.
    switch (side)
    {
        case 0: return { centredX, area.getBottom() + gap, w, h };
        case 1: return { area.getX() - gap - w, middleY, w, h };
        case 2: return { centredX, area.getY() - gap - h + 1, w, h };
        case 3: return { area.getRight() + gap, middleY, w, h };
        case 4: return { centredX, area.getY() + area.getHeight() / 2 + gap, w, h };
        default: return { 0, 0, w, h };
    }
}

// Per axis, each overlapping display overwrites an earlier one's shift, and where r is longer than
// a display its bottom or right edge wins. Display (0, 0, 1920, 1080) and r (1800, 100, 200, 100)
// give (-80, 0); no overlap gives (0, 0).
juce::Point<int> keepOnScreen (juce::Rectangle<int> r, const std::vector<juce::Rectangle<int>>& userAreas)
{
    juce::Point<int> shift;

    for (const auto& u : userAreas)
    {
        if (! u.intersects (r))
            continue;

        if (r.getY() < u.getY())
            shift.y = u.getY() - r.getY();
        if (u.getBottom() < r.getBottom())
            shift.y = u.getBottom() - r.getBottom();
        if (r.getX() < u.getX())
            shift.x = u.getX() - r.getX();
        if (u.getRight() < r.getRight())
            shift.x = u.getRight() - r.getRight();
    }

    return shift;
}

bool isOnScreen (juce::Rectangle<int> onScreen, const std::vector<juce::Rectangle<int>>& userAreas)
{
    juce::RectangleList<int> screen;

    for (const auto& u : userAreas)
        screen.add (u);

    return screen.containsRectangle (onScreen);
}

namespace
{
// Both flags default to false, which a body touching no display gets, so flipOrSlide moves it on
// both axes.
struct Fit
{
    bool across = false, down = false;
};

// Whether a body that leaves the screen fits across and down, judged on the
// display that holds most of it: a neighbouring display must not make a tip
// that fits its own display flip.
Fit fitOnHomeDisplay (juce::Rectangle<int> onScreen, const std::vector<juce::Rectangle<int>>& userAreas)
{
    const auto* home = displayHolding (onScreen, userAreas);

    if (home == nullptr)
        return {};

    return { onScreen.getX() >= home->getX() && onScreen.getRight() <= home->getRight(),
             onScreen.getY() >= home->getY() && onScreen.getBottom() <= home->getBottom() };
}

// Flips a body that does not fit to the opposite side of its area or slides
// it along its side by the on-screen shift.
juce::Rectangle<int> flipOrSlide (const PlacementRequest& request, juce::Rectangle<int> body, Fit fit,
                                  juce::Point<int> shift)
{
    const auto& a = request.area;
    const int gap = px (inset, request.scale);
    const int w = body.getWidth(), h = body.getHeight();
    const int centredX = a.getX() + a.getWidth() / 2 - w / 2;
    const int middleY = a.getY() + a.getHeight() / 2 - h / 2;
    int side = request.side;

    // Sides 0, 2 and 4 recentre and slide across by the shift; sides 1 and 3 flip to the other
    // side of the area.
    if (! fit.across)
    {
        if (side == 0 || side == 2 || side == 4)
        {
            body.setX (centredX + shift.x);
        }
        else if (side == 1 || side == 3)
        {
            // Left goes right and right goes left; the side stays flipped for the vertical step.
            body.setPosition (side == 1 ? a.getRight() + gap : a.getX() - gap - w, middleY + shift.y);
            side = side == 1 ? 3 : 1;
        }
    }

    // Side 0 or 4 moves above the area, side 2 below; sides 1 and 3, flipped or not, stay put
    // across but take both shift components.
    if (! fit.down)
    {
        if (side == 0 || side == 4)
            body.setPosition (centredX + shift.x, a.getY() - gap - h + 1);
        else if (side == 2)
            body.setPosition (centredX + shift.x, a.getBottom() + gap);
        else if (side == 1)
            body.setPosition (a.getX() - gap - w + shift.x, middleY + shift.y);
        else if (side == 3)
            body.setPosition (a.getRight() + gap + shift.x, middleY + shift.y);
    }

    return body;
}
} // namespace

Placement placeNextTo (const PlacementRequest& request, const std::vector<juce::Rectangle<int>>& userAreas)
{
    const auto& a = request.area;
    const auto size = bodySize (request.descriptionSize, request.maxWidth, request.scale);
    const auto body = positionBySide (request.side, a, size, request.scale);
    const auto onScreen = body + request.targetOnScreen;

    if (isOnScreen (onScreen, userAreas))
        return { body, {} };

    // Taken from the first position and returned even when the fallback below centres the body.
    const auto shift = keepOnScreen (onScreen, userAreas);
    auto placed = flipOrSlide (request, body, fitOnHomeDisplay (onScreen, userAreas), shift);

    if (! isOnScreen (placed + request.targetOnScreen, userAreas))
        placed.setPosition (a.getX() + a.getWidth() / 2 - size.x / 2, a.getY() + a.getHeight() / 2 - size.y / 2);

    return { placed, shift };
}

juce::Rectangle<int> windowBounds (juce::Rectangle<int> body, float scale)
{
    // Scale 1 gives margin 14: body (100, 50, 180, 107) gives window (86, 36, 208, 135).
    const int e = windowMargin (scale);
    return { body.getX() - e, body.getY() - e, juce::jmax (0, body.getWidth() + 2 * e),
             juce::jmax (0, body.getHeight() + 2 * e) };
}

std::optional<Triangle> pointerTowards (juce::Rectangle<int> s, juce::Rectangle<int> b, juce::Point<int> shift,
                                        float scale)
{
    if (s.contains (b))
        return std::nullopt;

    // Points are relative to b's top-left, the body being b less inset per side as bubblePath
    // draws it; the base sits on the body's edge, the tip on b's, both moved against the shift.
    const float wt = (float) b.getWidth(), ht = (float) b.getHeight();
    const float x = (float) juce::jmax (0, b.getWidth() - 2 * inset);
    const float y = (float) juce::jmax (0, b.getHeight() - 2 * inset);
    const float cx = wt * 0.5f, cy = ht * 0.5f;
    const float d = (float) (px (8, scale) / 2);
    const float dx = (float) shift.x, dy = (float) shift.y;
    const float edge = (float) inset;

    const int areaCentreX = s.getX() + s.getWidth() / 2;
    const int areaCentreY = s.getY() + s.getHeight() / 2;

    // The pointer goes on top or bottom when the area's centre lies within b's span, else left or
    // right, by which half holds the centre. Scale 1, b 208 × 135, no shift: top base (100, 14) to
    // (108, 14), tip (104, 0).
    if (areaCentreX >= b.getX() && areaCentreX <= b.getRight())
    {
        if (areaCentreY < b.getY() + b.getHeight() / 2)
            return Triangle { { { cx - d - dx, edge }, { cx + d - dx, edge }, { cx - dx, 0.0f } } };

        return Triangle { { { cx - d - dx, y + edge }, { cx + d - dx, y + edge }, { cx - dx, ht } } };
    }

    if (areaCentreX < b.getX() + b.getWidth() / 2)
        return Triangle { { { edge, cy - d - dy }, { edge, cy + d - dy }, { 0.0f, cy - dy } } };

    return Triangle { { { x + edge, cy - d - dy }, { x + edge, cy + d - dy }, { wt, cy - dy } } };
}

juce::Path bubblePath (juce::Rectangle<int> windowSize, const std::optional<Triangle>& pointer, float scale)
{
    juce::Path path;

    if (pointer.has_value())
        path.addTriangle ((*pointer)[0], (*pointer)[1], (*pointer)[2]);

    const float x = (float) juce::jmax (0, windowSize.getWidth() - 2 * inset);
    const float y = (float) juce::jmax (0, windowSize.getHeight() - 2 * inset);
    path.addRoundedRectangle ((float) inset, (float) inset, x, y, (float) px (4, scale));
    return path;
}
} // namespace HelpTipGeometry
