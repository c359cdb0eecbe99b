#pragma once

#include "services/online/AsyncUrl.h"

#include <juce_gui_basics/juce_gui_basics.h>


// A small busy indicator: four squares that pulse one after another, one
// cycle per ticksPerCycle timer ticks. Message thread only.
class LoaderSpinner final : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int ticksPerCycle = 30;
    static constexpr int tickIntervalMs = 33;
    static constexpr int squareCount = 4;
    static constexpr int squareSize = 8;
    static constexpr int squareSpacing = 10;

    explicit LoaderSpinner (juce::Colour colour);

    // Shows the spinner and runs its timer.
    void start();
    // Hides the spinner and stops its timer.
    void stop();
    bool isSpinning() const noexcept { return isTimerRunning(); }

    // One tick: the counter advances modulo ticksPerCycle and the spinner repaints.
    void advance();
    int getCounter() const noexcept { return counter; }
    juce::Colour getColour() const noexcept { return colour; }

    // The opacity (0 … 1) of square 0 … 3 at a counter value.
    [[nodiscard]] static float opacityOf (int counter, int square);

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    void timerCallback() override { advance(); }

    juce::Colour colour;
    int counter = 0;
};

// The image at exactly the target size; a picture more than twice the target
// in either direction is first halved (repeatedly) for a smoother result. A
// target without area, or an invalid image, gives the image back unscaled.
// Any thread.
[[nodiscard]] juce::Image downscaleImage (const juce::Image& image, int targetWidth, int targetHeight);

// An image view that fetches its picture in the background with its own
// AsyncUrl and shows a LoaderSpinner until the picture arrives. The picture
// covers the view, keeping its aspect ratio and cropping what overflows; it is
// scaled to the view's size once when it arrives and again when the view is
// resized. A failed fetch or a picture that cannot be decoded stops the
// spinner, leaves the view empty and shows the warning "Image data not
// accessible".
//
// Message thread only (the fetch reports under the message-manager lock).
class CachedUrlImage final : public juce::ImageComponent,
                             private AsyncUrl::Listener
{
public:
    static constexpr int spinnerSize = 40;

    explicit CachedUrlImage (const AsyncUrl::Options& options = {});
    ~CachedUrlImage() override;

    // Starts fetching a web address or a local file and shows the spinner.
    // False when the address is not fetchable or a fetch is running.
    bool load (const juce::URL& urlOrLocalFile);

    bool hasFailed() const noexcept { return failed; }
    // The picture as it arrived (the view shows it scaled).
    const juce::Image& getOriginalImage() const noexcept { return original; }
    LoaderSpinner& getSpinner() noexcept { return spinner; }

    void resized() override;

private:
    void urlImageReceived (AsyncUrl* source, const juce::Image& picture) override;
    void urlRequestFailed (AsyncUrl* source, const juce::String& statusText) override;
    // Scales the picture to cover the view; a resize to the same target keeps the last result.
    void showFitted (bool newPicture);

    LoaderSpinner spinner;
    juce::Image original;
    bool failed = false;

    // Last, so it goes first and its thread ends before the rest of the view.
    AsyncUrl url;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedUrlImage)
};
