/*
 * Draws the analyser plot on the render thread from state that message-thread setters store under
 * plotLock. Each setter then asks for a frame. captureFrame copies the correlation bar and
 * follower rates for the coming frame. render steps the seven followers toward targets taken from
 * the frame state, then draws the grid, the curves and the handles in that order, and repaints
 * again while a fade is still running. The static helpers compute follower targets, uniforms and
 * the grid's clip area from a PlotFrameState alone and touch no GL state.
 */
#include "plots/gl/MagnitudePlot.h"

#include "plots/gl/CurvePassArea.h"
#include "plots/gl/GridGeometry.h"
#include "widgets/style/Palette.h"

using namespace juce::gl;

namespace
{
// Per follower: c at normal speed (fast is 0.1 for all). 0-2 layer alphas,
// 3 crosshair, 4-6 handle 0 enabled, hovered, dragged.
constexpr std::array<double, MagnitudePlot::numFollowers> normalSpeeds { 0.0005, 0.0005, 0.0005, 0.005, 0.001, 0.005, 0.001 };

constexpr juce::uint32 highContrastBackground = 0xff232527;
// 0xff232527 with its brightness multiplied by 1.2.
constexpr juce::uint32 normalBackground = 0xff2a2c2f;

LineShaderUniforms::Vec4 toVec4 (const std::array<float, 4>& c) { return { c[0], c[1], c[2], c[3] }; }

// (inset start, size - inset end, inset start + fade start, size - inset end - fade end)
std::array<float, 4> maskOf (int start, int end, int fadeStart, int fadeEnd, float size)
{
    // Example: size 400, start 10, end 20 and both fades 5 give (10, 380, 15, 375).
    return { (float) start, size - (float) end, (float) (start + fadeStart), size - (float) end - (float) fadeEnd };
}
} // namespace

// Both calls are forced because their flags already equal the defaults (false), so unforced calls
// would return early and leave followerRates and the background unset.
MagnitudePlot::MagnitudePlot()
{
    setPlainBackground (false, true);
    setFollowerSpeeds (false, true);
}

MagnitudePlot::~MagnitudePlot()
{
    shutdownOpenGL();
}

void MagnitudePlot::setFollowerSpeeds (bool fast, bool force)
{
    {
        const juce::ScopedLock sl (plotLock);

        if (fast == fastAnimations && ! force)
            return;

        fastAnimations = fast;

        // Index i of normalSpeeds belongs to follower i; fast mode gives every follower c = 0.1.
        for (size_t i = 0; i < followerRates.size(); ++i)
            followerRates[i] = ValueFollower::rateFor (fast ? 0.1 : normalSpeeds[i]);
    }

    // The frame is requested only after the lock is released.
    triggerFrame();
}

std::array<double, MagnitudePlot::numFollowers> MagnitudePlot::getFollowerRates() const
{
    const juce::ScopedLock sl (plotLock);
    return followerRates;
}

void MagnitudePlot::setPlainBackground (bool shouldBeHighContrast, bool force)
{
    {
        const juce::ScopedLock sl (plotLock);

        if (shouldBeHighContrast == highContrast && ! force)
            return;

        highContrast = shouldBeHighContrast;
    }

    setBackgroundColour (juce::Colour (shouldBeHighContrast ? highContrastBackground : normalBackground));
}

juce::Colour MagnitudePlot::getBackgroundColour() const
{
    return copyFrameState().background;
}

void MagnitudePlot::setCorrelationBarRows (float top, float bottom)
{
    {
        const juce::ScopedLock sl (plotLock);

        // An exact match asks for no frame at all.
        if (correlationBar[0] == top && correlationBar[1] == bottom)
            return;

        correlationBar[0] = top;
        correlationBar[1] = bottom;
    }

    triggerFrame();
}

