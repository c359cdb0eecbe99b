#include "plots/gl/OpenGLPlot.h"

#include "plots/gl/CoreProfileProbe.h"
#include "plots/gl/PlotContexts.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// "major.minor ..." at the start of a GL version string, as one number (3.3 -> 33).
int versionNumber (const GLubyte* text)
{
    if (text == nullptr)
        return 0;

    const auto version = juce::String::fromUTF8 ((const char*) text).trimStart();
    const int major = version.getIntValue();
    const int minor = version.fromFirstOccurrenceOf (".", false, false).getIntValue();
    return major * 10 + (minor >= 10 ? minor / 10 : minor);
}

// The shaders are GLSL 330 for a core context: anything older draws nothing.
bool contextOffersGl33()
{
    return versionNumber (glGetString (GL_VERSION)) >= 33
        && versionNumber (glGetString (GL_SHADING_LANGUAGE_VERSION)) >= 33;
}
} // namespace

OpenGLPlot::OpenGLPlot()
{
    setOpaque (true);

    // The context is configured completely before it is attached.
    juce::OpenGLPixelFormat format (8, 8, 16, 0);
    format.multisamplingLevel = 1;
    openGLContext.setPixelFormat (format);
    openGLContext.setMultisamplingEnabled (false);
    // Where no core context can be had, a plain one keeps the host alive; the
    // plot then finds no OpenGL 3.3 and stays empty.
    openGLContext.setOpenGLVersionRequired (canCreateCoreProfileContext() ? juce::OpenGLContext::openGL3_2
                                                                          : juce::OpenGLContext::defaultGLVersion);
    // The probe has loaded the OpenGL driver and its shader compiler.
    PlotContexts::armExitEnd();
    openGLContext.setContinuousRepainting (false);
    // The rulers, captions and logo are child components painted over each frame.
    openGLContext.setComponentPaintingEnabled (true);
    openGLContext.setRenderer (this);

    curveQuadSource.writeBuffer().setFullScreenQuad();
    curveQuadSource.publish();
    handleQuadSource.writeBuffer().setFullScreenQuad();
    handleQuadSource.publish();

    PlotContexts::attach (openGLContext, *this, abandon);
}

OpenGLPlot::~OpenGLPlot()
{
    // Normally done by the most-derived destructor already.
    shutdownOpenGL();

    for (auto* layer : layers)
        layer->removeListener (this);
}

void OpenGLPlot::shutdownOpenGL()
{
    // Never under the plot lock: detaching waits for the render thread, which
    // may be waiting for the lock.
    PlotContexts::end (openGLContext);
}

void OpenGLPlot::attachOpenGL()
{
    if (openGLContext.getTargetComponent() != this)
        PlotContexts::attach (openGLContext, *this, abandon);
}

//==============================================================================
void OpenGLPlot::addLayer (PlotLayer* layer)
{
    if (layer == nullptr)
        return;

    {
        const juce::ScopedLock sl (plotLock);
        layer->setGlBound (true);
        layer->addListener (this);
        layer->setVisible (false);
        layers.add (layer);
        shared.layerCount = layers.size();
    }

    captureRow (*layer);
    triggerFrame();

    // Samples the layer had before it was added reach the image now.
    if (layer->hasData())
        layerChanged (*layer);
}

int OpenGLPlot::getNumLayers() const
{
    const juce::ScopedLock sl (plotLock);
    return layers.size();
}

void OpenGLPlot::setInsets (int fadeLeft, int fadeRight, int fadeTop, int fadeBottom,
                            int left, int right, int top, int bottom)
{
    const PlotInsets requested { fadeLeft, fadeRight, fadeTop, fadeBottom, left, right, top, bottom };

    {
        const juce::ScopedLock sl (plotLock);

        if (requested == shared.insets)
            return;

        shared.insets = requested.fittedTo (getWidth());
    }

    triggerFrame();
}

