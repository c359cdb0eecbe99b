#pragma once

#include "widgets/lookandfeel/PopupMenuLookAndFeel.h"

namespace looks
{
// The look of the in-editor dialogs and banners, the dialog window, JUCE's
// alert windows and the help bubble: light grey panels, raised light buttons
// with a soft shadow, embossed texts (each drawn a second time in white, one
// pixel off), round tick boxes, dark popup menus and white tooltips. The
// editor makes one instance the process-wide default look-and-feel, so every
// font made from a name renders with the regular typeface of the font cache.
// Sizes follow `scale`, which the owner writes. Message thread.
//
// Kept as they have always been: tooltips sit at the origin of their parent
// area, and the slider text box is 50 x 20 pixels at any scale.
class LookAndFeelOverlay : public PopupMenuLookAndFeel
{
public:
    LookAndFeelOverlay();

    // The regular font at 14 * scale.
    virtual juce::Font getDefaultFont();

    // The raised box of buttons, combo boxes and the checkbox variant's tick
    // box. Its gradient is anchored at y 2 .. h - 4 of g, whatever `y` is.
    virtual void drawRaisedBox (juce::Graphics&, float x, float y, float width, float height,
                                bool isHighlighted, bool isDown, bool isEnabled);

    // A menu row drawn into (0, 0, width, height). Menus shown with this
    // look-and-feel draw their rows with LookAndFeel_V4's drawer, not this one.
    virtual void drawPopupMenuItemSized (juce::Graphics&, int width, int height, bool isSeparator, bool isActive,
                                         bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                         const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                         const juce::Colour* textColour);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    std::unique_ptr<juce::DropShadower> createDropShadowerForComponent (juce::Component&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isHighlighted,
                               bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
    void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                        juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mousePosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

protected:
    // The label drawing of the family: background, text (half alpha while
    // disabled) and a 1-pixel frame, black behind shown text.
    void drawFramedLabel (juce::Graphics&, juce::Label&, const juce::Font&, float minimumHorizontalScale);

private:
    [[nodiscard]] juce::TextLayout createTooltipLayout (const juce::String& text, juce::Colour colour) const;
};

// Makes `lookAndFeel` the process-wide default (null: JUCE's own again) and
// drops the typefaces JUCE has cached for fonts made from a name, so that
// they are asked of the new default. Message thread.
void makeDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel);
} // namespace looks
