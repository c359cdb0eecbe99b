// The window half of the overlay look-and-feel: alert windows, the dialog
// window's title bar and close button, and window drop shadows.

#include "widgets/lookandfeel/LookAndFeelOverlay.h"

#include "widgets/lookandfeel/DrawingHelpers.h"
#include "widgets/style/FontCache.h"

namespace looks
{
namespace
{
// The first character of the button text, lowercased, with no modifiers and no text character,
// used as the button's letter shortcut.
juce::KeyPress shortcutFor (const juce::String& buttonText)
{
    return juce::KeyPress ((int) juce::CharacterFunctions::toLowerCase (buttonText[0]), 0, 0);
}

// The fading lines under an alert window's title band; at scale 1 the band is
// narrower and one line fewer fits.
void drawTitleBandShadow (juce::Graphics& g, float scale, float y0, float right)
{
    // Alpha steps from dark to faint; each entry is one pixel row.
    static constexpr juce::uint32 atOne[] { 0x99000000, 0x55000000, 0x22000000, 0x11000000 };
    static constexpr juce::uint32 otherwise[] { 0x99000000, 0x55000000, 0x22000000, 0x15000000, 0x10000000 };

    // An exact float comparison, so any scale other than exactly 1 draws the five-line version.
    const bool unscaled = scale == 1.0f;
    const auto* colours = unscaled ? atOne : otherwise;
    const int count = unscaled ? 4 : 5;

    for (int i = 0; i < count; ++i)
    {
        g.setColour (juce::Colour (colours[i]));
        // One horizontal line per row, starting at y0 and going down, from x = 3 to `right`.
        g.drawLine (3.0f, y0 + (float) i, right, y0 + (float) i, 1.0f);
    }
}
} // namespace

std::unique_ptr<juce::DropShadower> LookAndFeelOverlay::createDropShadowerForComponent (juce::Component&)
{
    // A black shadow with radius scaledPixels (1.0, scale) and no offset, so it spreads evenly on
    // every side.
    return std::make_unique<juce::DropShadower> (
        juce::DropShadow (juce::Colour (0xff000000), scaledPixels (1.0, scale), { 0, 0 }));
}

juce::AlertWindow* LookAndFeelOverlay::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3,
                                                          juce::MessageBoxIconType iconType, int numButtons,
                                                          juce::Component* associatedComponent)
{
    // The window stays in the unique_ptr until it is returned, so every path releases it to the
    // caller, who takes ownership as the LookAndFeel contract requires.
    auto window = std::make_unique<juce::AlertWindow> (title, message, iconType, associatedComponent);
    // The rounded corners painted by drawAlertBox show what lies behind.
    window->setOpaque (false);

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const juce::KeyPress enter (juce::KeyPress::returnKey);

    if (numButtons == 1)
    {
        // A single button returns 0 and answers both Escape and Return.
        window->addButton (button1, 0, escape, enter);
        return window.release();
    }

    const auto shortcut1 = shortcutFor (button1);
    auto shortcut2 = shortcutFor (button2);

    if (shortcut1 == shortcut2)
        shortcut2 = juce::KeyPress();

    if (numButtons == 2)
    {
        // Return, or the first button's letter, gives result 1. Escape, or the second button's
        // letter, gives result 0.
        window->addButton (button1, 1, enter, shortcut1);
        window->addButton (button2, 0, escape, shortcut2);
    }
    else if (numButtons == 3)
    {
        // With three buttons, only the third responds to Escape and returns 0. Any numButtons
        // other than 1, 2 or 3 leaves the window without buttons.
        window->addButton (button1, 1, shortcut1);
        window->addButton (button2, 2, shortcut2);
        window->addButton (button3, 0, escape);
    }

    return window.release();
}

