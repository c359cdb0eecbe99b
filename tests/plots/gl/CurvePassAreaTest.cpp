#include "plots/gl/CurvePassArea.h"
#include "plots/gl/LineShaderModel.h"
#include "tests/plots/support/DisplayHarness.h"

#include <gtest/gtest.h>

#include <functional>

// The curve pass is clipped to the rectangles where the line program can
// change a pixel. Outside them its output must be transparent (checked against
// the CPU port of the shader, pixel by pixel), and inside them the clipped
// pass must draw exactly what the pass over the whole plot draws (checked on
// the GPU, frame against frame).

namespace
{
// Pixels the shader model draws (alpha above 0) that no rectangle holds.
int pixelsLeftOut (const LineShaderUniforms& u, const PlotDataImage& image, const std::vector<juce::Rectangle<int>>& area)
{
    const int w = (int) u.resolution[0], h = (int) u.resolution[1];
    std::vector<bool> inside ((size_t) (w * h), false);

    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                inside[(size_t) (y * w + x)] = true;

    int leftOut = 0;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (! inside[(size_t) (y * w + x)]
                && LineShaderModel::shade (u, image, (float) x + 0.5f, (float) y + 0.5f)[3] > 0.0f)
                ++leftOut;

    return leftOut;
}

// Rectangles inside the plot that share no pixel.
bool disjointInside (const std::vector<juce::Rectangle<int>>& area, int w, int h)
{
    for (size_t i = 0; i < area.size(); ++i)
    {
        if (area[i].isEmpty() || ! juce::Rectangle<int> (w, h).contains (area[i]))
            return false;

        for (size_t j = i + 1; j < area.size(); ++j)
            if (area[i].intersects (area[j]))
                return false;
    }

    return true;
}

int area (const std::vector<juce::Rectangle<int>>& rectangles)
{
    int sum = 0;

    for (const auto& r : rectangles)
        sum += r.getWidth() * r.getHeight();

    return sum;
}

struct Situation
{
    const char* what;
    float scale;
    std::function<void (FrequencyMagnitudeDisplay&)> setUp;
};

const Situation situations[] = {
    { "both spectra", 1.0f, [] (auto& d) { d.setOutputSpectrumShown (true); } },
    { "input only, scale 1.25", 1.25f, [] (auto&) {} },
    { "dimmed, scale 1.5", 1.5f, [] (auto& d) { d.setOutputSpectrumShown (true); d.setDimmed (true); } },
    { "no spectrum", 1.0f, [] (auto& d) { d.setInputSpectrumShown (false); } },
    { "crosshair", 1.0f, [] (auto& d) {
          d.getPlot().setCrosshairEnabled (true);
          d.getPlot().setMousePosition ({ 401.3f, 187.6f });
      } },
};

struct CurvePassAreaOnTheDisplay : ::testing::TestWithParam<Situation>
{
    void SetUp() override
    {
        const auto& s = GetParam();
        harness = std::make_unique<DisplayHarness> ((int) (820 * s.scale), (int) (520 * s.scale), s.scale);
        harness->feedSyntheticCurves();
        harness->display().setCorrelation (0.6f, -0.4f);
        s.setUp (harness->display());
        ASSERT_TRUE (harness->renderFrame().has_value());
        ASSERT_TRUE (harness->waitForRest().has_value());
        frame = harness->renderFrame();
        ASSERT_TRUE (frame.has_value());
        image = dataImageOf (harness->display().getPlot());
    }

    std::unique_ptr<DisplayHarness> harness;
    std::optional<DisplayHarness::Frame> frame;
    PlotDataImage image;
};
} // namespace

TEST_P (CurvePassAreaOnTheDisplay, HoldsEveryPixelTheShaderDraws)
{
    const auto& u = frame->uniforms;
    const auto rectangles = CurvePassArea::of (u, image);

    EXPECT_TRUE (disjointInside (rectangles, (int) u.resolution[0], (int) u.resolution[1]));
    EXPECT_EQ (pixelsLeftOut (u, image, rectangles), 0);

    const int whole = (int) (u.resolution[0] * u.resolution[1]);
    EXPECT_LT (area (rectangles), whole) << "the pass is clipped at all";
}

