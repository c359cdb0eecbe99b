#include <gtest/gtest.h>

#include "unshipped/online/CachedUrlImage.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/RecordingServices.h"
#include "tests/services/online/UrlTestSupport.h"

#include <cmath>

using UrlTestSupport::drainMessages;
using UrlTestSupport::pumpMessagesUntil;
using Reply = LoopbackHttpServer::Reply;

namespace
{
class CachedUrlImageTest : public ::testing::Test
{
protected:
    static std::unique_ptr<CachedUrlImage> makeView (int width, int height)
    {
        auto view = std::make_unique<CachedUrlImage> (UrlTestSupport::answeringServerOptions());
        view->setSize (width, height);
        return view;
    }

    static bool waitUntilDone (CachedUrlImage& view)
    {
        return pumpMessagesUntil ([&] { return view.getOriginalImage().isValid() || view.hasFailed(); });
    }

    LoopbackHttpServer server;
    RecordingPrompts prompts;
};
} // namespace

TEST_F (CachedUrlImageTest, APictureStopsTheSpinnerAndCoversTheView)
{
    server.route ("/picture.png", Reply::bytes (UrlTestSupport::pngPicture (40, 40, juce::Colours::red), "image/png"));
    auto view = makeView (100, 50);

    ASSERT_TRUE (view->load (juce::URL (juce::String (server.url ("/picture.png")))));
    EXPECT_TRUE (view->getSpinner().isSpinning());
    EXPECT_TRUE (view->getSpinner().isVisible());
    EXPECT_EQ (view->getSpinner().getBounds(), juce::Rectangle<int> (30, 5, 40, 40));

    ASSERT_TRUE (waitUntilDone (*view));
    EXPECT_FALSE (view->hasFailed());
    EXPECT_FALSE (view->getSpinner().isSpinning());
    EXPECT_FALSE (view->getSpinner().isVisible());
    EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    EXPECT_EQ (view->getImagePlacement().getFlags(), juce::RectanglePlacement::fillDestination);

    // Drawn, the picture fills the view edge to edge.
    const auto snapshot = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
    for (const auto& [x, y] : { std::pair { 1, 1 }, { 98, 48 }, { 50, 25 }, { 1, 48 } })
    {
        const auto pixel = snapshot.getPixelAt (x, y);
        EXPECT_GE (pixel.getAlpha(), 253) << x << "," << y;
        EXPECT_GE (pixel.getRed(), 253) << x << "," << y;
        EXPECT_LE (pixel.getGreen() + pixel.getBlue(), 4) << x << "," << y;
    }
}

TEST_F (CachedUrlImageTest, ABrokenPictureStopsTheSpinnerAndReportsTheFailure)
{
    server.route ("/broken.png", Reply::bytes ("\x89PNG\r\n\x1a\n but nothing else", "image/png"));
    auto view = makeView (100, 50);

    ASSERT_TRUE (view->load (juce::URL (juce::String (server.url ("/broken.png")))));
    ASSERT_TRUE (waitUntilDone (*view));
    drainMessages();

    EXPECT_TRUE (view->hasFailed());
    ASSERT_EQ (prompts.prompts.size(), 1u);
    EXPECT_EQ (prompts.prompts[0].kind, PromptLayer::Kind::warning);
    EXPECT_EQ (prompts.prompts[0].title, "Image data not accessible");
    EXPECT_TRUE (prompts.prompts[0].text.isEmpty());
    EXPECT_FALSE (view->getSpinner().isSpinning());
    EXPECT_FALSE (view->getSpinner().isVisible());
    EXPECT_FALSE (view->getImage().isValid());
}

