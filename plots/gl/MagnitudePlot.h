#pragma once

#include "plots/gl/OpenGLPlot.h"
#include "plots/gl/PassClock.h"
#include "plots/gl/ValueFollower.h"

// The OpenGL plot of the analyser display: the filter curve (layer 0), the
// input spectrum (layer 1) and the output spectrum (layer 2) over a
// logarithmic frequency grid and a decibel grid, with animated fades, the
// correlation bars, an optional crosshair and the band handles.
//
// Threads: setters run on the message thread and take the plot lock only to
// store; render and the followers belong to the render thread.
class MagnitudePlot : public OpenGLPlot
{
public:
    static constexpr int numFollowers = 7;

    MagnitudePlot();
    ~MagnitudePlot() override;

    // Follower speeds: c = 0.1 for every follower when fast, else the normal
    // table. Nothing happens when fast is unchanged, unless forced.
    void setFollowerSpeeds (bool fast, bool force);
    [[nodiscard]] std::array<double, numFollowers> getFollowerRates() const;

    // Background 0xff232527 with high contrast, else 0xff2a2c2f (that colour
    // brightened by 1.2). Nothing happens when unchanged, unless forced.
    void setPlainBackground (bool highContrast, bool force);
    [[nodiscard]] juce::Colour getBackgroundColour() const;

    // Pixel rows the correlation bars span (from the display's layout).
    void setCorrelationBarRows (float top, float bottom);
    // Input and output correlation, each -1 .. +1.
    void setCorrelation (float input, float output);
    [[nodiscard]] std::array<float, 4> getCorrelationBar() const;

    // Kept for the owner; the grid uses the frequency range.
    void setMaximumFrequency (float hz);
    [[nodiscard]] float getMaximumFrequency() const;

    // Per-pass CPU time of the render thread, summed from the moment timing
    // is switched on (which also clears the sums). Timing finishes each pass
    // before the next and so slows every frame: for measuring tools only.
    void setPassTiming (bool on);
    [[nodiscard]] PassTimes getPassTimes() const;

    void buildGeometry() override;
    void paint (juce::Graphics&) override {}

    // The follower steps, for one frame's dt in seconds: the first frame jumps
    // to the targets; later ones move by their length, so dt = 0 moves nothing.
    static void stepFollowers (std::array<ValueFollower, numFollowers>& followers, double dt, bool firstFrame);

    // The longest step a frame takes, in seconds: a frame that comes after a
    // rest (the last one may be seconds old) moves a fade by one frame's step
    // instead of to its end. Longer than the frames of a running animation.
    static constexpr double longestFrameStep = 0.05;

    // The seconds a frame at `now` steps after the frame at `lastFrame` (both
    // millisecond counter values, which may wrap), at most longestFrameStep.
    [[nodiscard]] static double frameStep (juce::uint32 now, juce::uint32 lastFrame) noexcept;

    // The follower targets of a frame.
    [[nodiscard]] static std::array<double, numFollowers> followerTargets (const PlotFrameState& frame,
                                                                          const std::array<double, 3>& handleTargetsBefore);

    // Where the grid pass can change a pixel (plot pixels, top row 0).
    [[nodiscard]] static juce::Rectangle<int> gridArea (const PlotFrameState& frame);

    // The line program's uniforms for a frame.
    [[nodiscard]] static LineShaderUniforms lineUniforms (const PlotFrameState& frame,
                                                          const std::array<float, 4>& correlationBar,
                                                          const std::array<ValueFollower, numFollowers>& followers);

protected:
    void render() override;

private:
    void layerChanged (PlotLayer& layer) override;

    void beginDrawing (const PlotFrameState& frame);
    void endDrawing();
    // Takes the correlation bar and the follower rates of the frame.
    void captureFrame() override;
    void addPassTimes (const PassClock& clock, const PassTimes& frame);
    void stepAnimation (const PlotFrameState& frame);
    void drawGrid (const PlotFrameState& frame, float crosshairAlpha);
    void drawCurves (const LineShaderUniforms& uniforms);
    // Clips drawing to an area of the plot (pixels, top row 0).
    void scissorTo (juce::Rectangle<int> area, float plotHeight);
    void drawHandles (const PlotFrameState& frame);

    // Message-thread side, under the plot lock.
    bool fastAnimations = false;
    bool highContrast = false;
    std::array<double, numFollowers> followerRates {};
    std::array<float, 4> correlationBar {};
    float maximumFrequency = 40000.0f;
    std::atomic<bool> passTiming { false };
    PassTimes passTimes;

    // The correlation bar and follower rates of the frame last started: the
    // render thread draws from them; only captureFrame writes them, under the
    // plot lock, so the message thread may read the bar under the lock (where
    // the last frame drew it).
    std::array<float, 4> frameCorrelationBar {};
    std::array<double, numFollowers> frameRates {};

    // Render-thread side.
    std::array<ValueFollower, numFollowers> followers;
    juce::uint32 lastFrameTime = 0;
};
