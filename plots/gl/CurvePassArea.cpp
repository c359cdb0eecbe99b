#include "plots/gl/CurvePassArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CurvePassArea
{
namespace
{
// Rows [top, bottom) of one strip.
struct Span
{
    int top, bottom;

    bool operator== (const Span&) const = default;
};

// The reach of what the shader draws around a curve, in pixels, beyond its
// own rule, for the rounding of the GPU's arithmetic.
constexpr float slack = 2.0f;

struct Frame
{
    const LineShaderUniforms& u;
    const PlotDataImage& image;
    int width, height, points;

    // The sample columns the shader reads for the pixel columns [x0, x1): the
    // samples at floor (x / width * points) and one before and two after it,
    // with one more on each side for rounding, held to the samples that exist.
    [[nodiscard]] std::pair<int, int> columnsOf (int x0, int x1) const
    {
        const auto column = [this] (int x) { return (int) std::floor ((double) x * points / width); };
        const int last = std::max (points - 1, 0);
        return { std::clamp (column (x0) - 2, 0, last), std::clamp (column (x1) + 3, 0, last) };
    }

    // The highest and lowest pixel row of a data row's samples over columns.
    [[nodiscard]] std::pair<float, float> rowRange (int row, std::pair<int, int> columns) const
    {
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();

        for (int c = columns.first; c <= columns.second; ++c)
        {
            const float y = PlotDataImage::decodeSample (image.getPixel (c, row));
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }

        return { top, bottom };
    }

    [[nodiscard]] Span span (float top, float bottom) const
    {
        // A row that is no number could be anywhere.
        if (std::isnan (top) || std::isnan (bottom))
            return { 0, height };

        const auto clampRow = [this] (float y) { return (int) std::clamp (y, 0.0f, (float) height); };
        return { clampRow (std::floor (top)), clampRow (std::ceil (bottom)) };
    }
};

bool overlaps (float from, float to, int x0, int x1)
{
    return to > (float) x0 && from < (float) x1;
}

// The filter curve with its glow: 8 line widths around the curve, inside the
// layer's extent.
void addFilterCurve (const Frame& f, int x0, int x1, std::vector<Span>& spans)
{
    const auto& u = f.u;

    if (u.lineAlpha[0] == 0.0f || ! overlaps (u.plotMinX[0] - slack, u.plotMaxX[0] + slack, x0, x1))
        return;

    const auto [top, bottom] = f.rowRange (0, f.columnsOf (x0, x1));
    const float reach = 8.0f * u.mainLineThickness[0] + slack;
    spans.push_back (f.span (std::max (top - reach, u.plotMinY[0] - slack), std::min (bottom + reach, u.plotMaxY[0] + slack)));
}

// A shown spectrum fills from its curve (less the line's reach) to the bottom.
void addSpectra (const Frame& f, int x0, int x1, std::vector<Span>& spans)
{
    const auto& u = f.u;
    const bool inRegion = overlaps (u.plotMinX[1] - slack, u.plotMaxX[1] + slack, x0, x1)
                          || overlaps (u.plotMinX[2] - slack, u.plotMaxX[2] + slack, x0, x1);

    if (! inRegion)
        return;

    const auto columns = f.columnsOf (x0, x1);
    const float regionTop = std::min (u.plotMinY[1], u.plotMinY[2]) - slack;
    const float reach = 2.25f * u.fftLineThickness[0] + slack;

    for (int row = 1; row <= 2; ++row)
        if (u.lineAlpha[(size_t) row] != 0.0f)
            spans.push_back (f.span (std::max (f.rowRange (row, columns).first - reach, regionTop), (float) f.height));
}

// The DC bars at the left edge reach from their level to the bottom.
void addDcBars (const Frame& f, int x0, std::vector<Span>& spans)
{
    const auto& u = f.u;
    const float t = u.fftLineThickness[0];

    if ((float) x0 >= 12.0f * t + slack)
        return;

    for (size_t k = 0; k < 2; ++k)
        if (u.lineAlpha[k + 1] != 0.0f)
            spans.push_back (f.span (u.dcLevel[k] - 3.0f * t - slack, (float) f.height));
}

void addCorrelationBars (const Frame& f, int x0, int x1, std::vector<Span>& spans)
{
    const auto& u = f.u;
    const float t = u.fftLineThickness[0];
    const auto W = (float) f.width;

    if (u.correlation[1] <= 0.0f || (u.lineAlpha[1] == 0.0f && u.lineAlpha[2] == 0.0f)
        || ! overlaps (W - 32.0f * t - slack, W - 20.0f * t + slack, x0, x1))
        return;

    spans.push_back (f.span (u.correlation[0] - 2.0f * t - slack, u.correlation[1] + 2.0f * t + slack));
}

// The crosshair: the mouse's pixel column over the whole height and its row
// (half a pixel of the width's scale either way) over the whole width.
void addCrosshair (const Frame& f, int x0, int x1, std::vector<Span>& spans)
{
    const auto& u = f.u;

    if (u.mousePosAndAlpha[2] == 0.0f)
        return;

    const float x = u.mousePosAndAlpha[0], y = u.mousePosAndAlpha[1];

    if (overlaps (x - slack, x + slack, x0, x1))
        spans.push_back ({ 0, f.height });

    const float halfRow = 0.5f * (float) f.height / (float) f.width;
    spans.push_back (f.span (y - halfRow - slack, y + halfRow + slack));
}

// Rounds the spans out to whole row steps and joins those that touch, in place.
void merge (std::vector<Span>& spans, int height)
{
    for (auto& s : spans)
    {
        s.top = s.top / rowStep * rowStep;
        s.bottom = std::min (height, (s.bottom + rowStep - 1) / rowStep * rowStep);
    }

    spans.erase (std::remove_if (spans.begin(), spans.end(), [] (const Span& s) { return s.bottom <= s.top; }), spans.end());
    std::sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) { return a.top < b.top; });
    size_t kept = 0;

    for (size_t i = 0; i < spans.size(); ++i)
    {
        if (kept > 0 && spans[i].top <= spans[kept - 1].bottom)
            spans[kept - 1].bottom = std::max (spans[kept - 1].bottom, spans[i].bottom);
        else
            spans[kept++] = spans[i];
    }

    spans.resize (kept);
}

