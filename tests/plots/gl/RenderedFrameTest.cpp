/*
 * Renders a real frame of the frequency magnitude display through a DisplayHarness and checks its
 * pixels against the background, the axes, the filter level, the correlation bars and a CPU port
 * of the line shader. The fixture renders once per test, then keeps the frame, the plot's data
 * image and the grid geometry. Tests use these to skip pixels on grid lines and to predict the
 * rest with LineShaderModel. Later tests cover frames brought by presentation changes alone,
 * repeated opening and closing, and a run under an OpenGL 2.1 override in which the plot must stay
 * plain background.
 */
#include "plots/AxisMapping.h"
#include "plots/gl/GridGeometry.h"
#include "plots/gl/LineShaderModel.h"
#include "tests/plots/support/DisplayHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
// All fixture tests render at 900 by 600. background is the plot's default colour, which every
// untouched pixel must match.
constexpr int width = 900, height = 600;
const juce::Colour background (0xff2a2c2f);

// Returns the largest absolute difference over red, green and blue, ignoring alpha; the tolerances
// below are in these 0 to 255 steps.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// The frame the CPU port of the line shader predicts for a pixel, blended
// over the cleared background as the framebuffer blends it.
juce::Colour predicted (const LineShaderUniforms& u, const PlotDataImage& image, int x, int y)
{
    // Shading at x + 0.5, y + 0.5 samples the pixel centre, where OpenGL evaluates a fragment.
    const auto source = LineShaderModel::shade (u, image, (float) x + 0.5f, (float) y + 0.5f);
    const LineShaderModel::Colour back { background.getFloatRed(), background.getFloatGreen(), background.getFloatBlue(), 1.0f };
    const auto c = LineShaderModel::blendOver (source, back);
    return juce::Colour::fromFloatRGBA (c[0], c[1], c[2], 1.0f);
}

bool nearGridLine (const std::vector<MeshLine>& lines, int x, int y, int margin)
{
    for (const auto& l : lines)
    {
        // A line with equal x ends counts as vertical; every other line is treated as horizontal.
        const bool vertical = l.x0 == l.x1;
        // Vertical lines sit half a pixel right of their x and horizontal ones a pixel and a half
        // below their y, matching the one-pixel-lower row that the -30 dB check expects.
        const float position = vertical ? l.x0 + 0.5f : l.y0 + 1.5f;
        const float along = vertical ? (float) y : (float) x;
        // The span along the line runs one pixel further at both ends, and vertical lines reach
        // one more pixel at the bottom, so pixels next to line ends are skipped too.
        const float from = vertical ? l.y0 : l.x0, to = vertical ? l.y1 + 1.0f : l.x1;

        // A pixel is near a line when its distance across the line is within margin and it lies
        // inside the widened span; a margin of 2 skips five columns or rows around each line.
        if (std::abs ((vertical ? (float) x : (float) y) - position) <= (float) margin && along >= from - 1.0f && along <= to + 1.0f)
            return true;
    }

    return false;
}

struct RenderedDisplay : ::testing::Test
{
    // The output spectrum is switched on and correlations of 0.5 and -0.5 are set before the
    // frame, so the bars and both spectra appear in it.
    void SetUp() override
    {
        harness = std::make_unique<DisplayHarness> (width, height, 1.0f);
        harness->feedSyntheticCurves();
        harness->display().setOutputSpectrumShown (true);
        harness->display().setCorrelation (0.5f, -0.5f);
        frame = harness->renderFrame();
        // A fatal assertion in SetUp stops the test before its body reads an empty frame.
        ASSERT_TRUE (frame.has_value()) << "no frame was rendered";
        ASSERT_EQ (harness->display().getPlot().getGlState(), OpenGLPlot::GlState::ready);
        // The data image and grid are taken after the frame, so predictions use the same samples
        // the GPU drew.
        image = dataImageOf (harness->display().getPlot());
        // The grid lines use the display's ranges, 6 to 2000 Hz and -160 to 10 dB. The dashed line
        // is added so it is skipped like the rest.
        grid = GridGeometry::frequencyLines (6.0f, 2000.0f, width, height, 1.0f);
        const auto levels = GridGeometry::levelLines (-160.0f, 10.0f, width, height);
        grid.insert (grid.end(), levels.begin(), levels.end());
        const auto dashes = GridGeometry::dashedLine (6.0f, 2000.0f, width, height, 1.0f);
        grid.insert (grid.end(), dashes.begin(), dashes.end());
    }