void MagnitudePlot::setCorrelation (float input, float output)
{
    {
        const juce::ScopedLock sl (plotLock);

        // The two-second mean wanders in its last bits while the level stands
        // still: only a move of a bar's end counts.
        const auto barEnd = [this] (float c) {
            // Maps a correlation to a pixel row between the bar's rows. c = 1 gives the top row
            // and c = -1 the bottom row. With rows 100 and 200, c = 0.5 gives 100 + 0.25 * 100 =
            // 125.
            return correlationBar[0] + (1.0f - c) * 0.5f * (correlationBar[1] - correlationBar[0]);
        };
        // The comparison is against what the last frame drew, not the last stored value, so small
        // drifts add up until they move a bar end visibly.
        const bool moved = movesVisibly (barEnd (frameCorrelationBar[2]), barEnd (input), -1.0e6f, 1.0e6f)
                           || movesVisibly (barEnd (frameCorrelationBar[3]), barEnd (output), -1.0e6f, 1.0e6f);
        // The new values are stored even when nothing moved, so any frame drawn for another reason
        // shows them.
        correlationBar[2] = input;
        correlationBar[3] = output;

        if (! moved)
            return;
    }

    triggerFrame();
}

std::array<float, 4> MagnitudePlot::getCorrelationBar() const
{
    const juce::ScopedLock sl (plotLock);
    return correlationBar;
}

void MagnitudePlot::setMaximumFrequency (float hz)
{
    const juce::ScopedLock sl (plotLock);
    // Only stored; no frame is requested, since nothing drawn depends on it.
    maximumFrequency = hz;
}

float MagnitudePlot::getMaximumFrequency() const
{
    const juce::ScopedLock sl (plotLock);
    return maximumFrequency;
}

void MagnitudePlot::layerChanged (PlotLayer& layer)
{
    encodeLayer (layer);
}

//==============================================================================
void MagnitudePlot::buildGeometry()
{
    {
        // The grid is built and published while the plot lock is held.
        const juce::ScopedLock sl (plotLock);
        const int width = getWidth(), height = getHeight();
        const float scale = shared.scale;

        auto grid = GridGeometry::frequencyLines (frequencyMin, frequencyMax, width, height, scale);
        const auto levels = GridGeometry::levelLines (levelMin, levelMax, width, height);
        // Frequency and level lines share line source 0. The dashed 20 Hz line has its own source
        // 1.
        grid.insert (grid.end(), levels.begin(), levels.end());
        lineSources[0].writeBuffer().setLines (grid);
        lineSources[0].publish();

        lineSources[1].writeBuffer().setLines (GridGeometry::dashedLine (frequencyMin, frequencyMax, width, height, scale));
        lineSources[1].publish();
    }

    triggerFrame();
}

//==============================================================================
std::array<double, MagnitudePlot::numFollowers> MagnitudePlot::followerTargets (const PlotFrameState& frame,
                                                                                const std::array<double, 3>& handleTargetsBefore)
{
    // A row at or past layerCount counts as fully hidden.
    const auto alpha = [&frame] (int row) { return row < frame.layerCount ? (double) frame.rows[(size_t) row].alpha : 0.0; };
    std::array<double, numFollowers> targets {};
    targets[0] = alpha (0);
    // Both spectra fully shown: the input one steps back to half.
    targets[1] = alpha (1) * alpha (2) == 1.0 ? alpha (1) * 0.5 : alpha (1);
    targets[2] = alpha (2);

    bool handleActive = false;

    // Dragging any enabled handle hides the crosshair.
    for (const auto& h : frame.handles)
        handleActive = handleActive || (h.style[BandHandle::enabledByte] != 0 && h.dragged);

    // The crosshair zone spans the full width and ends 140.5 * scale rows above the bottom,
    // clamped to zero height. Height 400 at scale 1 leaves rows 0 to 260.
    const auto crosshairArea = juce::Rectangle<float> (0.0f, 0.0f, (float) frame.width,
                                                       (float) std::max (0, frame.height - (int) (frame.scale * 140.5f)));
    targets[3] = (crosshairArea.contains (frame.mouse) && frame.crosshairEnabled && ! handleActive) ? 1.0 : 0.0;

    // With no handles, the glow targets stay where they were, so a glow keeps fading toward its
    // last target.
    if (frame.handles.empty())
    {
        std::copy (handleTargetsBefore.begin(), handleTargetsBefore.end(), targets.begin() + 4);
    }
    else
    {
        // Only the first handle drives the glow followers 4 to 6.
        const auto& first = frame.handles.front();
        targets[4] = first.style[BandHandle::enabledByte] != 0 ? 1.0 : 0.0;
        targets[5] = first.hovered ? 1.0 : 0.0;
        targets[6] = first.dragged ? 1.0 : 0.0;
    }

    return targets;
}

