#pragma once

#include "plots/gl/LineShaderUniforms.h"
#include "plots/gl/PlotDataImage.h"
#include "plots/gl/PlotProgram.h"
#include "plots/handles/BandHandleList.h"
#include "plots/layers/PlotLayer.h"
#include "plots/mesh/PlotMesh.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What a plot frame is drawn from: everything the message thread sets, copied
// under the plot lock at the start of each frame so that the render thread
// never reads a value while the message thread writes it.
struct PlotFrameState
{
    struct Row
    {
        float alpha = 0.0f;                  // effective alpha
        juce::Colour lineColour;
        float lineThickness = 0.0f;
        PlotInsets insets;
        float dcLevelY = 0.0f;               // pixel row of the DC level
        LayerExtent extent { 0, 0, 0, 0 };   // empty until encoded

        bool operator== (const Row&) const = default;
    };

    struct Handle
    {
        float x = 0.0f, y = 0.0f;
        juce::Colour colour;
        bool hovered = false, dragged = false, thirdState = false;
        std::array<std::uint8_t, 4> style {};
    };

    int width = 0, height = 0;
    juce::Rectangle<int> plotArea;
    PlotInsets insets;
    float lowerDivideX = 0.0f, upperDivideX = 0.0f, dcRangeY = 0.0f;
    bool crosshairEnabled = false;
    juce::Point<float> mouse;                // plot pixels
    float scale = 1.0f;
    juce::Colour background;
    std::array<Row, PlotDataImage::rows> rows {};
    int layerCount = 0;
    int pointCount = 0;
    int rowsUsed = 0;
    bool hasHandleList = false;
    std::vector<Handle> handles;
};