// The merged spans of one strip, into storage the strips share.
void spansOfStrip (const Frame& f, int x0, int x1, std::vector<Span>& spans)
{
    spans.clear();
    addFilterCurve (f, x0, x1, spans);
    addSpectra (f, x0, x1, spans);
    addDcBars (f, x0, spans);
    addCorrelationBars (f, x0, x1, spans);
    addCrosshair (f, x0, x1, spans);
    merge (spans, f.height);
}
} // namespace

std::vector<juce::Rectangle<int>> of (const LineShaderUniforms& u, const PlotDataImage& image)
{
    const Frame f { u, image, (int) u.resolution[0], (int) u.resolution[1], std::clamp ((int) u.dataTexResolution[0], 0, PlotDataImage::width) };
    std::vector<juce::Rectangle<int>> rectangles;

    if (f.width <= 0 || f.height <= 0)
        return rectangles;

    // Each span of a strip becomes a rectangle, or widens the one of the strip
    // before when that strip had the same span. The strips share their
    // working storage: a frame allocates a few times, not for every strip.
    std::vector<Span> spans;
    std::vector<std::pair<Span, size_t>> open, next;

    for (int x0 = 0; x0 < f.width; x0 += stripWidth)
    {
        const int x1 = std::min (f.width, x0 + stripWidth);
        spansOfStrip (f, x0, x1, spans);
        next.clear();

        for (const auto& s : spans)
        {
            const auto before = std::find_if (open.begin(), open.end(), [&s] (const auto& o) { return o.first == s; });

            if (before != open.end())
            {
                rectangles[before->second].setRight (x1);
                next.emplace_back (s, before->second);
            }
            else
            {
                rectangles.push_back ({ x0, s.top, x1 - x0, s.bottom - s.top });
                next.emplace_back (s, rectangles.size() - 1);
            }
        }

        std::swap (open, next);
    }

    std::sort (rectangles.begin(), rectangles.end(), [] (const auto& a, const auto& b) {
        return a.getX() != b.getX() ? a.getX() < b.getX() : a.getY() < b.getY();
    });
    return rectangles;
}
} // namespace CurvePassArea