    void TearDown() override { harness.reset(); }

    [[nodiscard]] juce::Colour pixel (int x, int y) const { return frame->pixels.getPixelAt (x, y); }

    std::unique_ptr<DisplayHarness> harness;
    std::optional<DisplayHarness::Frame> frame;
    PlotDataImage image;
    std::vector<MeshLine> grid;
};
} // namespace

TEST_F (RenderedDisplay, FlatAreasShowTheBackground)
{
    // checked counts the pixels actually compared, so the final check fails if the skips leave too
    // few.
    int checked = 0;

    for (int y = 60; y < 160; y += 7)
    {
        for (int x = 60; x < width - 80; x += 13)
        {
            if (nearGridLine (grid, x, y, 2))
                continue;

            // Pixels where the modelled shader gives any alpha are left out; only pixels it leaves
            // fully transparent must equal the background within one step.
            const auto source = LineShaderModel::shade (frame->uniforms, image, (float) x + 0.5f, (float) y + 0.5f);

            if (source[3] > 0.0f)
                continue;

            EXPECT_LE (channelDistance (pixel (x, y), background), 1) << x << ", " << y << ": " << pixel (x, y).toDisplayString (false);
            ++checked;
        }
    }

    // Rows 60 to 158 in steps of 7 and columns 60 to 814 in steps of 13 give 885 points, and over
    // 100 must survive the skips.
    EXPECT_GT (checked, 100);
}

TEST_F (RenderedDisplay, TheFilterLineLiesOnItsLevel)
{
    // Well above the crossover the filter is at 0 dB: y = (10 - 0) * 600 / 170.
    // (Further right the line fades out towards the plot's right inset.)
    const float expectedY = 10.0f * height / 170.0f;

    for (float hz : { 500.0f, 700.0f })
    {
        // The +3 keeps the column off the 500 Hz grid line, which sits at the mapped x.
        const int x = (int) mapLogarithmic (hz, 6.0f, 2000.0f, (float) width) + 3;
        int brightest = 0;

        // Only the upper half is searched, with row 0 as the first candidate; on a tie the first
        // brightest row is kept.
        for (int y = 1; y < height / 2; ++y)
            if (pixel (x, y).getPerceivedBrightness() > pixel (x, brightest).getPerceivedBrightness())
                brightest = y;

        EXPECT_NEAR ((float) brightest + 0.5f, expectedY, 1.0f) << hz;
        const auto line = pixel (x, brightest);
        // Blue above red and a brightness over 0.6 tell the accent line apart from the grey grid.
        EXPECT_GT (line.getBlue(), line.getRed()) << "the accent blue: " << line.toDisplayString (false);
        EXPECT_GT (line.getPerceivedBrightness(), 0.6f);
    }
}

TEST_F (RenderedDisplay, GridLinesLieWhereTheAxesPutThem)
{
    // The 500 Hz line at a row with nothing else on it.
    const int y = 120;
    // Truncating gives the column the grid line starts in, and the greenest of the five columns
    // around it must be within one of that column.
    const int x = (int) std::trunc (mapLogarithmic (500.0f, 6.0f, 2000.0f, (float) width));
    int best = x - 2;

    for (int column = x - 2; column <= x + 2; ++column)
        if (pixel (column, y).getGreen() > pixel (best, y).getGreen())
            best = column;

    EXPECT_LE (std::abs (best - x), 1);
    // Green is measured because a grey line over the background raises it; 15 steps is the
    // smallest lift accepted.
    EXPECT_GE (pixel (best, y).getGreen() - background.getGreen(), 15) << "grey at alpha 32/255 over the background";
    // Four pixels to either side must be background again, so the line is only a few pixels wide.
    EXPECT_LE (channelDistance (pixel (best - 4, y), background), 1);
    EXPECT_LE (channelDistance (pixel (best + 4, y), background), 1);

    // The -30 dB line: y = 600 - 130 / 170 * 600 - 1, one pixel lower on screen.
    const int row = (int) (height - 130.0f / 170.0f * height - 1.0f) + 1;
    // The row works out to 141: 600 - 130 / 170 * 600 - 1 is about 140.2, which truncates to 140
    // and then moves one row down.
    const int column = (int) mapLogarithmic (850.0f, 6.0f, 2000.0f, (float) width);
    int brightestRow = row - 2;

    for (int r = row - 2; r <= row + 2; ++r)
        if (pixel (column, r).getGreen() > pixel (column, brightestRow).getGreen())
            brightestRow = r;

    // These are the same checks as for the frequency line, but searched across rows.
    EXPECT_LE (std::abs (brightestRow - row), 1);
    EXPECT_GE (pixel (column, brightestRow).getGreen() - background.getGreen(), 15);
}