void MagnitudePlot::stepFollowers (std::array<ValueFollower, numFollowers>& followerSet, double dt, bool firstFrame)
{
    // The first frame shows the targets at once. Later frames move by their
    // length; without vsync two frames can share a millisecond and move nothing.
    for (auto& follower : followerSet)
    {
        if (firstFrame)
            follower.jumpToTarget();
        else
            follower.step (dt);
    }
}

LineShaderUniforms MagnitudePlot::lineUniforms (const PlotFrameState& frame, const std::array<float, 4>& bar,
                                                const std::array<ValueFollower, numFollowers>& followerSet)
{
    // rows[0], rows[1] and rows[2] are read whatever layerCount is, so frame.rows must hold at
    // least three entries. The masks come from the input row's insets.
    const auto w = (float) frame.width, h = (float) frame.height;
    const auto& filter = frame.rows[0];
    const auto& input = frame.rows[1];
    const auto& insets = input.insets;

    LineShaderUniforms u;
    u.resolution = { w, h };
    u.dataTexResolution = { (float) frame.pointCount, (float) frame.rowsUsed, (float) PlotDataImage::width, (float) PlotDataImage::rows };
    u.dividePos = { frame.lowerDivideX, frame.upperDivideX, frame.dcRangeY };
    u.divideColBelow = toVec4 (linear (paletteMint));
    u.divideColAbove = toVec4 (linear (paletteRose));

    for (size_t i = 0; i < 3; ++i)
    {
        const auto& extent = frame.rows[i].extent;
        u.plotMinY[i] = (float) extent.minY;
        u.plotMaxY[i] = (float) extent.maxY;
        u.plotMinX[i] = (float) extent.firstX;
        u.plotMaxX[i] = (float) extent.lastX;
        u.lineAlpha[i] = (float) followerSet[i].value;
    }

    u.correlation = { bar[0], bar[1], bar[2], bar[3] };
    u.mainLineColour = toVec4 (linear (filter.lineColour));
    // The shader receives the thickness paired with 10 times it for the filter curve, and with 3
    // times it for the spectra.
    u.mainLineThickness = { filter.lineThickness, 10.0f * filter.lineThickness };
    u.fftLineColour = toVec4 (linear (input.lineColour));
    u.fftLineThickness = { input.lineThickness, 3.0f * input.lineThickness };
    u.maskH = maskOf (insets.left, insets.right, insets.fadeLeft, insets.fadeRight, w);
    u.maskV = maskOf (insets.top, insets.bottom, insets.fadeTop, insets.fadeBottom, h);
    u.dcLevel = { frame.rows[1].dcLevelY, frame.rows[2].dcLevelY };
    auto background = linear (frame.background);
    // Alpha 0 keeps the background term from covering pixels once it is blended.
    u.backgroundColour = { background[0], background[1], background[2], 0.0f };
    u.mousePosAndAlpha = { frame.mouse.x, frame.mouse.y, (float) followerSet[3].value };
    return u;
}

//==============================================================================
void MagnitudePlot::stepAnimation (const PlotFrameState& frame)
{
    // The current targets are read before they are overwritten, as the fallback for frames without
    // handles.
    const std::array<double, 3> handleTargets { followers[4].target, followers[5].target, followers[6].target };
    const auto targets = followerTargets (frame, handleTargets);

    for (size_t i = 0; i < followers.size(); ++i)
    {
        // Rates come from frameRates, the copy taken for this frame, not from followerRates, which
        // the message thread writes.
        followers[i].rate = frameRates[i];
        followers[i].target = targets[i];
    }

    const auto now = juce::Time::getMillisecondCounter();
    // A lastFrameTime of 0 marks the first frame, which jumps straight to its targets.
    const bool firstFrame = lastFrameTime == 0;
    const double dt = firstFrame ? 0.0 : frameStep (now, lastFrameTime);
    lastFrameTime = now;
    stepFollowers (followers, dt, firstFrame);
}