// The OpenGL drawing surface of the analyser display: owns an OpenGL context
// (3.2 core, GLSL 330) and its render thread, packs the screen samples of its
// curve layers into a 1024 x 4 data image, uploads it as a texture and leaves
// the per-frame drawing to its subclass. Without OpenGL 3.3 it stays empty.
//
// A frame is rendered only when what it shows changed: new samples, a changed
// layer presentation, geometry or setting, an animation still moving, or
// (through JUCE) a resize or a repainted child component. At rest the render
// thread sleeps. Without OpenGL 3.3 only the child components can change the
// picture, so data changes bring no frame.
//
// Threads: the public operations run on the message thread unless noted;
// initialise, render and shutdown run on the context's render thread (or,
// for shutdown, on the message thread while the render thread is stopped).
// The plot lock guards everything both sides read; the render thread holds it
// only to copy a frame's state.
//
// The most-derived destructor must call shutdownOpenGL() as its first
// statement, so that no frame runs on a half-destroyed object.
class OpenGLPlot : public juce::Component,
                   public PlotLayer::Listener,
                   private juce::OpenGLRenderer,
                   private juce::AsyncUpdater
{
public:
    using Attributes = PlotAttributes;
    using StandardAttributes = PlotProgram::StandardAttributes;

    // What the plot's context could do on its last initialisation.
    enum class GlState { notStarted, ready, unsupported, programsMissing };

    OpenGLPlot();
    ~OpenGLPlot() override;

    // Detaches the context; frames stop and the GL objects are freed. What the
    // render thread does for the plot meanwhile (building the shader
    // programs, drawing a frame) is abandoned at its next step rather than
    // waited for (plots/gl/PlotContexts.h). Safe to call more than once, on
    // the message thread.
    void shutdownOpenGL();

    // Attaches the context again after shutdownOpenGL: it is made for the
    // window the plot is in now and starts drawing once the plot shows. Does
    // nothing while attached.
    void attachOpenGL();

    // Draws the layer (row i of the image is layer i). The owner keeps the
    // layer alive longer than the plot. A layer added twice fills two rows.
    void addLayer (PlotLayer* layer);
    [[nodiscard]] int getNumLayers() const;

    void setInsets (int fadeLeft, int fadeRight, int fadeTop, int fadeBottom,
                    int left, int right, int top, int bottom);
    [[nodiscard]] PlotInsets getInsets() const;

    void setCrosshairEnabled (bool enabled);
    void setRanges (float levelMin, float levelMax, float frequencyMin, float frequencyMax);
    void setHandleRanges (float levelBoundA, float levelBoundB, float lowestFrequency, float highestFrequency, float levelOffset);

    // The rectangle the layers are laid out in; set before the plot's bounds.
    void setPlotArea (juce::Rectangle<int> area);
    [[nodiscard]] juce::Rectangle<int> getPlotArea() const;
    void setDividePositions (float lowerX, float upperX, float dcRangeY);
    // The UI scale factor (1.0, 1.25 or 1.5).
    void setScale (float newScale);
    [[nodiscard]] float getScale() const;

    // The handle list drawn and animated by the plot; not owned, may be null.
    void setHandleList (BandHandleList* list);
    [[nodiscard]] BandHandleList* getHandleList() const noexcept { return handles; }

    // The mouse position in plot pixels, for the crosshair.
    void setMousePosition (juce::Point<float> position);
    // Reads the desktop mouse position and stores it in plot pixels.
    void updateMousePositionFromDesktop();

    // Takes the current handle states and asks the render thread for a frame.
    // Never blocks.
    void repaintPlot();

    [[nodiscard]] float getFrequencyMin() const;
    [[nodiscard]] float getFrequencyMax() const;
    [[nodiscard]] float getLevelMin() const;
    [[nodiscard]] float getLevelMax() const;

    // Encoded state, for the owner and for checks.
    [[nodiscard]] int getPointCount() const;
    [[nodiscard]] std::uint32_t getDataPixel (int column, int row) const;
    [[nodiscard]] LayerExtent getRowExtent (int row) const;
    [[nodiscard]] PlotFrameState copyFrameState() const;
    [[nodiscard]] GlState getGlState() const noexcept { return glState.load(); }

    // Called on the message thread after the render thread found out what the
    // context can do (after each initialisation).
    std::function<void (GlState)> onGlStateChanged;

    // Frames rendered since construction, counted on the render thread; any
    // thread may read it.
    [[nodiscard]] int getRenderedFrameCount() const noexcept { return renderedFrames.load(); }

    // Called on the render thread after each frame the plot drew (with the
    // line program's uniforms; only the resolution when it could just clear
    // to its background), while the context is current and before JUCE paints
    // the child components over it, e.g. to read the frame back. Pass an
    // empty function to remove it.
    void setFrameCallback (std::function<void (const LineShaderUniforms&)> callback);

    // Draws every pass over the whole plot instead of only where it can touch
    // a pixel: the reference picture for checks. Off by default; any thread.
    void setDrawsWholeFrame (bool whole) noexcept { drawsWholeFrame = whole; }
    [[nodiscard]] bool isDrawingWholeFrame() const noexcept { return drawsWholeFrame.load(); }

    // Lays every layer out in the plot area and resamples it.
    void resized() override;
    void paint (juce::Graphics&) override {}

    // Fills the line meshes; message thread.
    virtual void buildGeometry() {}

    juce::OpenGLContext openGLContext;

    // The linear form the shaders take colours in: red, green and blue / 255
    // raised to 2.2, alpha / 255.
    [[nodiscard]] static std::array<float, 4> linear (juce::Colour colour);

    // Samples of y from -200 on, 1/512 pixel apart, packed into 24 bits.
    [[nodiscard]] static std::uint32_t encodeSample (float y) { return PlotDataImage::encodeSample (y); }

protected:
    // Render thread, context current.
    virtual void initialise();
    virtual void shutdown();
    virtual void render() {}
    virtual void compileShaders();

    // Packs the layer's samples into its rows and computes its extent; message thread.
    void encodeLayer (PlotLayer& layer);

    // Copies the frame state under the lock and, when the image changed, the
    // image into the frame image; render thread. The copy is the render
    // thread's own and lives until the next frame begins: copied into the same
    // storage each frame, the handles take no allocation once it has room.
    [[nodiscard]] const PlotFrameState& beginFrame (bool& uploadTexture);
    // Called by beginFrame under the plot lock, for a subclass to take what
    // else it draws the frame from in the same hold of the lock.
    virtual void captureFrame() {}
    void uploadTexture();
    // The data image of the current frame, as uploaded; render thread.
    [[nodiscard]] const PlotDataImage& getFrameImage() const noexcept { return frameImage; }
    void bindDataTexture();
    void notifyFrameRendered (const LineShaderUniforms& uniforms);

    void setBackgroundColour (juce::Colour colour);

    // Whether a pixel row moved from where the last frame drew it to where it
    // is now changes the picture: rows beyond the same end of [first, last]
    // look alike, and so do moves finer than the 1/512 pixel the curve samples
    // are kept in (a slowly settling level would otherwise keep the frames
    // coming long after anyone could see it move). Measured from the drawn
    // row, small steps add up, so the picture never lags by more than that.
    [[nodiscard]] static bool movesVisibly (float drawn, float now, float first, float last) noexcept;

    // Asks the render thread for a frame because the curves' picture changed;
    // message thread, never blocks. The requests of one message (a frame tick
    // that sets new curves, styles and correlation values) make one frame.
    // Nothing happens while the context cannot draw the curves.
    void triggerFrame();

    // Message-thread side of the shared state; touch under the lock.
    juce::CriticalSection plotLock;
    PlotFrameState shared;
    float frequencyMax = 40000.0f, frequencyMin = 20.0f;
    float levelMax = 10.0f, levelMin = -100.0f;

    // Published by the message thread, drawn by the render thread.
    MeshTripleBuffer lineSources[2];
    MeshTripleBuffer curveQuadSource, handleQuadSource;

    // Render-thread objects.
    std::unique_ptr<PlotProgram> handleProgram, rulerProgram, lineProgram;
    std::vector<std::unique_ptr<PlotMesh>> lineMeshes;
    std::unique_ptr<PlotMesh> handleQuad, curveQuad;

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void handleAsyncUpdate() override;

    // Copies the layer's presentation into its frame row; true when it changed.
    bool captureRow (PlotLayer& layer);
    void layerEdgesChanged (PlotLayer&) override;
    void layerInsetsChanged (PlotLayer&) override;
    void layerPresentationChanged (PlotLayer&) override;

    // Collects the frame requests of one message into one.
    struct FrameRequest final : public juce::AsyncUpdater
    {
        explicit FrameRequest (juce::OpenGLContext& c) : context (c) {}
        void handleAsyncUpdate() override { context.triggerRepaint(); }
        juce::OpenGLContext& context;
    };

    juce::Array<PlotLayer*> layers;
    BandHandleList* handles = nullptr;
    PlotDataImage dataImage;
    bool textureDirty = true;

    PlotDataImage frameImage;
    // The state of the frame last started: the render thread draws from it;
    // only beginFrame writes it, under the plot lock, so the message thread
    // may read it under the lock (where the last frame drew the DC rows).
    PlotFrameState frameState;
    std::atomic<bool> drawsWholeFrame { false };
    juce::uint32 dataTexture = 0;
    std::atomic<GlState> glState { GlState::notStarted };
    std::atomic<int> renderedFrames { 0 };
    // Set while the context ends: the render thread's code of the plot stops
    // at its next step.
    std::atomic<bool> abandon { false };
    FrameRequest frameRequest { openGLContext };
    std::function<void (const LineShaderUniforms&)> frameCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLPlot)
};