void LookAndFeelOverlay::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const float s = scale;
    const auto W = (float) alert.getWidth();
    const auto H = (float) alert.getHeight();

    g.setColour (juce::Colour (0x22000000));
    // Three nested rounded rectangles, each one pixel further in with a smaller corner: a faint
    // shadow, a white rim, then the grey body.
    g.fillRoundedRectangle (1.0f, 2.0f, W - 2.0f, H - 2.0f, 6.0f * s);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRoundedRectangle (2.0f, 2.0f, W - 4.0f, H - 4.0f, 5.0f * s);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRoundedRectangle (3.0f, 3.0f, W - 6.0f, H - 6.0f, 4.0f * s);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), 0.0f, (float) scaledPixels (6.0, s) + 2.0f,
                                             juce::Colour (0xffd1d1d1), 0.0f, (float) scaledPixels (32.0, s) + 2.0f,
                                             false));
    // The gradient band covers the top 40 * scale pixels. Its colour runs from y = 6 * scale + 2
    // to y = 32 * scale + 2.
    g.fillRoundedRectangle (3.0f, 3.0f, W - 6.0f, (float) scaledPixels (40.0, s), 4.0f * s);
    // The band ends flat.
    g.setColour (juce::Colour (0xffeeeeee));
    // Grey from just below the band down, covering the band's rounded lower corners so only its
    // top stays rounded.
    g.fillRect (3.5f, 33.0f * s + 2.0f, W - 6.0f, 40.0f * s);

    // The half-pixel offset centres the one-pixel lines on a pixel row.
    const float y0 = 32.0f * s + 2.5f;
    drawTitleBandShadow (g, s, y0, W - 3.5f);
    g.setColour (juce::Colour (0xffffffff));
    g.drawLine (2.5f, y0, W - 2.5f, y0, 1.0f);

    // The layout's runs carry their own colours; no icon is drawn.
    g.setColour (juce::Colour (0xff000000));
    textLayout.draw (g, textArea.translated (0, scaledPixels (0.0, s)).toFloat());
}

int LookAndFeelOverlay::getAlertBoxWindowFlags()
{
    // No window style flags are requested when the alert window is placed on the desktop.
    return 0;
}

int LookAndFeelOverlay::getAlertWindowButtonHeight()
{
    // Shared by every button of an alert window made with this look-and-feel.
    return scaledPixels (22.0, scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowMessageFont()
{
    return FontCache::getRegularFont (14.0f * scale);
}

juce::Font LookAndFeelOverlay::getAlertWindowFont()
{
    // The same face and size as the message font, so titles, messages and buttons match.
    return FontCache::getRegularFont (14.0f * scale);
}

void LookAndFeelOverlay::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    const float s = scale;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffffff), 0.0f, (float) scaledPixels (6.0, s),
                                             juce::Colour (0xffd1d1d1), 0.0f, (float) scaledPixels (32.0, s), false));
    // Twice the title bar's height is filled, and the grey fill below starts at 33 * scale + 0.5,
    // so the gradient shows only above that point.
    g.fillRect (0, 0, w, 2 * h);
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0.5f, 33.0f * s + 0.5f, (float) w - 2.0f, 2.0f * (float) h);

    g.setFont (FontCache::getBoldFont (16.0f * s));
    // Leaves 10 scaled pixels after the title space before the name.
    const int x = titleSpaceX + scaledPixels (10.0, s);
    g.setColour (juce::Colour (0xffffffff));
    // The white copy one pixel lower, then the dark copy, the same emboss as the overlay labels.
    // The final true lets drawText shorten a long name with an ellipsis.
    g.drawText (window.getName(), x, 1, w, h, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff111111));
    g.drawText (window.getName(), x, 0, w, h, juce::Justification::centredLeft, true);
}

juce::Button* LookAndFeelOverlay::createDocumentWindowButton (int buttonType)
{
    // Only a close button is created; nullptr for the others means the window shows no minimise or
    // maximise button.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    juce::Path cross;
    // Two diagonals with thickness 0.1 inside a unit square. setShape resizes the button to fit
    // and keeps the proportions, so the cross scales with the button's bounds.
    cross.addLineSegment ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0.1f);
    cross.addLineSegment ({ 0.75f, 0.25f, 0.25f, 0.75f }, 0.1f);

    const juce::Colour ink (0xff050505);
    // The same colour for normal, hover and down, so the button gives no visual feedback; the
    // caller takes ownership.
    auto* button = new juce::ShapeButton ("close", ink, ink, ink);
    button->setShape (cross, true, true, false);
    return button;
}

void LookAndFeelOverlay::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY,
                                                        int titleBarW, int titleBarH, juce::Button*, juce::Button*,
                                                        juce::Button* closeButton, bool)
{
    if (closeButton == nullptr)
        return;

    // For a 32 px title bar: buttonW = 32 - 4 = 28 and buttonH = (int) 12.3 = 12. The button goes
    // 28 + 7 + scaledPixels (3.0, scale) px from the right edge and 11 px below the top.
    const int buttonW = titleBarH - titleBarH / 8;
    const int buttonH = (int) ((double) titleBarH / 2.6);
    closeButton->setBounds (titleBarX + titleBarW - buttonW - buttonW / 4 - scaledPixels (3.0, scale),
                            titleBarY + buttonH - 1, buttonW, buttonH);
}
} // namespace looks