TEST_P (CurvePassAreaOnTheDisplay, TheClippedPassDrawsWhatTheWholeOneDraws)
{
    auto& plot = harness->display().getPlot();
    plot.setDrawsWholeFrame (true);
    const auto whole = harness->renderFrame();
    plot.setDrawsWholeFrame (false);
    ASSERT_TRUE (whole.has_value());
    ASSERT_EQ (whole->uniforms.lineAlpha, frame->uniforms.lineAlpha) << "the same picture both times";
    ASSERT_EQ (whole->uniforms.mousePosAndAlpha, frame->uniforms.mousePosAndAlpha);

    const auto& a = frame->pixels;
    const auto& b = whole->pixels;
    ASSERT_EQ (a.getBounds(), b.getBounds());
    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (different, 0);
}

INSTANTIATE_TEST_SUITE_P (Situations, CurvePassAreaOnTheDisplay, ::testing::ValuesIn (situations),
                          [] (const auto& param) { return std::to_string (param.index); });

// Edge cases of the data and the geometry, without a GPU: the shader model
// decides what must be held.
TEST (CurvePassArea, HoldsWhatTheShaderDrawsAtTheEdges)
{
    LineShaderUniforms base;
    base.resolution = { 300.0f, 200.0f };
    base.dataTexResolution = { 300.0f, 3.0f, 1024.0f, 4.0f };
    base.dividePos = { 40.0f, 250.0f, 150.0f };
    base.mainLineColour = { 0.3f, 0.6f, 1.0f, 1.0f };
    base.mainLineThickness = { 1.25f, 12.5f };
    base.fftLineColour = { 0.6f, 0.8f, 1.0f, 1.0f };
    base.fftLineThickness = { 0.9f, 2.7f };
    base.maskH = { 36.0f, 264.0f, 96.0f, 164.0f };
    base.maskV = { 0.0f, 46.0f, 0.0f, -4.0f };
    base.lineAlpha = { 1.0f, 0.5f, 1.0f };
    base.dcLevel = { 120.0f, 160.0f };
    base.plotMinY = { 10.0f, 40.0f, 60.0f };
    base.plotMaxY = { 190.0f, 190.0f, 190.0f };
    base.plotMinX = { 0.0f, 0.0f, 0.0f };
    base.plotMaxX = { 301.0f, 301.0f, 301.0f };
    base.correlation = { 40.0f, 120.0f, 0.8f, -0.9f };

    // A filter curve that falls off the bottom, spectra with a spike and a
    // stretch below the plot.
    PlotDataImage image;

    for (int c = 0; c < PlotDataImage::width; ++c)
    {
        image.setPixel (c, 0, PlotDataImage::encodeSample (20.0f + (float) (c * c) * 0.003f));
        image.setPixel (c, 1, PlotDataImage::encodeSample (c == 150 ? 30.0f : (c > 200 && c < 230 ? 260.0f : 120.0f)));
        image.setPixel (c, 2, PlotDataImage::encodeSample (140.0f + 10.0f * std::sin ((float) c * 0.3f)));
    }

    struct Case
    {
        const char* what;
        std::function<void (LineShaderUniforms&)> change;
    };

    const Case cases[] = {
        { "as set up", [] (auto&) {} },
        { "crosshair at the top left", [] (auto& u) { u.mousePosAndAlpha = { 0.2f, 0.7f, 0.6f }; } },
        { "crosshair at the bottom right", [] (auto& u) { u.mousePosAndAlpha = { 299.5f, 199.0f, 1.0f }; } },
        { "fewer samples than columns", [] (auto& u) { u.dataTexResolution[0] = 97.0f; } },
        { "no samples", [] (auto& u) { u.dataTexResolution[0] = 0.0f; } },
        { "wider than the image", [] (auto& u) { u.resolution = { 1500.0f, 200.0f }; u.dataTexResolution[0] = 1024.0f; } },
        { "DC marks above the plot", [] (auto& u) { u.dcLevel = { -500.0f, -3.0f }; } },
        { "filter only", [] (auto& u) { u.lineAlpha = { 1.0f, 0.0f, 0.0f }; } },
        { "nothing shown", [] (auto& u) { u.lineAlpha = { 0.0f, 0.0f, 0.0f }; } },
    };

    for (const auto& c : cases)
    {
        auto u = base;
        c.change (u);
        const auto rectangles = CurvePassArea::of (u, image);
        EXPECT_TRUE (disjointInside (rectangles, (int) u.resolution[0], (int) u.resolution[1])) << c.what;
        EXPECT_EQ (pixelsLeftOut (u, image, rectangles), 0) << c.what;
    }

    auto hidden = base;
    hidden.lineAlpha = { 0.0f, 0.0f, 0.0f };
    EXPECT_TRUE (CurvePassArea::of (hidden, image).empty()) << "nothing shown, nothing drawn";
}