double MagnitudePlot::frameStep (juce::uint32 now, juce::uint32 lastFrame) noexcept
{
    // Unsigned subtraction copes with wrap: now 5 and lastFrame 0xFFFFFFFB give 10 ms, or 0.01 s.
    // A two-second gap is capped at 0.05 s.
    return std::min (longestFrameStep, (double) (juce::uint32) (now - lastFrame) / 1000.0);
}

juce::Rectangle<int> MagnitudePlot::gridArea (const PlotFrameState& frame)
{
    // The ruler program fades its lines to nothing at the plot's insets:
    // outside (maskH.x, maskH.y) x (maskV.x, maskV.y) of its own coordinates,
    // which lie at the plot area's position and one row lower, it leaves
    // every pixel as it is. Two pixels more on each side hold the lines'
    // rasterisation.
    const auto w = (float) frame.width, h = (float) frame.height;
    const auto& insets = frame.insets;
    const auto maskH = maskOf (insets.left, insets.right, insets.fadeLeft, insets.fadeRight, w);
    const auto maskV = maskOf (insets.top, insets.bottom, insets.fadeTop, insets.fadeBottom, h);
    const auto x = (float) frame.plotArea.getX(), y = (float) frame.plotArea.getY() + 1.0f;
    const auto area = juce::Rectangle<float>::leftTopRightBottom (maskH[0] + x - 2.0f, maskV[0] + y - 2.0f,
                                                                  maskH[1] + x + 2.0f, maskV[1] + y + 2.0f);
    // The result is clamped to the plot, so an inset beyond the edges gives an empty area.
    return area.getSmallestIntegerContainer().getIntersection ({ frame.width, frame.height });
}

void MagnitudePlot::drawGrid (const PlotFrameState& frame, float crosshairAlpha)
{
    const auto w = (float) frame.width, h = (float) frame.height;
    const auto& insets = frame.insets;
    const auto maskH = maskOf (insets.left, insets.right, insets.fadeLeft, insets.fadeRight, w);
    const auto maskV = maskOf (insets.top, insets.bottom, insets.fadeTop, insets.fadeBottom, h);
    const auto area = gridArea (frame);

    // With an empty area and a partial frame, the grid pass has nothing to change and is skipped.
    if (area.isEmpty() && ! isDrawingWholeFrame())
        return;

    // A whole-frame draw is not clipped.
    if (! isDrawingWholeFrame())
    {
        glEnable (GL_SCISSOR_TEST);
        scissorTo (area, h);
    }

    for (size_t i = 0; i < lineMeshes.size(); ++i)
    {
        auto& mesh = *lineMeshes[i];
        // Each mesh uploads its own new data before it is checked for content.
        mesh.uploadIfChanged();

        if (! mesh.hasData())
            continue;

        // GL state and uniforms are set again for every mesh, so no mesh depends on what the
        // previous draw left.
        glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
        glDisable (GL_LINE_SMOOTH);
        glLineWidth (1.0f);
        rulerProgram->use();
        rulerProgram->set ("resolution", w, h);
        rulerProgram->set ("position", (float) frame.plotArea.getX(), (float) frame.plotArea.getY());
        rulerProgram->set ("maskH", maskH.data(), 4);
        rulerProgram->set ("maskV", maskV.data(), 4);
        rulerProgram->set ("mousePosAndAlpha", frame.mouse.x, frame.mouse.y, crosshairAlpha, 0.0f);
        // Mesh 1 is drawn at alpha 64/255 and every other mesh at 32/255.
        rulerProgram->set ("lineColour", 240.0f / 255.0f, 240.0f / 255.0f, 240.0f / 255.0f, (i == 1 ? 64.0f : 32.0f) / 255.0f);
        mesh.draw (rulerProgram->getAttributes());
    }

    glDisable (GL_SCISSOR_TEST);
}

