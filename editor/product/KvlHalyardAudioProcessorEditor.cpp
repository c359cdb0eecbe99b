// Construction, layout, scale and window size of the product editor.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "core/params/SlopeParameter.h"
#include "core/presets/ParamManager.h"
#include "editor/product/EditorSizeRules.h"
#include "editor/product/ProductLayout.h"
#include "overlays/base/AbstractOverlay.h"
#include "widgets/style/Palette.h"

using P = ProductParameters;

KvlHalyardAudioProcessorEditor::KvlHalyardAudioProcessorEditor (SableMoorLabsAudioProcessor& p,
                                                                std::unique_ptr<ForegroundWindowProbe> probe)
    : SableMoorLabsEditor (p),
      product (p),
      fullScreenMode (*this, std::move (probe),
                      { [this] {
                           resizeHandle.setVisible (false);
                           grabKeyboardFocus();
                       },
                        [this] {
                            resized();
                            resizeHandle.setVisible (true);
                        },
                        [this] { hostWindowClosing(); },
                        // Left to JUCE, the plot's context would be rebuilt for
                        // the new window with the old one still calling the
                        // freed context on its next expose (a crash), and made
                        // at the old size.
                        [this] { display.getPlot().shutdownOpenGL(); },
                        [this] { display.getPlot().attachOpenGL(); } })
{
    scaleLook (lookAndFeel);
    scalePart (display);
    display.getPlot().setHandleList (&bandHandles);
    buildControls();

    display.setRanges (-160.0f, 10.0f, (float) AnalyserFeed::lowestFrequency, (float) AnalyserFeed::highestFrequency);
    addAndMakeVisible (display);

    readDisplaySettings (true);
    readSlopeDisplaySetting();
    followDisplayParameters();

    baseWidth = 0;
    baseHeight = 0;
    setUIScale (scale);

    // A new editor needs the filter curve even when nothing changed.
    product.sendControlMessage (juce::var());
    setFrameRate (AnalyserFeed::framesPerSecond);
}

KvlHalyardAudioProcessorEditor::~KvlHalyardAudioProcessorEditor()
{
    // First, while every control is there: an open value box among them.
    closeWhatItOpened();

    // No frame may start while the parts it touches go.
    timerThread.stop();

    // The plot's render thread paints the controls over the curves and reads
    // the handle list: it stops before any of them goes, and before the
    // editor leaves a full-screen window.
    display.getPlot().shutdownOpenGL();
    fullScreenMode.leaveForDestruction();
    display.getPlot().setHandleList (nullptr);

    releaseControls();
}

//==============================================================================
int KvlHalyardAudioProcessorEditor::R (double k) const
{
    return ProductLayout::R (k, scale);
}

Parameter& KvlHalyardAudioProcessorEditor::param (int index) const
{
    return product.getParamController().getParameters()[index];
}

void KvlHalyardAudioProcessorEditor::setToggleButtonColours (juce::Button& button, juce::Colour colour)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (toggleBodyColour));
    button.setColour (juce::TextButton::buttonOnColourId, colour);
    button.setColour (juce::TextButton::textColourOnId, paletteWhite);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (toggleOffTextColour));
}

void KvlHalyardAudioProcessorEditor::setKnobColours (RotaryVUSlider& knob, juce::Colour colour)
{
    knob.setColour (juce::Slider::rotarySliderFillColourId, paletteWhite);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, colour.withAlpha ((juce::uint8) 0xbf));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, paletteTransparent);
    knob.setMeterColour (colour.withAlpha ((juce::uint8) 0x7f));
}

int KvlHalyardAudioProcessorEditor::readSettingInt (const char* section, const char* key)
{
    juce::String text;
    return getController().getSetting (section, key, text) ? text.getIntValue() : 0;
}

void KvlHalyardAudioProcessorEditor::readDisplaySettings (bool forceBackground)
{
    auto& plot = display.getPlot();
    plot.setFollowerSpeeds (readSettingInt ("animations", "fast") != 0, false);
    plot.setPlainBackground (readSettingInt ("highcontrast", "active") != 0, forceBackground);
}

void KvlHalyardAudioProcessorEditor::readSlopeDisplaySetting()
{
    if (auto* slope = dynamic_cast<SlopeParameter*> (&param (P::slope)))
        slope->setDecibelDisplay (readSettingInt ("filterslope", "decibel") != 0);
}