PlotInsets OpenGLPlot::getInsets() const
{
    const juce::ScopedLock sl (plotLock);
    return shared.insets;
}

void OpenGLPlot::setCrosshairEnabled (bool enabled)
{
    {
        const juce::ScopedLock sl (plotLock);

        if (shared.crosshairEnabled == enabled)
            return;

        shared.crosshairEnabled = enabled;
    }

    triggerFrame();
}

void OpenGLPlot::setRanges (float newLevelMin, float newLevelMax, float newFrequencyMin, float newFrequencyMax)
{
    {
        const juce::ScopedLock sl (plotLock);
        levelMin = newLevelMin;
        levelMax = newLevelMax;
        frequencyMin = newFrequencyMin;
        frequencyMax = newFrequencyMax;
    }

    buildGeometry();
    repaint();
}

void OpenGLPlot::setHandleRanges (float levelBoundA, float levelBoundB, float lowestFrequency, float highestFrequency, float levelOffset)
{
    if (handles == nullptr)
        return;

    handles->setRanges (lowestFrequency, highestFrequency, levelBoundA, levelBoundB, levelOffset);
    repaintPlot();
}

void OpenGLPlot::setPlotArea (juce::Rectangle<int> area)
{
    const juce::ScopedLock sl (plotLock);
    shared.plotArea = area;
}

juce::Rectangle<int> OpenGLPlot::getPlotArea() const
{
    const juce::ScopedLock sl (plotLock);
    return shared.plotArea;
}

void OpenGLPlot::setDividePositions (float lowerX, float upperX, float dcRangeY)
{
    {
        const juce::ScopedLock sl (plotLock);

        if (shared.lowerDivideX == lowerX && shared.upperDivideX == upperX && shared.dcRangeY == dcRangeY)
            return;

        shared.lowerDivideX = lowerX;
        shared.upperDivideX = upperX;
        shared.dcRangeY = dcRangeY;
    }

    triggerFrame();
}

void OpenGLPlot::setScale (float newScale)
{
    const juce::ScopedLock sl (plotLock);
    shared.scale = newScale;
}

float OpenGLPlot::getScale() const
{
    const juce::ScopedLock sl (plotLock);
    return shared.scale;
}

void OpenGLPlot::setHandleList (BandHandleList* list)
{
    handles = list;
    repaintPlot();
}

void OpenGLPlot::setMousePosition (juce::Point<float> position)
{
    bool crosshair = false;

    {
        const juce::ScopedLock sl (plotLock);

        if (shared.mouse == position)
            return;

        shared.mouse = position;
        crosshair = shared.crosshairEnabled;
    }

    if (crosshair)
        triggerFrame();
}

void OpenGLPlot::updateMousePositionFromDesktop()
{
    setMousePosition (getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition()));
}

void OpenGLPlot::repaintPlot()
{
    {
        const juce::ScopedLock sl (plotLock);
        shared.hasHandleList = handles != nullptr;
        shared.handles.clear();

        if (handles != nullptr)
        {
            for (int i = 0; i < handles->size(); ++i)
            {
                const auto& h = handles->getHandle (i);
                shared.handles.push_back ({ h.x, h.y, h.colour, h.hovered, h.dragged, h.thirdState, h.style });
            }
        }
    }

    openGLContext.triggerRepaint();
}

float OpenGLPlot::getFrequencyMin() const { const juce::ScopedLock sl (plotLock); return frequencyMin; }
float OpenGLPlot::getFrequencyMax() const { const juce::ScopedLock sl (plotLock); return frequencyMax; }
float OpenGLPlot::getLevelMin() const { const juce::ScopedLock sl (plotLock); return levelMin; }
float OpenGLPlot::getLevelMax() const { const juce::ScopedLock sl (plotLock); return levelMax; }

int OpenGLPlot::getPointCount() const
{
    const juce::ScopedLock sl (plotLock);
    return shared.pointCount;
}

