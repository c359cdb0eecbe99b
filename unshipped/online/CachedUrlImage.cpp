/*
 * Provides a pulsing busy indicator, a stepwise image downscaler and an image view that fetches
 * its picture through its own AsyncUrl. load asks the AsyncUrl for the picture and starts the
 * spinner. The AsyncUrl then calls back exactly one of the two listener methods, each of which
 * first checks that the report is from this view's own fetch. A received picture is kept unscaled
 * in original and passed through showFitted, which works out a covering size and asks
 * downscaleImage for it. resized recentres the spinner and refits a kept picture.
 */
#include "unshipped/online/CachedUrlImage.h"

#include "services/desktop/PromptLayer.h"
#include "widgets/style/Palette.h"

#include <cmath>

//==============================================================================
LoaderSpinner::LoaderSpinner (juce::Colour spinnerColour)
    : colour (spinnerColour)
{
    // Neither the spinner nor any child takes clicks, so it never blocks the view it sits over.
    setInterceptsMouseClicks (false, false);
}

void LoaderSpinner::start()
{
    setVisible (true);
    startTimer (tickIntervalMs);
}

void LoaderSpinner::stop()
{
    setVisible (false);
    stopTimer();
}

void LoaderSpinner::advance()
{
    // The counter wraps within 0 … 29, so one pulse cycle lasts 30 ticks of 33 ms, about one
    // second.
    counter = (counter + 1) % ticksPerCycle;
    repaint();
}

// Each square lags the one before it by a tenth of a cycle. At counter 0, square 0 has phase 0 and
// opacity 0.5, and square 1 has phase 0.1 and opacity about 0.79.
float LoaderSpinner::opacityOf (int counterValue, int square)
{
    // 3.141562 is the constant the spinner's rhythm was tuned with.
    const float phase = (float) counterValue / (float) ticksPerCycle + (float) square * 0.1f;
    return (std::sin (phase * 2.0f * 3.141562f) + 1.0f) * 0.5f;
}

void LoaderSpinner::paint (juce::Graphics& g)
{
    for (int i = 0; i < squareCount; ++i)
    {
        g.setColour (colour.withMultipliedAlpha (opacityOf (counter, i)));
        // Squares 8 px wide at 10 px steps leave 2 px gaps, so the four span 38 px.
        g.fillRect (squareSpacing * i, 0, squareSize, squareSize);
    }
}

//==============================================================================
juce::Image downscaleImage (const juce::Image& image, int targetWidth, int targetHeight)
{
    // An invalid image or a target of zero or negative size comes back as given.
    if (! image.isValid() || targetWidth <= 0 || targetHeight <= 0)
        return image;

    auto result = image;

    // Halving while the result is over twice the target. For 1000×800 to 200×100, it goes 500×400
    // and then 250×200, where both tests fail, and the final rescale gives 200×100.
    while (2 * targetWidth < result.getWidth() || 2 * targetHeight < result.getHeight())
        result = result.rescaled (std::max (1, result.getWidth() / 2), std::max (1, result.getHeight() / 2));

    if (result.getWidth() == targetWidth && result.getHeight() == targetHeight)
        return result;

    return result.rescaled (targetWidth, targetHeight);
}

//==============================================================================
CachedUrlImage::CachedUrlImage (const AsyncUrl::Options& options)
    : spinner (paletteBlue),
      url (options)
{
    // Added hidden: only start makes the spinner visible.
    addChildComponent (spinner);
    url.addListener (this);
}

CachedUrlImage::~CachedUrlImage()
{
    url.removeListener (this);
}

bool CachedUrlImage::load (const juce::URL& urlOrLocalFile)
{
    // A refused request leaves failed, the spinner and any shown picture as they were.
    if (! url.requestImage (urlOrLocalFile))
        return false;

    failed = false;
    spinner.start();
    return true;
}

void CachedUrlImage::resized()
{
    spinner.setBounds ((getWidth() - spinnerSize) / 2, (getHeight() - spinnerSize) / 2, spinnerSize, spinnerSize);

    if (original.isValid())
        showFitted (false);
}

void CachedUrlImage::urlImageReceived (AsyncUrl* source, const juce::Image& picture)
{
    // Reports from any other AsyncUrl are ignored.
    if (source != &url)
        return;

    spinner.stop();
    original = picture;
    setImagePlacement (juce::RectanglePlacement::fillDestination);
    showFitted (true);
}

void CachedUrlImage::urlRequestFailed (AsyncUrl* source, const juce::String&)
{
    if (source != &url)
        return;

    spinner.stop();
    failed = true;

    PromptLayer::get().showMessage (PromptLayer::Kind::warning, "Image data not accessible", {}, this);
}

void CachedUrlImage::showFitted (bool newPicture)
{
    // The view's size is read here, so a call before the first layout falls into the early return
    // below and shows the picture unscaled.
    const float iw = (float) original.getWidth(), ih = (float) original.getHeight();
    const float w = (float) getWidth(), h = (float) getHeight();

    // Without a size there is nothing to fit to: the picture stays as it came.
    if (iw <= 0.0f || ih <= 0.0f || w <= 0.0f || h <= 0.0f)
    {
        setImage (original);
        return;
    }

    // The factor that makes the picture cover the view.
    const float factor = iw / ih > w / h ? h / ih : w / iw;
    const int targetWidth = std::max (1, (int) (iw * factor + 0.5f));
    const int targetHeight = std::max (1, (int) (ih * factor + 0.5f));

    // A resize that yields the same target keeps the current image and skips the rescale.
    if (newPicture || getImage().getWidth() != targetWidth || getImage().getHeight() != targetHeight)
        setImage (downscaleImage (original, targetWidth, targetHeight));
}