KvlHalyardAudioProcessorEditor::Controls KvlHalyardAudioProcessorEditor::getControls() noexcept
{
    return { fullScreenButton, freqKnob, mixKnob, slopeKnob, dynamicButton, bypassButton,
             analyserInButton, analyserOutButton, widthSlider, widthLabel, minPhaseButton,
             linPhaseButton, reflectButton, evenButton, oddButton, energyLabel, energySlider, resizeHandle };
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void KvlHalyardAudioProcessorEditor::resized()
{
    SableMoorLabsEditor::resized();

    layout = ProductLayout::compute ({ getWidth(), getHeight(), scale, toolbarHeight,
                                       getToolbarButtons().help.getX() });
    display.setBounds (layout.display);
    bandHandles.setBounds (layout.display);
    bandHandles.updatePositions();
    placeControls();
}

void KvlHalyardAudioProcessorEditor::parentSizeChanged()
{
    // Hosts size their window to the editor after the editor took its new
    // size, and what the editor painted for that size was cut to the old
    // window then: the grown part would stay empty until something else
    // repainted it.
    repaint();
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::applyScale()
{
    // The product's look and the display took the scale with the base's.
    SableMoorLabsEditor::applyScale();
    scaleControls();
}

void KvlHalyardAudioProcessorEditor::setUIScale (float requested)
{
    // 1.25 and 1.5 are kept, anything else is 1.0; the product's toolbar is a
    // pixel taller than the base's.
    const float chosen = (requested == 1.25f || requested == 1.5f) ? requested : 1.0f;
    const bool rescaled = chosen != scale;
    storeScale (chosen);
    toolbarHeight = ProductLayout::toolbarHeightFor (scale);

    applyScale();
    restoreEditorSize();

    // Every frame after a setting changed anywhere in the process comes here
    // with the scale it had: then nothing is drawn anew. A new scale draws the
    // whole editor anew, as an exposure does: JUCE's software renderer rounds
    // the switches' corners a few levels differently when a repaint starts
    // elsewhere than the window's corner, so controls repainted on their own
    // would stay a little off what the window shows when exposed.
    if (rescaled)
    {
        repaintControls();
        repaint();
    }

    getController().setSetting ("ui_scale", "scale", juce::String (scale, 2));

    if (auto* shown = getOverlay())
        shown->setScale (scale);

    if (auto* banner = getInfoBanner())
        banner->setScale (scale);

    if (auto* window = getDialog())
        window->setScale (scale);

    if (auto* dialogPanel = getDialogOverlay())
        dialogPanel->setScale (scale);
}

void KvlHalyardAudioProcessorEditor::setFrameRate (int)
{
    SableMoorLabsEditor::setFrameRate (AnalyserFeed::framesPerSecond);
}

//==============================================================================
juce::Rectangle<int> KvlHalyardAudioProcessorEditor::getDefaultEditorSize()
{
    const EditorSizeRules::StoredDefault stored { readSettingInt ("custom_default_editor_size", "w"),
                                                  readSettingInt ("custom_default_editor_size", "h") };
    return EditorSizeRules::defaultSize (stored, scale, toolbarHeight);
}

juce::Rectangle<int> KvlHalyardAudioProcessorEditor::getMinimumEditorSize() const
{
    return EditorSizeRules::minimumSize (scale, toolbarHeight);
}

bool KvlHalyardAudioProcessorEditor::isCustomDefaultSizeStored()
{
    return EditorSizeRules::isDefaultStored ({ readSettingInt ("custom_default_editor_size", "w"),
                                               readSettingInt ("custom_default_editor_size", "h") });
}

void KvlHalyardAudioProcessorEditor::setEditorSize (int width, int height)
{
    if (isFullScreen())
        return;

    const auto size = EditorSizeRules::clampSize (width, height, scale, toolbarHeight);

    if (size.x == getWidth() && size.y == getHeight())
        return;

    // The first sizing of a new editor is not a choice of the user's.
    const bool hadSize = getWidth() >= 1 && getHeight() >= 1;
    setBounds (getX(), getY(), size.x, size.y);

    if (hadSize)
    {
        auto& stored = product.getSizeElement();
        stored.setAttribute ("width", size.x);
        stored.setAttribute ("height", size.y);
    }
}

void KvlHalyardAudioProcessorEditor::restoreEditorSize()
{
    const auto fallback = getDefaultEditorSize();
    const auto& stored = product.getSizeElement();
    setEditorSize (stored.getIntAttribute ("width", fallback.getWidth()),
                   stored.getIntAttribute ("height", fallback.getHeight()));
    resized();
}

void KvlHalyardAudioProcessorEditor::resetEditorSize()
{
    setUIScale (1.0f);
    const auto size = getDefaultEditorSize();
    setEditorSize (size.getWidth(), size.getHeight());
}

void KvlHalyardAudioProcessorEditor::setCustomDefaultSize (int width, int height)
{
    getController().setSetting ("custom_default_editor_size", "w", juce::String (width));
    getController().setSetting ("custom_default_editor_size", "h", juce::String (height));
}