std::uint32_t OpenGLPlot::getDataPixel (int column, int row) const
{
    const juce::ScopedLock sl (plotLock);
    return dataImage.getPixel (column, row);
}

LayerExtent OpenGLPlot::getRowExtent (int row) const
{
    const juce::ScopedLock sl (plotLock);
    return shared.rows[(size_t) row].extent;
}

PlotFrameState OpenGLPlot::copyFrameState() const
{
    const juce::ScopedLock sl (plotLock);
    return shared;
}

void OpenGLPlot::setFrameCallback (std::function<void (const LineShaderUniforms&)> callback)
{
    const juce::ScopedLock sl (plotLock);
    frameCallback = std::move (callback);
}

void OpenGLPlot::setBackgroundColour (juce::Colour colour)
{
    {
        const juce::ScopedLock sl (plotLock);

        if (shared.background == colour)
            return;

        shared.background = colour;
    }

    triggerFrame();
}

void OpenGLPlot::resized()
{
    const juce::ScopedLock sl (plotLock);
    shared.width = getWidth();
    shared.height = getHeight();

    for (auto* layer : layers)
    {
        layer->setBounds (shared.plotArea);
        layer->recompute();
    }
}

//==============================================================================
void OpenGLPlot::encodeLayer (PlotLayer& layer)
{
    bool changed = false;

    {
        const juce::ScopedLock sl (plotLock);
        shared.rowsUsed = 3;
        const auto& samples = layer.getScreenSamples();
        const int count = std::min (PlotDataImage::width, (int) samples.size());

        for (int i = 0; i < layers.size(); ++i)
        {
            if (layers.getUnchecked (i) != &layer)
                continue;

            const auto extent = PlotDataImage::extentOf (samples, getWidth(), getHeight(), shared.scale);
            layer.setExtent (extent);
            changed = changed || shared.pointCount != count;
            shared.pointCount = count;

            // Samples that encode as before (the analyser at rest, a filter
            // curve republished unchanged) need neither an upload nor a frame.
            if (i < PlotDataImage::rows)
            {
                auto& row = shared.rows[(size_t) i];
                const bool rowChanged = dataImage.writeRow (i, samples, count) || row.extent != extent;
                row.extent = extent;
                changed = changed || rowChanged;
            }
        }

        textureDirty = textureDirty || changed;
    }

    const bool presentationChanged = captureRow (layer);

    if (changed || presentationChanged)
        triggerFrame();
}

bool OpenGLPlot::captureRow (PlotLayer& layer)
{
    const juce::ScopedLock sl (plotLock);
    bool changed = false;

    for (int i = 0; i < std::min (layers.size(), PlotDataImage::rows); ++i)
    {
        if (layers.getUnchecked (i) != &layer)
            continue;

        auto& row = shared.rows[(size_t) i];
        auto captured = row;
        captured.alpha = layer.getEffectiveAlpha();
        captured.lineColour = layer.getLineColour();
        captured.lineThickness = layer.getLineThickness();
        captured.insets = layer.getInsets();
        captured.dcLevelY = layer.valueToY (layer.getDcLevel());

        // A DC mark reaches 3 line widths (of either spectrum) beyond its row;
        // wholly above or below the plot it looks the same wherever it is.
        const float reach = 3.0f * std::max ({ captured.lineThickness, shared.rows[1].lineThickness,
                                               shared.rows[2].lineThickness }) + 2.0f;
        const bool dcMoved = movesVisibly (frameState.rows[(size_t) i].dcLevelY, captured.dcLevelY, -reach, (float) getHeight() + reach);
        auto withOldDc = captured;
        withOldDc.dcLevelY = row.dcLevelY;
        changed = changed || dcMoved || ! (withOldDc == row);
        row = captured;
    }

    return changed;
}

void OpenGLPlot::layerEdgesChanged (PlotLayer& layer)
{
    if (captureRow (layer))
        triggerFrame();
}