TEST_F (RenderedDisplay, CorrelationBarsSitInTheirColumn)
{
    // bar holds the top and bottom y of the correlation bars.
    const auto bar = harness->display().getPlot().getCorrelationBar();
    const float t = 0.9f; // spectrum line thickness at scale 1.0
    // The bar column sits 26 line thicknesses left of the right edge: 900 - 23.4 truncates to
    // column 876.
    const int x = (int) (width - 26.0f * t);
    const float top = bar[0], bottom = bar[1];
    const float middle = (top + bottom) * 0.5f;

    // Input +0.5 reaches a quarter of the way from the top, output -0.5 a quarter from the bottom.
    const int inInput = (int) ((middle + top + 0.25f * (bottom - top)) * 0.5f);
    // Each y lies halfway between the bar centre and the point its correlation reaches, well
    // inside the filled part rather than on its edge.
    const int inOutput = (int) ((middle + bottom - 0.25f * (bottom - top)) * 0.5f);

    for (int y : { inInput, inOutput })
    {
        const auto shown = pixel (x, y);
        // Alpha 0.3 (input) and 0.45 (output), the input halved while both spectra show.
        EXPECT_GT (channelDistance (shown, background), 5) << y;
        // A bar pixel must differ from the background by more than 5 steps and from the shader
        // model blended over it by at most 3.
        EXPECT_LE (channelDistance (shown, predicted (frame->uniforms, image, x, y)), 3) << y;
    }

    EXPECT_LT (pixel (x, inOutput).getGreen() - pixel (x, inOutput).getRed(), pixel (x, inInput).getGreen() - pixel (x, inInput).getRed())
        << "the negative output correlation is redder";
    // 12 thicknesses to the left, 10 pixels at this scale, the column must be background.
    EXPECT_LE (channelDistance (pixel (x - (int) (12.0f * t), inInput), background), 1) << "left of the bar column";
}

// The GPU runs the shader file; the test runs its CPU port. Both must agree
// wherever the result does not hinge on a fraction of a pixel.
TEST_F (RenderedDisplay, TheShaderAgreesWithItsCpuPort)
{
    // A fixed seed of 17 picks the same 600 pixels on every run.
    juce::Random random (17);
    int compared = 0;

    for (int i = 0; i < 600; ++i)
    {
        const int x = random.nextInt (width);
        const int y = random.nextInt (height);

        if (nearGridLine (grid, x, y, 2))
            continue;

        const auto here = predicted (frame->uniforms, image, x, y);
        bool stable = true;

        // A prediction that moves by more than one step under any of the four 0.05-pixel nudges
        // marks an edge, and that pixel is left out.
        for (auto [dx, dy] : { std::pair { 0.05f, 0.0f }, { -0.05f, 0.0f }, { 0.0f, 0.05f }, { 0.0f, -0.05f } })
        {
            const auto source = LineShaderModel::shade (frame->uniforms, image, (float) x + 0.5f + dx, (float) y + 0.5f + dy);
            const LineShaderModel::Colour back { background.getFloatRed(), background.getFloatGreen(), background.getFloatBlue(), 1.0f };
            const auto c = LineShaderModel::blendOver (source, back);
            stable = stable && channelDistance (here, juce::Colour::fromFloatRGBA (c[0], c[1], c[2], 1.0f)) <= 1;
        }

        if (! stable)
            continue;

        // Pixels that pass are compared within 3 steps, and more than 400 of the 600 must reach
        // this comparison.
        EXPECT_LE (channelDistance (pixel (x, y), here), 3)
            << x << ", " << y << ": drawn " << pixel (x, y).toDisplayString (false) << ", expected " << here.toDisplayString (false);
        ++compared;
    }

    EXPECT_GT (compared, 400);
}