TEST_F (CachedUrlImageTest, PicturesAreScaledToCoverTheViewOrLeftAloneWithoutASize)
{
    struct Case
    {
        int viewWidth, viewHeight, pictureWidth, pictureHeight;
        int shownWidth, shownHeight;
    };

    const Case cases[] {
        { 100, 50, 40, 40, 100, 100 },   // wider view: the width decides
        { 50, 100, 40, 40, 100, 100 },   // taller view: the height decides
        { 60, 30, 200, 100, 60, 30 },    // same shape: exactly the view
        { 30, 30, 300, 100, 90, 30 },    // halved twice, then to size
        { 33, 20, 10, 7, 33, 23 },       // rounded half up
        { 0, 0, 40, 20, 40, 20 },        // no view size: no scaling
        { 50, 0, 40, 20, 40, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.viewWidth) + "x" + juce::String (c.viewHeight) + " view, "
                      + juce::String (c.pictureWidth) + "x" + juce::String (c.pictureHeight) + " picture");
        const juce::TemporaryFile file (".png");
        const auto bytes = UrlTestSupport::pngPicture (c.pictureWidth, c.pictureHeight);
        ASSERT_TRUE (file.getFile().replaceWithData (bytes.data(), bytes.size()));

        auto view = makeView (c.viewWidth, c.viewHeight);
        ASSERT_TRUE (view->load (juce::URL (file.getFile())));
        ASSERT_TRUE (waitUntilDone (*view));

        EXPECT_EQ (view->getImage().getWidth(), c.shownWidth);
        EXPECT_EQ (view->getImage().getHeight(), c.shownHeight);
    }
}

TEST_F (CachedUrlImageTest, AResizedViewScalesThePictureAgain)
{
    const juce::TemporaryFile file (".png");
    const auto bytes = UrlTestSupport::pngPicture (400, 200);
    ASSERT_TRUE (file.getFile().replaceWithData (bytes.data(), bytes.size()));

    auto view = makeView (0, 0);
    ASSERT_TRUE (view->load (juce::URL (file.getFile())));
    ASSERT_TRUE (waitUntilDone (*view));
    EXPECT_EQ (view->getImage().getWidth(), 400);

    view->setSize (80, 80);
    EXPECT_EQ (view->getImage().getBounds(), juce::Rectangle<int> (0, 0, 160, 80));
    EXPECT_EQ (view->getSpinner().getBounds(), juce::Rectangle<int> (20, 20, 40, 40));
}

TEST (DownscaleImage, ReachesTheTargetSizeOrLeavesTheImageAlone)
{
    struct Case
    {
        int width, height, targetWidth, targetHeight, resultWidth, resultHeight;
    };

    const Case cases[] {
        { 400, 300, 100, 75, 100, 75 },
        { 1000, 10, 100, 1, 100, 1 },     // halving never reaches a zero side
        { 10, 10, 40, 40, 40, 40 },       // smaller pictures grow to the target
        { 64, 64, 64, 64, 64, 64 },
        { 40, 20, 0, 10, 40, 20 },        // no target size: unscaled
        { 40, 20, 10, -1, 40, 20 },
    };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::RGB, c.width, c.height, true);
        const auto result = downscaleImage (image, c.targetWidth, c.targetHeight);
        EXPECT_EQ (result.getWidth(), c.resultWidth) << c.width << "x" << c.height;
        EXPECT_EQ (result.getHeight(), c.resultHeight) << c.width << "x" << c.height;
    }

    EXPECT_FALSE (downscaleImage ({}, 10, 10).isValid());
}

TEST (LoaderSpinner, FourSquaresPulseOneAfterAnother)
{
    LoaderSpinner spinner (juce::Colours::white);
    spinner.setBounds (0, 0, 40, 40);

    for (const int counter : { 0, 7, 15, 29 })
    {
        while (spinner.getCounter() != counter)
            spinner.advance();

        juce::Image canvas (juce::Image::RGB, 40, 40, true);
        {
            juce::Graphics g (canvas);
            g.fillAll (juce::Colours::black);
            spinner.paintEntireComponent (g, false);
        }

        for (int square = 0; square < LoaderSpinner::squareCount; ++square)
        {
            const float opacity = (std::sin (((float) counter / 30.0f + (float) square * 0.1f) * 2.0f * 3.141562f) + 1.0f) * 0.5f;
            EXPECT_NEAR (LoaderSpinner::opacityOf (counter, square), opacity, 1.0e-6f);

            const int level = canvas.getPixelAt (square * 10 + 4, 4).getRed();
            EXPECT_NEAR (level, opacity * 255.0f, 2.0f) << "counter " << counter << ", square " << square;
        }

        // Between the squares and below them nothing is drawn.
        EXPECT_EQ (canvas.getPixelAt (9, 4).getRed(), 0);
        EXPECT_EQ (canvas.getPixelAt (4, 9).getRed(), 0);
    }

    spinner.advance();
    EXPECT_EQ (spinner.getCounter(), 0); // 29 wraps to 0

    spinner.start();
    EXPECT_TRUE (spinner.isSpinning());
    spinner.stop();
    EXPECT_FALSE (spinner.isSpinning());
    EXPECT_FALSE (spinner.isVisible());
}