void OpenGLPlot::layerInsetsChanged (PlotLayer& layer)
{
    if (captureRow (layer))
        triggerFrame();
}

void OpenGLPlot::layerPresentationChanged (PlotLayer& layer)
{
    if (captureRow (layer))
        triggerFrame();
}

bool OpenGLPlot::movesVisibly (float drawn, float now, float first, float last) noexcept
{
    const auto held = [first, last] (float row) { return std::isnan (row) ? last : juce::jlimit (first, last, row); };
    return ! (std::abs (held (now) - held (drawn)) < 1.0f / 512.0f);
}

void OpenGLPlot::triggerFrame()
{
    // Without OpenGL 3.3 the frame is the plain background: only the child
    // components (through JUCE) and explicit repaints change it.
    if (glState.load() != GlState::unsupported)
        frameRequest.triggerAsyncUpdate();
}

void OpenGLPlot::handleAsyncUpdate()
{
    if (onGlStateChanged)
        onGlStateChanged (glState.load());
}

//==============================================================================
std::array<float, 4> OpenGLPlot::linear (juce::Colour colour)
{
    const auto channel = [] (juce::uint8 value) { return std::pow ((float) value / 255.0f, 2.2f); };
    return { channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), (float) colour.getAlpha() / 255.0f };
}

void OpenGLPlot::newOpenGLContextCreated()
{
    // The context may have loaded the driver anew.
    PlotContexts::contextCreated();
    initialise();

    // JUCE 7.0.5 leaves a new context current on its render thread, and a
    // first frame that ends early (nothing to draw yet, or the message-thread
    // lock aborted because the editor is closing) never releases it. Closing
    // the plot then cannot make the context current on the message thread,
    // and GLX only marks a context that is current elsewhere for deletion: the
    // context, its window buffers and every GL object in it stay for the life
    // of the process. Released here, each frame makes it current for itself.
    juce::OpenGLContext::deactivateCurrentContext();
}

void OpenGLPlot::renderOpenGL()
{
    // The context is ending: JUCE presents the frame without the plot's part.
    if (abandon.load())
        return;

    ++renderedFrames;

    if (glState.load() != GlState::notStarted && glState.load() != GlState::unsupported)
    {
        render();
        return;
    }

    // Without a usable context the plot shows its plain background.
    const auto frame = copyFrameState();
    glClearColor (frame.background.getFloatRed(), frame.background.getFloatGreen(), frame.background.getFloatBlue(),
                  frame.background.getFloatAlpha());
    glClear (GL_COLOR_BUFFER_BIT);

    LineShaderUniforms nothingDrawn;
    nothingDrawn.resolution = { (float) frame.width, (float) frame.height };
    notifyFrameRendered (nothingDrawn);
}

void OpenGLPlot::openGLContextClosing()
{
    shutdown();
}

void OpenGLPlot::initialise()
{
    if (! contextOffersGl33())
    {
        glState = GlState::unsupported;
        triggerAsyncUpdate();
        return;
    }

    glGenTextures (1, &dataTexture);
    glBindTexture (GL_TEXTURE_2D, dataTexture);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The image's size never changes: its storage is made once, and each
    // upload only writes the pixels.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, PlotDataImage::width, PlotDataImage::rows, 0,
                  GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture (GL_TEXTURE_2D, 0);

    {
        // A new context has no texture yet: the image goes up with the next frame.
        const juce::ScopedLock sl (plotLock);
        textureDirty = true;
    }

    // Meshes of a new context upload the newest geometry published so far.
    for (auto& source : lineSources)
        lineMeshes.push_back (std::make_unique<PlotMesh> (source, PlotMesh::Kind::lines));

    curveQuad = std::make_unique<PlotMesh> (curveQuadSource, PlotMesh::Kind::triangles);
    handleQuad = std::make_unique<PlotMesh> (handleQuadSource, PlotMesh::Kind::triangles);

    compileShaders();

    // Abandoned for the context's end: what was built goes with the context,
    // and the plot tells no state of a context that is no more.
    if (abandon.load())
        return;

    glState = (lineProgram != nullptr && rulerProgram != nullptr) ? GlState::ready : GlState::programsMissing;
    triggerAsyncUpdate();
}