void MagnitudePlot::drawCurves (const LineShaderUniforms& u)
{
    curveQuad->uploadIfChanged();
    lineProgram->use();
    lineProgram->set ("resolution", u.resolution.data(), 2);
    lineProgram->set ("dataTexResolution", u.dataTexResolution.data(), 4);
    lineProgram->set ("mousePosAndAlpha", u.mousePosAndAlpha.data(), 3);
    lineProgram->set ("dividePos", u.dividePos.data(), 3);
    lineProgram->set ("divideColBelow", u.divideColBelow.data(), 4);
    lineProgram->set ("divideColAbove", u.divideColAbove.data(), 4);
    // Both samplers read texture unit 0.
    lineProgram->setInt ("dataTexture", 0);
    lineProgram->setInt ("materialTex", 0);
    lineProgram->set ("plotMinY", u.plotMinY.data(), 3);
    lineProgram->set ("plotMaxY", u.plotMaxY.data(), 3);
    lineProgram->set ("plotMinX", u.plotMinX.data(), 3);
    lineProgram->set ("plotMaxX", u.plotMaxX.data(), 3);
    lineProgram->set ("correlation", u.correlation.data(), 4);
    lineProgram->set ("mainLineColour", u.mainLineColour.data(), 4);
    lineProgram->set ("mainLineThickness", u.mainLineThickness.data(), 2);
    lineProgram->set ("fftLineColour", u.fftLineColour.data(), 4);
    lineProgram->set ("fftLineThickness", u.fftLineThickness.data(), 2);
    lineProgram->set ("lineAlpha", u.lineAlpha.data(), 3);
    lineProgram->set ("maskH", u.maskH.data(), 4);
    lineProgram->set ("maskV", u.maskV.data(), 4);
    lineProgram->set ("dcLevel", u.dcLevel.data(), 2);
    lineProgram->set ("backgroundColour", u.backgroundColour.data(), 4);

    bindDataTexture();
    glDisable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

    // The quad covers the whole plot, so every pixel the pass draws is shaded
    // as on the whole quad; clipping only leaves out pixels it would not
    // change, which is most of them.
    if (isDrawingWholeFrame())
    {
        curveQuad->draw (lineProgram->getAttributes());
    }
    else
    {
        glEnable (GL_SCISSOR_TEST);

        // The rectangles are disjoint, so no pixel is shaded and blended twice across draws.
        for (const auto& area : CurvePassArea::of (u, getFrameImage()))
        {
            scissorTo (area, u.resolution[1]);
            curveQuad->draw (lineProgram->getAttributes());
        }

        glDisable (GL_SCISSOR_TEST);
    }

    // Unbinding the texture leaves no texture bound for the passes that follow.
    glBindTexture (GL_TEXTURE_2D, 0);
}

void MagnitudePlot::scissorTo (juce::Rectangle<int> area, float plotHeight)
{
    // A framebuffer pixel belongs to the area when its centre does, and the
    // rule is the same for both sides of an edge: areas that meet never share
    // a pixel, at any rendering scale.
    const auto r = openGLContext.getRenderingScale();
    // edge rounds to the first framebuffer pixel whose centre lies at or after position * r. At r
    // = 1.5, positions 1 and 3 map to 1 and 4, so area 1..3 covers framebuffer pixels 1 to 3.
    const auto edge = [r] (int position) { return (int) std::ceil ((double) position * r - 0.5); };
    const int framebufferHeight = juce::roundToInt (plotHeight * r);
    const int x0 = edge (area.getX()), x1 = edge (area.getRight());
    const int top = edge (area.getY()), bottom = edge (area.getBottom());
    // glScissor counts rows from the bottom, so y is flipped against the framebuffer height.
    // max(0, ...) keeps the sizes from going negative.
    glScissor (x0, framebufferHeight - bottom, std::max (0, x1 - x0), std::max (0, bottom - top));
}

void MagnitudePlot::drawHandles (const PlotFrameState& frame)
{
    handleQuad->uploadIfChanged();

    if (! handleQuad->hasData())
        return;

    handleProgram->use();
    const auto background = linear (frame.background);

    for (const auto& h : frame.handles)
    {
        const auto colour = linear (h.colour);
        handleProgram->set ("resolution", (float) frame.width, (float) frame.height);
        // Handle centres are snapped to whole pixels.
        handleProgram->set ("handlePos", (float) juce::roundToInt (h.x), (float) juce::roundToInt (h.y), frame.scale * 100.0f);
        handleProgram->setInt ("handleIndex", -1);
        handleProgram->setInt ("handleStyle", 4);
        handleProgram->set ("handleMouseState", h.hovered ? 1.0f : 0.0f, h.dragged ? 1.0f : 0.0f, h.thirdState ? 1.0f : 0.0f);
        // The style bytes are passed in reverse order.
        handleProgram->setInts ("handleState", h.style[3], h.style[2], h.style[1], h.style[0]);
        // Every handle takes its glow from followers 4 to 6, which only the first handle drives.
        handleProgram->set ("glowState", (float) followers[4].value, (float) followers[5].value, (float) followers[6].value);
        handleProgram->set ("handleColour", colour.data(), 4);
        handleProgram->set ("backgroundColour", background[0], background[1], background[2], 0.0f);
        handleQuad->draw (handleProgram->getAttributes());
    }
}

