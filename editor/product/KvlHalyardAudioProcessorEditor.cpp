// Construction, layout, scale and window size of the product editor.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"

#include "core/controller/ParamController.h"
#include "core/params/SlopeParameter.h"
#include "core/presets/ParamManager.h"
#include "editor/product/EditorSizeRules.h"
#include "editor/product/ProductLayout.h"
#include "overlays/base/AbstractOverlay.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "widgets/style/IconFont.h"
#include "widgets/style/Palette.h"

using P = KvlHalyardAudioProcessor;

KvlHalyardAudioProcessorEditor::KvlHalyardAudioProcessorEditor (KvlHalyardAudioProcessor& p,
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
                        [this] { hostWindowClosing(); } })
{
    auto& plot = display.getPlot();

    resizeHandle.setInterceptsMouseClicks (false, false);
    plot.addAndMakeVisible (resizeHandle);
    plot.setHandleList (&bandHandles);

    configureToggle (bypassButton, "Bypass", paletteBlue, plot);
    configureToggle (dynamicButton, "Dyn Bump", paletteMint, plot);
    configureToggle (reflectButton, "Reflect", paletteMint, plot);
    configureToggle (analyserInButton, "In", paletteBlue, *this);
    configureToggle (analyserOutButton, "Out", paletteBlue, *this);

    configureKnob (freqKnob, "Freq", P::freq);
    configureKnob (mixKnob, "Mix", P::mix);
    configureKnob (slopeKnob, "Slope", P::slope);

    configureToggle (evenButton, juce::CharPointer_UTF8 ("x\xc2\xb2"), paletteMint, plot);
    configureToggle (oddButton, juce::CharPointer_UTF8 ("x\xc2\xb3"), paletteMint, plot);
    configureToggle (linPhaseButton, "Lin", paletteMint, plot);
    configureToggle (minPhaseButton, "Min", paletteMint, plot);

    display.setRanges (-160.0f, 10.0f, (float) AnalyserFeed::lowestFrequency, (float) AnalyserFeed::highestFrequency);

    configureBar (widthSlider, "Gain", P::width);
    configureCaption (widthLabel, "Stereo Diff");
    configureCaption (energyLabel, "Energy");
    configureBar (energySlider, "Energy", P::filterEnergyFactorNew);

    configureFullScreenButton();
    addAndMakeVisible (display);

    readDisplaySettings (true);
    readSlopeDisplaySetting();
    followParameters();

    baseWidth = 0;
    baseHeight = 0;
    setUIScale (scale);

    // A new editor needs the filter curve even when nothing changed.
    product.sendControlMessage (juce::var());
    setFrameRate (AnalyserFeed::framesPerSecond);
}

KvlHalyardAudioProcessorEditor::~KvlHalyardAudioProcessorEditor()
{
    // No frame may start while the parts it touches go.
    timerThread.stopThread (5000);
    fullScreenMode.leaveForDestruction();

    // The plot's render thread paints the controls over the curves and reads
    // the handle list: it stops before any of them goes.
    display.getPlot().shutdownOpenGL();
    display.getPlot().setHandleList (nullptr);

    for (auto* component : std::initializer_list<juce::Component*> {
             &fullScreenButton, &freqKnob, &mixKnob, &slopeKnob, &dynamicButton, &bypassButton, &analyserInButton,
             &analyserOutButton, &widthSlider, &widthLabel, &minPhaseButton, &linPhaseButton, &reflectButton,
             &evenButton, &oddButton, &energyLabel, &energySlider })
        component->setLookAndFeel (nullptr);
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

void KvlHalyardAudioProcessorEditor::configureToggle (juce::TextButton& button, const juce::String& text,
                                                      juce::Colour colour, juce::Component& parent)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setWantsKeyboardFocus (false);
    button.setClickingTogglesState (true);
    button.addListener (this);
    button.setButtonText (text);
    setToggleButtonColours (button, colour);
    parent.addAndMakeVisible (button);
}

void KvlHalyardAudioProcessorEditor::configureKnob (RotaryVUSlider2& knob, const juce::String& name, int index)
{
    knob.setLookAndFeel (&lookAndFeel);
    knob.paintOverChildrenMode = false;
    knob.setName (name);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setKnobColours (knob, paletteMint);
    knob.setMeterThickness (0.55f);
    knob.ruler.setDefaultMarker (getController().getParameters().getFactoryDefaultNormalised (index));
    knob.attachParameter (getController().getParameters(), index);
    display.getPlot().addAndMakeVisible (knob);
    registerSlider (knob);
}

