/*
 * Computes one pixel of the line plot on the CPU. shade wraps the uniforms and data image in a
 * Pixel helper, then layers the spectra, main curve, edge fade, crosshair, mask, DC bars and
 * correlation bars in that order; each stage takes the colour so far and returns a new one, and
 * the result is gamma-encoded at the end. Curves come from image row 0 (main) and rows 1 and 2
 * (the two spectra), one sample per column, divided by the plot height so they lie in height
 * fractions. drawSpectra also writes the spectrum colour that both bar stages reuse, so it must
 * run before them.
 */
#include "unshipped/gl/LineShaderModel.h"

#include <algorithm>
#include <cmath>

namespace LineShaderModel
{
namespace
{
struct V2
{
    float x, y;
};

float length (V2 v) { return std::sqrt (v.x * v.x + v.y * v.y); }
float dot (V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
V2 sub (V2 a, V2 b) { return { a.x - b.x, a.y - b.y }; }
float mixf (float a, float b, float t) { return a + (b - a) * t; }

// Holds references to shade's arguments, so it must not outlive that call.
struct Pixel
{
    const LineShaderUniforms& u;
    const PlotDataImage& image;

    float sampleAt (float column, int row) const
    {
        // Columns are clamped into the texture. The outer neighbours used by curveDistance
        // therefore repeat the edge sample at either end, and a zero-width texture reads column 0.
        const int last = std::max ((int) u.dataTexResolution[0] - 1, 0);
        const int c = std::clamp ((int) column, 0, last);
        return PlotDataImage::decodeSample (image.getPixel (c, row)) / u.resolution[1];
    }

    float curveAt (float x, int row) const
    {
        // x is a 0..1 fraction of the width and c is the same place in texture columns. With 512
        // columns, x 0.5 gives c 256.0, so lo equals hi and one sample is read. With c at 256.5,
        // columns 256 and 257 are mixed half and half.
        const float c = x * u.dataTexResolution[0];
        const float lo = std::floor (c), hi = std::ceil (c);

        if (lo == hi)
            return sampleAt (c, row);

        return mixf (sampleAt (lo, row), sampleAt (hi, row), c - lo);
    }

    static float segmentDistance (V2 p, V2 a, V2 b)
    {
        const V2 ab = sub (b, a);
        const float lengthSquared = dot (ab, ab);
        // t is p's projection onto the segment, clamped to its ends; a zero-length segment
        // measures the distance to a.
        const float t = lengthSquared > 0.0f ? std::clamp (dot (sub (p, a), ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
        return length (sub (p, { a.x + t * ab.x, a.y + t * ab.y }));
    }

    float curveDistance (V2 p, int row, float thickness) const
    {
        const float n = u.dataTexResolution[0];
        // l and r are the columns on either side of p. On an exact column r is moved one further
        // so the middle segment never has zero length.
        const float l = std::floor (p.x * n);
        float r = std::ceil (p.x * n);

        if (r == l)
            r = l + 1.0f;

        // Dividing x by the aspect (height over width) turns it into units of the plot height, the
        // same units as y, so distances are not stretched sideways.
        const float aspect = u.resolution[1] / u.resolution[0];
        const V2 q { p.x / aspect, p.y };
        const V2 p0 { (l - 1.0f) / n / aspect, sampleAt (l - 1.0f, row) };
        const V2 p1 { l / n / aspect, sampleAt (l, row) };
        const V2 p2 { r / n / aspect, sampleAt (r, row) };
        const V2 p3 { (r + 1.0f) / n / aspect, sampleAt (r + 1.0f, row) };

        // unit is 1.5 thicknesses as a fraction of the height. A pixel more than ten units above
        // or below all four points returns ten units at once, which lineCoverage turns into 0.
        const float unit = thickness / u.resolution[1] * 1.5f;
        const float top = std::min ({ p0.y, p1.y, p2.y, p3.y });
        const float bottom = std::max ({ p0.y, p1.y, p2.y, p3.y });

        if (q.y < top - 10.0f * unit || q.y > bottom + 10.0f * unit)
            return 10.0f * unit;

        // The segment under p and one on each side are all tested, so a steep curve stays thick
        // near column borders.
        return std::min ({ segmentDistance (q, p1, p2), segmentDistance (q, p0, p1), segmentDistance (q, p3, p2) });
    }

    float lineCoverage (V2 p, int row, float thickness) const
    {
        const float unit = thickness / u.resolution[1] * 1.5f;
        // Coverage is 1 on the curve and eases to 0 at one unit away.
        return 1.0f - ss (0.0f, unit, curveDistance (p, row, thickness));
    }

    float crosshairStrength (V2 p, V2 P, float t) const
    {
        const float W = u.resolution[0], H = u.resolution[1];
        const V2 mouse { u.mousePosAndAlpha[0], u.mousePosAndAlpha[1] };
        const float column = std::floor (p.x * W);
        const float pixelRow = std::floor (p.y * H);
        // vertical lights the mouse's pixel column at full strength below the mouse and fades it
        // upward over the plot height. horizontal lights the mouse's pixel row at full strength to
        // the left of the mouse and fades it over a quarter width to the right.
        const float vertical = std::abs (column / W - mouse.x / W) < 0.5f / W ? 1.0f - ss (0.5f, H, mouse.y - pixelRow) : 0.0f;
        const float horizontal = std::abs (pixelRow / H - mouse.y / H) < 0.5f / W ? 1.0f - ss (0.5f, W / 4.0f, column - mouse.x) : 0.0f;
        // g is 0 at full crosshair alpha and 200 at none. The lines are at 0.4 strength near the
        // mouse and reach full strength between 5t + g and 30t + g pixels away.
        const float g = 200.0f - 200.0f * u.mousePosAndAlpha[2];
        return std::max (vertical, horizontal) * (0.4f + 0.6f * ss (5.0f * t + g, 30.0f * t + g, length (sub (P, mouse))));
    }

    bool insideX (float x, int layer) const
    {
        // The bounds are inclusive. Layer 0 is the main curve; layers 1 and 2 are the spectra.
        return x >= u.plotMinX[(size_t) layer] && x <= u.plotMaxX[(size_t) layer];
    }
};

float barAlpha (bool inBar, float baseAlpha, float distanceToEnd, float t)
{
    // Inside the bar the alpha is baseAlpha. Within 3t pixels of the bar's end it rises to 1 at
    // the end itself, which draws a bright cap even outside the bar.
    return std::max (inBar ? baseAlpha : 0.0f, 1.0f - ss (0.0f, 3.0f * t, distanceToEnd));
}

void mixIn (Colour& colour, const std::array<float, 3>& bar, float alpha)
{
    for (size_t i = 0; i < 3; ++i)
        colour[i] = mixf (colour[i], bar[i], alpha);

    // Alpha takes the larger value, so mixing in a bar only ever raises opacity.
    colour[3] = std::max (colour[3], alpha);
}

std::array<float, 3> regionColour (const LineShaderUniforms& u, const LineShaderUniforms::Vec4& colour, float beyond, float below)
{
    std::array<float, 3> rgb {};

    for (size_t i = 0; i < 3; ++i)
        rgb[i] = mixf (mixf (colour[i], u.divideColAbove[i], beyond), u.divideColBelow[i], below);

    return rgb;
}
} // namespace

float ss (float a, float b, float x)
{
    // Example of a falling ramp: ss(4, 1, x) is 1 for x at or below 1 and 0 for x at or above 4.
    if (a == b)
        return x < a ? 0.0f : 1.0f;

    const float t = std::clamp ((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

namespace
{
float maskAt (const LineShaderUniforms& u, V2 P)
{
    // m rises between maskH[0] and maskH[2] and falls between maskH[3] and maskH[1], and maskV
    // does the same vertically. The result never drops below 0.1, so masked pixels keep a tenth of
    // their alpha.
    const float m = ss (u.maskH[0], u.maskH[2], P.x) * (1.0f - ss (u.maskH[3], u.maskH[1], P.x))
                  * ss (u.maskV[0], u.maskV[2], P.y) * (1.0f - ss (u.maskV[3], u.maskV[1], P.y));
    return 0.1f + 0.9f * m;
}

Colour drawSpectra (const Pixel& pixel, V2 p, V2 P, float beyond, float below, Colour& spectrum)
{
    const auto& u = pixel.u;

    // Pixels above both spectra's top bounds, or outside both x ranges, show the background.
    // spectrum then keeps the plain line colour that shade gave it.
    if (P.y <= std::min (u.plotMinY[1], u.plotMinY[2]) || ! (pixel.insideX (P.x, 1) || pixel.insideX (P.x, 2)))
        return u.backgroundColour;

    const auto rgb = regionColour (u, u.fftLineColour, beyond, below);
    const float brighten = 0.3f * std::max (beyond, below);
    spectrum = { rgb[0] + brighten, rgb[1] + brighten, rgb[2] + brighten, u.fftLineColour[3] };
    const float t = u.fftLineThickness[0];
    float a[2] {};

    for (int k = 1; k <= 2; ++k)
    {
        const float v = pixel.curveAt (p.x, k);
        const float fill = p.y >= v ? 1.0f : 0.0f;
        // g grows near the curve: at v it is 0.12 / 0.1 = 1.2, and further down it falls as 0.12 /
        // (2 * distance). The 0.01 floor keeps the divisor positive just above the curve, where
        // fill is 0 anyway.
        const float g = 0.12f / std::max (2.0f * (0.05f + p.y - v), 0.01f);
        const float alpha = u.lineAlpha[(size_t) k];
        // The line test is skipped at zero alpha because it would add nothing.
        const float line = alpha != 0.0f ? pixel.lineCoverage (p, k, 1.5f * t) : 0.0f;
        a[k - 1] = std::max (fill * alpha * 0.5f * (0.18f + g * g), line * alpha * 0.8f);
    }

    Colour colour {};

    // The first spectrum is mixed over the background, while the second only raises channels
    // through max, so it never darkens the first.
    for (size_t i = 0; i < 4; ++i)
        colour[i] = std::max (mixf (u.backgroundColour[i], spectrum[i], a[0]), spectrum[i] * a[1]);

    return colour;
}

Colour drawMainCurve (const Pixel& pixel, V2 p, V2 P, Colour colour, float beyond, float below, float m)
{
    const auto& u = pixel.u;

    // The y bounds are exclusive here, while the x range is inclusive.
    if (u.lineAlpha[0] == 0.0f || P.y <= u.plotMinY[0] || P.y >= u.plotMaxY[0] || ! pixel.insideX (P.x, 0))
        return colour;

    const float T = u.mainLineThickness[0];
    const float d = pixel.curveDistance (p, 0, T);
    // The core reaches 2T pixels and the glow 8T. The glow is scaled from 0.4 to 1 as the mask m
    // falls, so it shows more in masked areas.
    const float core = 1.0f - ss (0.0f, 2.0f * T / u.resolution[1], d);
    const float glow = std::pow (1.0f - ss (0.0f, 8.0f * T / u.resolution[1], d), 1.5f) * (0.4f + 0.6f * (1.0f - m));
    const auto rgb = regionColour (u, u.mainLineColour, beyond, below);
    const Colour curve { rgb[0], rgb[1], rgb[2], u.mainLineColour[3] };
    const float amount = std::max (core, glow) * u.lineAlpha[0];

    // Alpha is mixed as well, so the curve carries its own opacity onto transparent background.
    for (size_t i = 0; i < 4; ++i)
        colour[i] = mixf (colour[i], curve[i], amount);

    return colour;
}

Colour drawCrosshair (const Pixel& pixel, V2 p, V2 P, Colour colour)
{
    // The strength is scaled by the crosshair alpha; the spectrum line thickness sets its fade
    // distances.
    const float strength = pixel.crosshairStrength (p, P, pixel.u.fftLineThickness[0]) * pixel.u.mousePosAndAlpha[2];

    for (size_t i = 0; i < 3; ++i)
        colour[i] = mixf (colour[i], 0.9f, strength);

    colour[3] = std::max (0.8f * strength, colour[3]);
    return colour;
}

Colour drawDcBars (const LineShaderUniforms& u, V2 P, Colour colour, const std::array<float, 3>& spectrum)
{
    const float t = u.fftLineThickness[0];

    // DC bars occupy only the left 12 thicknesses of the plot.
    if (P.x >= 12.0f * t)
        return colour;

    for (size_t k = 0; k < 2; ++k)
    {
        const float level = u.dcLevel[k];
        // A pixel is inBar from one pixel above the level down to the bottom. The last factor
        // keeps the bar at full strength well above dividePos[2] and dims it to 0.3 well below.
        const float a = barAlpha (level - P.y < 1.0f, 0.3f, std::abs (P.y - level), t)
                      * u.lineAlpha[k + 1] * (0.3f + 0.7f * ss (-20.0f * t, 20.0f * t, u.dividePos[2] - P.y));
        mixIn (colour, spectrum, a);
    }

    return colour;
}

Colour drawCorrelationBars (const LineShaderUniforms& u, V2 P, Colour colour, const std::array<float, 3>& spectrum)
{
    const float t = u.fftLineThickness[0];
    const float W = u.resolution[0];
    const float barTop = u.correlation[0], barBottom = u.correlation[1];

    // A non-positive barBottom turns the bars off. The strip runs from 32t to 20t in from the
    // right edge, with 2t of margin above and below.
    if (barBottom <= 0.0f || P.x < W - 32.0f * t || P.x >= W - 20.0f * t
        || P.y < barTop - 2.0f * t || P.y >= barBottom + 2.0f * t)
        return colour;

    const float middle = (barTop + barBottom) * 0.5f;

    for (size_t k = 0; k < 2; ++k)
    {
        const float c = u.correlation[2 + k];
        // The correlation c maps +1 to barTop, 0 to the middle and -1 to barBottom. With top 100,
        // bottom 300 and c 0.5, y is 150 and the bar fills 150 to 200.
        const float y = barTop + (1.0f - c) * 0.5f * (barBottom - barTop);
        const bool inBar = P.y >= std::min (middle, y) && P.y <= std::max (middle, y);
        const float a = barAlpha (inBar, k == 0 ? 0.3f : 0.45f, std::abs (P.y - y), t) * u.lineAlpha[1 + k];
        // reddish is 1 for c at or above 0 and falls to 0.2 by c = -0.2, cutting green and blue so
        // negative correlation shows red.
        const float reddish = 1.0f - 0.8f * ss (0.0f, 0.2f, -c);
        mixIn (colour, { spectrum[0], spectrum[1] * reddish, spectrum[2] * reddish }, a);
    }

    return colour;
}
} // namespace

Colour shade (const LineShaderUniforms& u, const PlotDataImage& image, float px, float py)
{
    const Pixel pixel { u, image };
    const float W = u.resolution[0];
    const V2 P { px, py };
    // P is in pixels, and p is the same point as fractions of the width and height.
    const V2 p { px / W, py / u.resolution[1] };

    const float upper = u.dividePos[1];
    const float lower = std::max (0.0f, u.dividePos[0]);
    // beyond ramps from 0 to 1 across 0.9 to 1.2 times dividePos[1]; with upper 400 that is pixels
    // 360 to 480. below falls from 1 to 0 across 0.8 to 1.2 times dividePos[0], which is first
    // clamped at 0.
    const float beyond = ss (0.9f * upper / W, 1.2f * upper / W, p.x);
    const float below = 1.0f - ss (0.8f * lower / W, 1.2f * lower / W, p.x);
    // edge is 1 within 1 pixel of either side and 0 beyond 4 pixels. It darkens the colour before
    // the crosshair is drawn, so the crosshair still shows at the edges.
    const float edge = ss (4.0f, 1.0f, P.x) + 1.0f - ss (1.0f, 4.0f, W - P.x);
    const float m = maskAt (u, P);

    Colour spectrum = u.fftLineColour;
    Colour colour = drawSpectra (pixel, p, P, beyond, below, spectrum);
    colour = drawMainCurve (pixel, p, P, colour, beyond, below, m);

    for (auto& c : colour)
        c *= 1.0f - edge;

    colour = drawCrosshair (pixel, p, P, colour);
    // The mask scales alpha after the crosshair but before the bars, so the bars are never masked.
    colour[3] *= m;
    const std::array<float, 3> spectrumRgb { spectrum[0], spectrum[1], spectrum[2] };
    colour = drawDcBars (u, P, colour, spectrumRgb);
    colour = drawCorrelationBars (u, P, colour, spectrumRgb);

    // Channels are encoded with gamma 2.2; negatives are clamped first, since pow of a negative
    // base with this exponent gives NaN.
    for (size_t i = 0; i < 3; ++i)
        colour[i] = std::pow (std::max (colour[i], 0.0f), 1.0f / 2.2f);

    return colour;
}

Colour blendOver (const Colour& source, const Colour& background)
{
    // Straight, not premultiplied, source-over blending.
    const float a = source[3];
    return { source[0] * a + background[0] * (1.0f - a),
             source[1] * a + background[1] * (1.0f - a),
             source[2] * a + background[2] * (1.0f - a),
             a + background[3] * (1.0f - a) };
}
} // namespace LineShaderModel
