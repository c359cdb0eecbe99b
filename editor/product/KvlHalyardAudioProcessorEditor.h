#pragma once

#include "dsp/engine/ProductParameters.h"
#include "editor/base/SableMoorLabsEditor.h"
#include "editor/product/AnalyserFeed.h"
#include "editor/product/ForegroundWindow.h"
#include "editor/product/FullScreenMode.h"
#include "editor/product/ProductControlTable.h"
#include "plots/display/FrequencyMagnitudeDisplay.h"
#include "plots/handles/BandHandleList.h"
#include "widgets/controls/ResizeHandle.h"
#include "widgets/controls/RotaryVUSlider.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

/**
    The product's editor: the editor base's toolbar over a full-size analyser
    display, with the product's knobs, switches and bars floating over the
    curves (children of the display's plot) and the analyser "In"/"Out" and
    full-screen toggles in the toolbar row.

    Every control is a row of one table (makeControlTable, in
    ProductControlTable.cpp) with its parameter, help area, dimming and
    layout slot; construction, the parameter binding, layout, scale,
    dimming, help areas and teardown loop over it.

    Each frame brings the controls in line with the parameters whose editor
    change bit is set, feeds the display with what the processor published
    (spectrum, filter curve, dynamic gain, correlation), dims the controls
    while the plug-in is bypassed and asks for the next frame's data; the
    processor never calls the editor. The window is resized by dragging its
    right or bottom edge or its corner, remembers its size per processor
    instance, and can fill its display (full screen).

    Message thread only; the frame timer thread of the base only posts frames.
*/
class KvlHalyardAudioProcessorEditor : public SableMoorLabsEditor,
                                       public BandHandleArea::Listener
{
public:
    // The product's processor (plugin/), which holds the parameters of
    // ProductParameters in their order.
    explicit KvlHalyardAudioProcessorEditor (SableMoorLabsAudioProcessor& processor,
                                             std::unique_ptr<ForegroundWindowProbe> foregroundProbe
                                             = makeDesktopForegroundProbe());
    ~KvlHalyardAudioProcessorEditor() override;

    //==============================================================================
    // Hooks of the editor base
    void frameTick() override;
    void showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& firstItems) override;
    void setUIScale (float newScale) override;
    void applyScale() override;
    void updateControlStates() override;
    void handleMenuResult (int id) override;
    void registerHelpAreas (HelpAreaSink& help) override;
    // The product always runs at 100 frames per second, whatever it is asked.
    void setFrameRate (int ignored) override;

    // The product's context menu items as the current state ticks and enables them.
    [[nodiscard]] juce::PopupMenu buildProductMenu();

    //==============================================================================
    // Window size, in pixels of the current scale

    // The stored default ("custom_default_editor_size") or 680 x 510, scaled,
    // with the toolbar.
    [[nodiscard]] juce::Rectangle<int> getDefaultEditorSize();
    [[nodiscard]] juce::Rectangle<int> getMinimumEditorSize() const;
    // Nothing in full screen; raises to the minimum, caps at 8192 and stores
    // the size in the processor's size element unless this is the editor's
    // first sizing.
    void setEditorSize (int width, int height);
    void restoreEditorSize();
    void resetEditorSize();
    void setCustomDefaultSize (int width, int height);
    // Either stored side above 100 pixels.
    [[nodiscard]] bool isCustomDefaultSizeStored();

    //==============================================================================
    // Full screen
    void enterFullScreen();
    void exitFullScreen();
    [[nodiscard]] bool isFullScreen() const noexcept { return fullScreenMode.isActive(); }
    [[nodiscard]] const FullScreenMode& getFullScreenMode() const noexcept { return fullScreenMode; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    void buttonClicked (juce::Button* button) override;
    using SableMoorLabsEditor::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void bandHandleWheelMoved (BandHandleList& source, float amount) override;

    //==============================================================================
    // The product's controls, for the tests and the screenshot program.
    struct Controls
    {
        juce::TextButton& fullScreen;
        RotaryVUSlider2 &freq, &mix, &slope;
        juce::TextButton &dynamic, &bypass, &analyserIn, &analyserOut;
        BetterSlider& width;
        juce::Label& widthLabel;
        juce::TextButton &minPhase, &linPhase, &reflect, &even, &odd;
        juce::Label& energyLabel;
        BetterSlider& energy;
        ResizeHandle& resizeHandle;
    };

    [[nodiscard]] Controls getControls() noexcept;
    // The control table, in its order.
    [[nodiscard]] const std::vector<ProductControls::Row>& getControlTable() const noexcept { return controls; }
    [[nodiscard]] FrequencyMagnitudeDisplay& getDisplay() noexcept { return display; }
    [[nodiscard]] const AnalyserFeed& getAnalyserFeed() const noexcept { return feed; }
    [[nodiscard]] BandHandleList& getBandHandles() noexcept { return bandHandles; }
    [[nodiscard]] bool isDisplayFrozen() const noexcept { return freezeDisplay; }
    [[nodiscard]] bool isResizing() const noexcept { return resizing; }
    [[nodiscard]] bool isCrosshairShown() const noexcept { return crosshair; }
    // Frames this editor has run.
    [[nodiscard]] int getFrameCount() const noexcept { return frameCount; }

    // The resize zones, in editor coordinates.
    struct MouseZones
    {
        juce::Rectangle<int> corner, rightEdge, dc, bottomEdge;
    };
    [[nodiscard]] MouseZones getMouseZones() const noexcept
    {
        return { layout.resizeCorner, layout.resizeRightEdge, layout.dcArea, layout.resizeBottomEdge };
    }

    // Colours of the product's toggles: the body and the off text, literals of
    // the derived colours (0xff80848a at 0.51 brightness; the colour without
    // saturation at 0.6 brightness and 0.9 alpha, the same for both accents).
    static constexpr juce::uint32 toggleBodyColour = 0xff414346;
    static constexpr juce::uint32 toggleOffTextColour = 0xe6999999;
    static constexpr juce::uint32 barTextBackgroundColour = 0x99404040;
    static constexpr juce::uint32 captionColour = 0xccffffff;

private:
    // The control table and its loops (ProductControlTable.cpp).
    [[nodiscard]] std::vector<ProductControls::Row> makeControlTable();
    void buildControls();
    void placeControls();
    void scaleControls();
    // The controls that are no slider (a slider repaints itself with a new scale).
    void repaintControls();
    void dimControls (bool dim);
    void addControlHelpAreas (HelpAreaSink& help);
    void releaseControls();
    void buildControl (const ProductControls::Row& row);
    void bindControl (const ProductControls::Row& row);
    [[nodiscard]] juce::Component& parentOf (const ProductControls::Row& row);
    [[nodiscard]] juce::Rectangle<int> helpAreaOf (const ProductControls::Row& row);
    [[nodiscard]] bool isEnergyUsed() const;

    // Construction steps.
    void readDisplaySettings (bool forceBackground);
    void readSlopeDisplaySetting();
    void followDisplayParameters();

    static void setToggleButtonColours (juce::Button& button, juce::Colour colour);
    static void setKnobColours (RotaryVUSlider& knob, juce::Colour colour);

    // Frame steps.
    void followDisplaySize();
    void showMouseReadouts();
    [[nodiscard]] AnalyserFeed::Switches analyserSwitches() const;

    // Input steps.
    void setParameter (int index, double plainValue);
    void toggleSetting (const char* section, const char* key);
    void toggleSlopeDisplay();
    [[nodiscard]] int readSettingInt (const char* section, const char* key);
    void handleSizeItem (int id);
    [[nodiscard]] juce::MouseCursor cursorAt (juce::Point<int> position) const;
    void hostWindowClosing();

    [[nodiscard]] int R (double k) const;
    [[nodiscard]] Parameter& param (int index) const;

    SableMoorLabsAudioProcessor& product;

    bool ctrlDown = false, shiftDown = false, altDown = false;

    looks::LookAndFeelCustom lookAndFeel;
    juce::TextButton fullScreenButton;
    RotaryVUSlider2 freqKnob, mixKnob, slopeKnob;
    juce::TextButton dynamicButton, bypassButton, analyserInButton, analyserOutButton;
    BetterSlider widthSlider;
    juce::Label widthLabel;
    juce::TextButton minPhaseButton, linPhaseButton, reflectButton, evenButton, oddButton;
    juce::Label energyLabel;
    BetterSlider energySlider;
    ResizeHandle resizeHandle;

    // Declared before the display, which points to it, so that it outlives
    // every frame the display's plot draws.
    BandHandleList bandHandles;
    FrequencyMagnitudeDisplay display;

    AnalyserFeed feed;
    bool freezeDisplay = false;
    bool crosshair = false;
    bool smoothingChanged = false;
    int frameCount = 0;
    juce::Point<int> lastMousePosition;
    bool resizing = false;
    int resizeMode = 0; // 0 corner, 1 right edge, 2 bottom edge
    FullScreenMode fullScreenMode;

    // Where the last layout put everything; the mouse zones and the help
    // areas that are no control are read from here.
    ProductLayout::Rectangles layout;

    // Refers to the controls above.
    std::vector<ProductControls::Row> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvlHalyardAudioProcessorEditor)
};