void KvlHalyardAudioProcessorEditor::configureBar (BetterSlider& bar, const juce::String& name, int index)
{
    bar.setLookAndFeel (&lookAndFeel);
    bar.setName (name);
    bar.setSliderStyle (juce::Slider::LinearBarVertical);
    bar.setColour (juce::Label::textColourId, paletteWhite);
    bar.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (barTextBackgroundColour));
    bar.ruler.setDefaultMarker (getController().getParameters().getFactoryDefaultNormalised (index));
    bar.attachParameter (getController().getParameters(), index);
    display.getPlot().addAndMakeVisible (bar);
    registerSlider (bar);
}

void KvlHalyardAudioProcessorEditor::configureCaption (juce::Label& label, const juce::String& text)
{
    label.setLookAndFeel (&lookAndFeel);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredTop);
    label.setBufferedToImage (true);
    label.setColour (juce::Label::textColourId, juce::Colour (captionColour));
    label.setInterceptsMouseClicks (false, false);
    display.getPlot().addAndMakeVisible (label);
}

void KvlHalyardAudioProcessorEditor::configureFullScreenButton()
{
    fullScreenButton.setLookAndFeel (&symbolLookAndFeel);
    fullScreenButton.setWantsKeyboardFocus (false);
    fullScreenButton.setClickingTogglesState (true);
    fullScreenButton.setBufferedToImage (false);
    fullScreenButton.setRepaintsOnMouseActivity (true);
    fullScreenButton.addListener (this);
    fullScreenButton.setButtonText (iconGlyphText (IconGlyph::desktop));
    addAndMakeVisible (fullScreenButton);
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

    const auto r = ProductLayout::compute ({ getWidth(), getHeight(), scale, toolbarHeight,
                                             getToolbarButtons().help.getX() });
    display.setBounds (r.display);
    bandHandles.setBounds (r.display);
    bandHandles.updatePositions();

    fullScreenButton.setBounds (r.fullScreenButton);
    freqKnob.setBounds (r.freqKnob);
    slopeKnob.setBounds (r.slopeKnob);
    minPhaseButton.setBounds (r.minPhaseButton);
    linPhaseButton.setBounds (r.linPhaseButton);
    mixKnob.setBounds (r.mixKnob);
    dynamicButton.setBounds (r.dynamicButton);
    evenButton.setBounds (r.evenButton);
    oddButton.setBounds (r.oddButton);
    reflectButton.setBounds (r.reflectButton);
    bypassButton.setBounds (r.bypassButton);
    widthLabel.setBounds (r.widthLabel);
    widthSlider.setBounds (r.widthSlider);
    analyserInButton.setBounds (r.analyserInButton);
    analyserOutButton.setBounds (r.analyserOutButton);

    for (auto* knob : { &freqKnob, &mixKnob, &slopeKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, r.knobTextBoxWidth, r.knobTextBoxHeight);

    energyLabel.setBounds (r.energyLabel);
    energySlider.setBounds (r.energySlider);

    resizeCorner = r.resizeCorner;
    resizeRightEdge = r.resizeRightEdge;
    dcArea = r.dcArea;
    resizeBottomEdge = r.resizeBottomEdge;
    resizeHandle.setBounds (r.resizeHandle);
}

//==============================================================================
void KvlHalyardAudioProcessorEditor::applyScale()
{
    SableMoorLabsEditor::applyScale();
    lookAndFeel.scale = scale;
    resizeHandle.scale = scale;
    display.setScale (scale);

    for (auto* component : std::initializer_list<juce::Component*> {
             &fullScreenButton, &dynamicButton, &bypassButton, &analyserInButton, &analyserOutButton, &widthLabel,
             &minPhaseButton, &linPhaseButton, &reflectButton, &evenButton, &oddButton, &energyLabel, &resizeHandle })
        component->repaint();
}

void KvlHalyardAudioProcessorEditor::setUIScale (float requested)
{
    // 1.25 and 1.5 are kept, anything else is 1.0; the product's toolbar is a
    // pixel taller than the base's.
    scale = (requested == 1.25f || requested == 1.5f) ? requested : 1.0f;
    toolbarHeight = ProductLayout::toolbarHeightFor (scale);

    applyScale();
    restoreEditorSize();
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
