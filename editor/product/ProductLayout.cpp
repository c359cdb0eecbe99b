/*
 * Turns the editor's width, height, UI scale, toolbar height and help-button x into every
 * rectangle the product editor uses. R rounds each pixel constant at the current scale, and
 * everything else is built from it. compute first places the display below the toolbar and the
 * toolbar buttons leftwards from the help button. It then places the knob row and the switches
 * relative to u = H - R(146), and finally the mouse zones and help areas. placeSwitches reads
 * mixKnob and oddButton, so it must run after placeKnobs.
 */
#include "editor/product/ProductLayout.h"

#include <cmath>

namespace ProductLayout
{
// Rounds half up by adding 0.5 before the floor: R(11.5, 1.25) is floor(14.375 + 0.5) = 14, and
// R(55, 1.5) is floor(82.5 + 0.5) = 83.
int R (double k, float scale) noexcept
{
    return (int) std::floor (k * (double) scale + 0.5);
}

int toolbarHeightFor (float scale) noexcept
{
    if (scale == 1.25f)
        return 36;

    if (scale == 1.5f)
        return 43;

    return 29;
}

namespace
{
// The knob row: frequency, slope with the phase pair below it, mix.
void placeKnobs (Rectangles& r, const Inputs& in, int u)
{
    const float s = in.scale;
    // At scale 1.0 the frequency knob is 110 pixels across and the slope knob 78.
    const int big = 2 * R (55, s), small = 2 * R (39, s);

    // The knob row is centred in thirds of what the fixed-width parts leave,
    // but never closer to the left edge than the level ruler allows.
    const int spare = (in.width - 3 * (R (11, s) + big) - R (84, s) - R (10, s)) / 3;

    // Example at scale 1.0 and W = 800: spare is (800 - 363 - 84 - 10) / 3 = 114, so the frequency
    // knob's x is max(166, 114) = 166.
    r.freqKnob = { std::max (R (166, s), spare), u, big, big };
    r.slopeKnob = { r.freqKnob.getRight() + R (11, s), u, small, small };
    r.minPhaseButton = { r.slopeKnob.getX() + R (5, s), r.slopeKnob.getBottom(), R (32, s), R (24, s) };
    r.linPhaseButton = { r.minPhaseButton.getRight() + R (3, s), r.minPhaseButton.getY(), R (32, s), R (24, s) };

    const int mixSide = small + R (12, s);
    // The mix knob is 12 pixels wider than the slope knob. At scale 1.0 its bottom is u + 110 - 78
    // - 14 + 90 = u + 108, two pixels above the frequency knob's bottom.
    r.mixKnob = { r.slopeKnob.getRight() + R (11, s), u + big - small - R (14, s), mixSide, mixSide };

    r.knobTextBoxWidth = R (64, s);
    r.knobTextBoxHeight = 2 * R (11.5, s);
}

// The switches right of the knobs, the energy bar beside them and the
// bypass and width column at the right edge.
void placeSwitches (Rectangles& r, const Inputs& in, int u)
{
    const float s = in.scale;
    const int W = in.width;

    // The switch column starts R(11) + R(4) right of the mix knob, rounded separately, so 15
    // pixels at scale 1.0.
    r.dynamicButton = { r.mixKnob.getRight() + R (11, s) + R (4, s), u + R (22, s), R (71, s), R (24, s) };
    r.evenButton = { r.dynamicButton.getX(), r.dynamicButton.getBottom() + R (7, s), R (34, s), R (24, s) };
    r.oddButton = { r.evenButton.getRight() + R (3, s), r.evenButton.getY(), R (34, s), R (24, s) };
    r.reflectButton = { r.evenButton.getX(), r.oddButton.getBottom() + R (1, s), R (71, s), R (24, s) };

    // The bypass and width column hangs from the right edge, not from the knobs, so on a narrow
    // window it can meet the energy bar.
    r.bypassButton = { W - R (90, s), u + R (22, s), R (71, s), R (24, s) };
    r.widthLabel = { W - R (90, s), r.bypassButton.getBottom() + R (11, s), R (71, s), R (20, s) };
    r.widthSlider = { W - R (90, s), r.widthLabel.getBottom(), R (71, s), R (24, s) };

    r.energyLabel = { r.oddButton.getRight() + R (11, s) + R (5, s), u + R (57, s), R (56, s), R (20, s) };
    r.energySlider = { r.energyLabel.getX(), r.energyLabel.getBottom(), R (56, s), R (24, s) };
}
} // namespace

Rectangles compute (const Inputs& in)
{
    Rectangles r;
    const float s = in.scale;
    const int W = in.width, H = in.height, T = in.toolbarHeight;

    // The height is clamped so a window shorter than its toolbar gets an empty display rather than
    // a negative one.
    r.display = { 0, T, W, std::max (0, H - T) };

    r.fullScreenButton = { in.helpButtonX - R (25, s), R (3, s), R (24, s), R (22, s) };
    r.analyserInButton = { r.fullScreenButton.getX() - R (80, s), R (4, s), R (32, s), R (23, s) };
    r.analyserOutButton = { r.analyserInButton.getRight() + R (3, s), r.analyserInButton.getY(), R (32, s), R (23, s) };

    // u is the top of the knob row, R(146) above the bottom; H = 500 at scale 1.0 gives u = 354.
    const int u = H - R (146, s);
    placeKnobs (r, in, u);
    placeSwitches (r, in, u);

    // The corner overlaps both edge strips, which is why cursorAt and mouseDown test it first.
    r.resizeCorner = { W - R (30, s), H - R (30, s), R (30, s), R (30, s) };
    r.resizeRightEdge = { W - R (10, s), 0, R (10, s), H };
    r.dcArea = { 0, 0, R (10, s), H };
    r.resizeBottomEdge = { 0, H - R (10, s), W, R (10, s) };

    // The handle is in plot coordinates, so it is measured from the display's height rather than
    // from H.
    r.resizeHandle = { W - R (16, s), r.display.getHeight() - R (16, s), R (16, s), R (16, s) };

    r.correlationArea = correlationHelpArea (in, r.display);
    r.displayArea = displayHelpArea (in, r.display);
    return r;
}

juce::Rectangle<int> correlationHelpArea (const Inputs& in, juce::Rectangle<int> display)
{
    const float s = in.scale;
    // The x adds display.getX() to the width, so the strip sits R(80) in from the right edge
    // whenever the display starts at 0.
    return { in.width + display.getX() - R (80, s), display.getY(), R (70, s), in.height - R (140, s) };
}

juce::Rectangle<int> displayHelpArea (const Inputs& in, juce::Rectangle<int> display)
{
    const float s = in.scale;
    // The area starts R(20) below the toolbar and is clamped to zero height on very short windows.
    return { display.getX(), R (20, s) + in.toolbarHeight, display.getWidth(), std::max (0, in.height - R (170, s)) };
}

int crosshairZoneHeight (int editorHeight, float scale) noexcept
{
    // Example: H = 500 at scale 1.0 gives 340 rows from the display's top; H below R(160) gives
    // none.
    return std::max (0, editorHeight - R (160, scale));
}

int readoutZoneHeight (int displayHeight, float scale) noexcept
{
    // Like crosshairZoneHeight, but measured from the display's height and R(140).
    return std::max (0, displayHeight - R (140, scale));
}
} // namespace ProductLayout
