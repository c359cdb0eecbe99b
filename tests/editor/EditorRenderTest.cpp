#include "tests/editor/EditorTestSupport.h"
#include "tests/common/RenderInspection.h"

#include "editor/base/EditorMenus.h"
#include "overlays/dialogs/UserPresetOverlays.h"

#include <cstdlib>

// The editor and a dialog drawn at each scale, checked with pixel probes.
// With BRACKWATER_RENDER_DIR set the pictures are also written there as PNG
// files for a look by eye.

namespace
{
bool near (juce::Colour actual, juce::uint32 expected, int tolerance = 2)
{
    const juce::Colour e (expected);
    return std::abs (actual.getRed() - e.getRed()) <= tolerance
           && std::abs (actual.getGreen() - e.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - e.getBlue()) <= tolerance;
}
} // namespace

TEST_F (EditorTest, EditorAndDialogDrawnAtEachScale)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    for (int i = 0; i < 5; ++i)
        editor.frameTick(); // the curtain is gone after the fourth frame

    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        editor.setUIScale (scale);
        const auto tag = juce::String (juce::roundToInt (scale * 100));

        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        keepForInspection (image, "editor-" + tag);

        // Below the toolbar the base draws opaque black.
        EXPECT_TRUE (near (image.getPixelAt (editor.getWidth() / 2, editor.getToolbarHeight() + 40), 0xff000000))
            << scale;

        // Something is drawn on each toolbar control.
        for (auto* c : { (juce::Component*) &editor.getToolbarButtons().undo,
                         (juce::Component*) &editor.getPresetSelector(),
                         (juce::Component*) &editor.getToolbarButtons().copyAToB })
        {
            bool ink = false;
            const auto b = c->getBounds();
            for (int y = b.getY(); y < b.getBottom() && ! ink; ++y)
                for (int x = b.getX(); x < b.getRight() && ! ink; ++x)
                    ink = image.getPixelAt (x, y).getBrightness() > 0.2f;
            EXPECT_TRUE (ink) << scale << " " << c->getBounds().toString();
        }

        // A banner over the toolbar in its tint.
        editor.showInfoBanner (juce::Colour (0xff9acd32), "Version 1.2.0 now available! Click here to open the product page.",
                               OverlayRequests::OpenProductPage {}, 0);
        image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        keepForInspection (image, "editor-banner-" + tag);
        const int x = editor.getWidth() - juce::roundToInt (50 * scale);
        EXPECT_TRUE (near (image.getPixelAt (x, 2), 0xffddeeba)) << scale;
        editor.closeInfoBanner();

        // The add-preset dialog in its window, title bar included.
        editor.handleMenuResult (MenuId::saveAsUserPreset);
        auto* dialog = editor.getDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getScale(), scale);
        image = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
        keepForInspection (image, "dialog-add-" + tag);

        const auto panel = editor.getDialogOverlay()->getBounds();
        EXPECT_TRUE (near (image.getPixelAt (panel.getX() + 4, panel.getBottom() - 4), 0xffeeeeee)) << scale;

        // The share dialog with its code, replacing the first.
        editor.handleMenuResult (MenuId::shareState);
        ASSERT_NE (editor.getDialog(), nullptr);
        image = editor.getDialog()->createComponentSnapshot (editor.getDialog()->getLocalBounds(), true, 1.0f);
        keepForInspection (image, "dialog-share-" + tag);
        const auto sharePanel = editor.getDialogOverlay()->getBounds();
        EXPECT_TRUE (near (image.getPixelAt (sharePanel.getX() + 4, sharePanel.getBottom() - 4), 0xffeeeeee)) << scale;
        editor.closeDialog();
    }
}