void MagnitudePlot::beginDrawing (const PlotFrameState& frame)
{
    const auto r = (float) openGLContext.getRenderingScale();
    // The viewport is in framebuffer pixels, so the plot size is multiplied by the rendering
    // scale.
    glViewport (0, 0, juce::roundToInt ((float) frame.width * r), juce::roundToInt ((float) frame.height * r));
    glClearColor (frame.background.getFloatRed(), frame.background.getFloatGreen(), frame.background.getFloatBlue(),
                  frame.background.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable (GL_BLEND);
    // With straight-alpha blending, a pass that writes alpha 0 leaves the pixel as it was; the
    // clipping of the grid and curve passes relies on this.
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_MULTISAMPLE);
    glDisable (GL_LINE_SMOOTH);
    glDisable (GL_DEPTH_TEST);
}

void MagnitudePlot::endDrawing()
{
    // Resets the state that the passes changed, so the next frame starts from it.
    glDisable (GL_CULL_FACE);
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MagnitudePlot::captureFrame()
{
    // The frame draws from these copies, so a setter that lands mid-frame takes effect in the next
    // frame.
    frameCorrelationBar = correlationBar;
    frameRates = followerRates;
}

void MagnitudePlot::render()
{
    // passTiming is read once, so a frame is timed either wholly or not at all.
    PassClock clock (passTiming.load());
    PassTimes times;
    bool uploadImage = false;
    // beginFrame sets uploadImage when the data image must be sent to the texture this frame.
    const auto& frame = beginFrame (uploadImage);
    const auto& bar = frameCorrelationBar;

    beginDrawing (frame);
    // Followers step before any drawing, so the grid's crosshair alpha and the uniforms both use
    // this frame's values.
    stepAnimation (frame);

    if (uploadImage)
        uploadTexture();

    clock.lap (times.setup);

    // A pass whose program did not build is left out.
    if (rulerProgram != nullptr)
        drawGrid (frame, (float) followers[3].value);

    clock.lap (times.grid);
    // Uniforms are built even when the curve pass is skipped, because notifyFrameRendered receives
    // them.
    const auto uniforms = lineUniforms (frame, bar, followers);

    if (lineProgram != nullptr && curveQuad != nullptr)
        drawCurves (uniforms);

    clock.lap (times.curves);

    if (handleProgram != nullptr && handleQuad != nullptr && ! frame.handles.empty())
        drawHandles (frame);

    endDrawing();
    clock.lap (times.handles);
    addPassTimes (clock, times);
    notifyFrameRendered (uniforms);

    // The next step of a fade follows at once, without the message thread. A
    // fade ends with the frame that shows its target: a spectrum faded out to
    // exactly 0 is then no longer drawn at all.
    if (std::any_of (followers.begin(), followers.begin() + 4, [] (const auto& f) { return ! f.hasArrived(); }))
        openGLContext.triggerRepaint();
}

void MagnitudePlot::addPassTimes (const PassClock& clock, const PassTimes& frame)
{
    // With timing off, nothing is added and the frame count stays put.
    if (! clock.isOn())
        return;

    const juce::ScopedLock sl (plotLock);
    passTimes.setup += frame.setup;
    passTimes.grid += frame.grid;
    passTimes.curves += frame.curves;
    passTimes.handles += frame.handles;
    ++passTimes.frames;
}

void MagnitudePlot::setPassTiming (bool on)
{
    const juce::ScopedLock sl (plotLock);
    passTiming = on;
    // Every switch, on or off, clears the sums.
    passTimes = {};
}

PassTimes MagnitudePlot::getPassTimes() const
{
    const juce::ScopedLock sl (plotLock);
    return passTimes;
}