void OpenGLPlot::compileShaders()
{
    // A program that does not build leaves the previous one in place.
    if (auto program = PlotProgram::fromResource (openGLContext, abandon, "RulerShader_shader",
                                                  { "resolution", "position", "lineColour", "darkenScreenCenter",
                                                    "maskH", "maskV", "mousePosAndAlpha" }))
        rulerProgram = std::move (program);

    if (auto program = PlotProgram::fromResource (openGLContext, abandon, "LineShader_shader",
                                                  { "resolution", "dataTexResolution", "dividePos", "divideColBelow",
                                                    "divideColAbove", "dataTexture", "spectrumAverage", "plotMinY",
                                                    "plotMaxY", "plotMinX", "plotMaxX", "correlation", "mainLineColour",
                                                    "mainLineThickness", "fftLineColour", "fftLineThickness", "lineAlpha",
                                                    "maskH", "maskV", "dcLevel", "backgroundColour", "mousePosAndAlpha",
                                                    "lineCol0", "lineCol1", "lineCol2", "lineCol3", "lineThickness",
                                                    "lineStyle", "auditoryMasking", "time", "materialTex" }))
        lineProgram = std::move (program);

    bool wantsHandles = false;

    {
        const juce::ScopedLock sl (plotLock);
        wantsHandles = ! shared.handles.empty();
    }

    // No handle shader ships with the plug-in; with handles present the lookup
    // finds nothing and the handle pass stays off.
    if (wantsHandles)
        if (auto program = PlotProgram::fromResource (openGLContext, abandon, "HandleShader_shader",
                                                      { "resolution", "handleIndex", "handlePos", "handleColour",
                                                        "backgroundColour", "handleStyle", "handleMouseState",
                                                        "handleState", "glowState" }))
            handleProgram = std::move (program);
}

void OpenGLPlot::shutdown()
{
    if (dataTexture != 0)
    {
        glDeleteTextures (1, &dataTexture);
        dataTexture = 0;
    }

    rulerProgram.reset();
    handleProgram.reset();
    lineProgram.reset();
    curveQuad.reset();
    handleQuad.reset();

    while (! lineMeshes.empty())
        lineMeshes.pop_back();

    glState = GlState::notStarted;
}

const PlotFrameState& OpenGLPlot::beginFrame (bool& upload)
{
    const juce::ScopedLock sl (plotLock);
    upload = textureDirty;

    if (textureDirty)
    {
        frameImage = dataImage;
        textureDirty = false;
    }

    frameState = shared;
    captureFrame();
    return frameState;
}

void OpenGLPlot::uploadTexture()
{
    // Into the storage the context's texture got once; 0xAARRGGBB words are
    // B, G, R, A bytes in memory. Image row r is texture row (rows - 1 - r),
    // as the line shader reads it.
    glBindTexture (GL_TEXTURE_2D, dataTexture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 4);

    for (int r = 0; r < PlotDataImage::rows; ++r)
        glTexSubImage2D (GL_TEXTURE_2D, 0, 0, PlotDataImage::rows - 1 - r, PlotDataImage::width, 1,
                         GL_BGRA, GL_UNSIGNED_BYTE, frameImage.rowData (r));

    glBindTexture (GL_TEXTURE_2D, 0);
}

void OpenGLPlot::bindDataTexture()
{
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, dataTexture);
}

void OpenGLPlot::notifyFrameRendered (const LineShaderUniforms& uniforms)
{
    std::function<void (const LineShaderUniforms&)> callback;

    {
        const juce::ScopedLock sl (plotLock);
        callback = frameCallback;
    }

    if (callback)
        callback (uniforms);
}