// A change of what the plot shows brings a frame by itself: while the host is
// stopped no new curves arrive to ask for one.
TEST_F (RenderedDisplay, PresentationChangesRenderWithoutNewCurves)
{
    struct Case
    {
        const char* what;
        std::function<void (FrequencyMagnitudeDisplay&)> change;
        std::function<bool (const LineShaderUniforms&)> shows;
    };

    // Converts an 8-bit channel to linear light with a 2.2 power curve, the form in which the
    // background uniform is checked.
    const auto linear = [] (juce::uint8 c) { return std::pow (c / 255.0f, 2.2f); };
    // The cases run in order on one display without undoing earlier changes, so each later frame
    // also carries the earlier ones.
    const Case cases[] = {
        { "input spectrum switched off", [] (auto& d) { d.setInputSpectrumShown (false); },
          [] (const auto& u) { return u.lineAlpha[1] < 0.001f; } },
        { "dimmed", [] (auto& d) { d.setDimmed (true); },
          [] (const auto& u) { return std::abs (u.lineAlpha[0] - 0.4f) < 0.001f; } },
        { "high-contrast background", [] (auto& d) { d.getPlot().setPlainBackground (true, false); },
          [linear] (const auto& u) { return std::abs (u.backgroundColour[0] - linear (0x23)) < 1e-4f; } },
        { "correlation", [] (auto& d) { d.setCorrelation (-0.25f, 0.75f); },
          [] (const auto& u) { return u.correlation[2] == -0.25f && u.correlation[3] == 0.75f; } },
    };

    for (const auto& c : cases)
    {
        c.change (harness->display());
        // The check passes only if a frame arrives whose uniforms satisfy the case's predicate.
        EXPECT_TRUE (harness->waitForFrame (c.shows).has_value()) << c.what;
    }
}

TEST (RenderedDisplayLifetime, OpensAndClosesFiveTimes)
{
    for (int round = 0; round < 5; ++round)
    {
        // Each round builds and destroys its own harness at scale 1.25; five rounds show that
        // opening again after a close still reaches the ready state.
        DisplayHarness harness (640, 400, 1.25f);
        harness.feedSyntheticCurves();
        const auto frame = harness.renderFrame();
        ASSERT_TRUE (frame.has_value()) << "round " << round;
        EXPECT_EQ (harness.display().getPlot().getGlState(), OpenGLPlot::GlState::ready) << round;
        // The pixel at (320, 3) lies in the top rows and must be background in every round.
        EXPECT_LE (channelDistance (frame->pixels.getPixelAt (320, 3), background), 1) << round;
    }
}

// Without OpenGL 3.3 the plot stays empty (its background) and nothing
// crashes or hangs.
TEST (RenderedDisplayWithoutCoreProfile, StaysEmpty)
{
    // The test relaunches itself under the 2.1 override unless the variable already reads 2.1; the
    // child's exit code of 0 counts as its pass.
    const char* override = std::getenv ("MESA_GL_VERSION_OVERRIDE");

    // Only in the run where the override reads 2.1 does the body below execute, so the parent
    // returns right after the child.
    if (override == nullptr || std::string (override) != "2.1")
    {
        EXPECT_EQ (DisplayHarness::runWithOpenGL21 ("RenderedDisplayWithoutCoreProfile.StaysEmpty"), 0);
        return;
    }

    DisplayHarness harness (640, 400, 1.0f);
    harness.feedSyntheticCurves();
    harness.display().setCorrelation (1.0f, -1.0f);
    // The first frame must exist even though the plot cannot draw, and the plot must report the
    // unsupported state.
    const auto first = harness.renderFrame();
    ASSERT_TRUE (first.has_value()) << "the plot never cleared a frame";
    EXPECT_EQ (harness.display().getPlot().getGlState(), OpenGLPlot::GlState::unsupported);

    // More updates while it cannot draw change nothing.
    harness.feedSyntheticCurves();
    harness.display().setInputSpectrumShown (false);
    const auto frame = harness.renderFrame();
    ASSERT_TRUE (frame.has_value());

    // No grid, curve, fill or bar anywhere: the whole plot is its background.
    int other = 0;

    // Counts every pixel more than one step off the background; none may differ.
    for (int y = 0; y < frame->pixels.getHeight(); ++y)
        for (int x = 0; x < frame->pixels.getWidth(); ++x)
            other += channelDistance (frame->pixels.getPixelAt (x, y), background) > 1 ? 1 : 0;

    EXPECT_EQ (frame->pixels.getWidth(), 640);
    EXPECT_EQ (other, 0);
}
