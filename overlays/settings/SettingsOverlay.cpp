// The settings page: construction, tabs and layout. What its buttons do is in
// SettingsActions.cpp.

#include "overlays/settings/SettingsOverlay.h"

#include "core/controller/ParamController.h"
#include "widgets/controls/Logo.h"
#include "widgets/base/Scalable.h"
#include "widgets/style/FontCache.h"
#include "widgets/style/IconFont.h"

namespace
{
// The section shown last by any page of the process.
int lastSettingsTab = 0;

constexpr int scaleGroup = 22, sliderModeGroup = 1;
constexpr juce::uint32 sliderOutline = 0xff444444;
constexpr int labelOutlineColourId = 0x1000282;
} // namespace

const std::array<const char*, SettingsOverlay::numSections> SettingsOverlay::sectionNames {
    "Sliders", "Graphics", "Processing", "AAX Config", "Local Data", "Updates", "Help", "About"
};

int SettingsOverlay::getLastSettingsTab() noexcept { return lastSettingsTab; }

void SettingsOverlay::setLastSettingsTab (int index) noexcept
{
    lastSettingsTab = juce::jlimit (0, (int) numSections - 1, index);
}

SettingsOverlay::SettingsOverlay (const juce::String& titleText, juce::AudioProcessor::WrapperType type,
                                  ParamController& paramController, LatestVersionCheck versionCheck,
                                  const ProductIdentity& identity)
    : WindowOverlay (titleText),
      wrapperType (type),
      isAax (type == juce::AudioProcessor::wrapperType_AAX),
      controller (paramController),
      latestVersionCheck (std::move (versionCheck)),
      product (identity)
{
    for (auto* look : { (looks::ScalableLookAndFeel*) &overlayLookAndFeel,
                        (looks::ScalableLookAndFeel*) &bigLabelLookAndFeel,
                        (looks::ScalableLookAndFeel*) &checkboxLookAndFeel,
                        (looks::ScalableLookAndFeel*) &textEditorLookAndFeel })
        scaleLook (*look);

    buildSliders();
    buildGraphics();
    buildProcessing();
    buildAax();
    buildLocalData();
    buildUpdates();
    buildHelp();
    buildAbout();
    buildTabs();

    // The badge sits on the "Updates" tab; a click on it opens that tab.
    controls.updateMarker.setInterceptsMouseClicks (false, false);
    addChildComponent (controls.updateMarker);
    refreshUpdateMarker();

    addAndMakeVisible (controls.contentArea);
    setScaledSize (460.5, 360.5);

    // Outside the AAX wrapper its section cannot be chosen.
    showTab (! isAax && lastSettingsTab == aaxConfig ? (int) sliders : lastSettingsTab);

    probeWriteAccess();
}

SettingsOverlay::~SettingsOverlay()
{
    // An import under way goes on without the page: its outcome waits for the next editor.
    importTimer.stopTimer();

    if (runningImport != nullptr)
        runningImport->abandon();

    // The controls go before the look-and-feels they use.
    std::function<void (juce::Component&)> release = [&release] (juce::Component& c)
    {
        c.setLookAndFeel (nullptr);

        for (auto* child : c.getChildren())
            release (*child);
    };

    release (*this);

    for (auto& section : controls.sections)
        release (section);
}

//==============================================================================
void SettingsOverlay::configureHeading (juce::Label& label, const juce::String& text, Section section)
{
    label.setText (text, juce::dontSendNotification);
    label.setLookAndFeel (&buttonLookAndFeel);
    label.setBorderSize ({});
    controls.sections[(size_t) section].addAndMakeVisible (label);
}

void SettingsOverlay::configureTextBox (juce::TextEditor& box, Section section, bool scrollBars)
{
    box.setLookAndFeel (&textEditorLookAndFeel);
    box.setMultiLine (true, true);
    box.setReadOnly (true);
    box.setCaretVisible (false);
    box.setSelectAllWhenFocused (false);
    box.setBorder ({});
    box.setIndents (0, 0);
    box.setScrollbarsShown (scrollBars);
    controls.sections[(size_t) section].addAndMakeVisible (box);
}

void SettingsOverlay::configureTickBox (juce::ToggleButton& button, Section section)
{
    button.setLookAndFeel (&checkboxLookAndFeel);
    button.addListener (this);
    controls.sections[(size_t) section].addAndMakeVisible (button);
}

void SettingsOverlay::configureTextButton (juce::TextButton& button, Section section)
{
    button.setLookAndFeel (&checkboxLookAndFeel);
    button.addListener (this);
    controls.sections[(size_t) section].addAndMakeVisible (button);
}

void SettingsOverlay::configureIconButton (juce::TextButton& button, int glyph, const juce::String& tooltip,
                                           Section section)
{
    button.setButtonText (juce::String::charToString ((juce::juce_wchar) glyph));
    button.setTooltip (tooltip);
    button.setLookAndFeel (&symbolLookAndFeel);
    button.addListener (this);
    controls.sections[(size_t) section].addAndMakeVisible (button);
}

void SettingsOverlay::configureRadio (juce::ToggleButton& button, int group, Section section)
{
    button.setRadioGroupId (group, juce::dontSendNotification);
    button.setLookAndFeel (&overlayLookAndFeel);
    button.addListener (this);
    controls.sections[(size_t) section].addAndMakeVisible (button);
}

void SettingsOverlay::configureBarSlider (juce::Slider& slider, double maximum, double resetValue,
                                          const juce::String& suffix, int textBoxWidth, Section section)
{
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setRange (1.0, maximum, 1.0);
    slider.setDoubleClickReturnValue (true, resetValue);
    slider.setTextValueSuffix (suffix);
    slider.setColour (labelOutlineColourId, juce::Colour (sliderOutline));
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, scaledPixels (18, scale));
    slider.setLookAndFeel (&overlayLookAndFeel);
    controls.sections[(size_t) section].addAndMakeVisible (slider);
}

void SettingsOverlay::buildSliders()
{
    auto& c = controls;
    configureHeading (c.continuousDragHeading, "Continuous Drag", sliders);
    configureRadio (c.velocity, sliderModeGroup, sliders);
    c.velocity.setTooltip ("Velocity: Control movement depends on mouse speed.");
    configureRadio (c.linear, sliderModeGroup, sliders);
    c.linear.setTooltip ("Linear: Control movement proportional to mouse movement.");

    configureHeading (c.dragSensitivityHeading, "Drag Sensitivity", sliders);
    configureBarSlider (c.dragSensitivity, 200.0, 100.0, "%", scaledPixels (50, scale), sliders);
    c.dragSensitivity.setTooltip ("Linear mode mouse sensivity.");
    c.dragSensitivity.addListener (this);

    configureHeading (c.mouseHeading, "Mouse Configuration", sliders);
    configureTickBox (c.invertButtons, sliders);
    c.mouseToggle.setLookAndFeel (&overlayLookAndFeel);
    c.mouseToggle.setRepaintsOnMouseActivity (true);
    c.mouseToggle.addListener (this);
    c.sections[sliders].addAndMakeVisible (c.mouseToggle);
}

void SettingsOverlay::buildGraphics()
{
    auto& c = controls;
    configureHeading (c.scaleHeading, "User Interface Scale", graphics);

    for (auto* button : { &c.scale100, &c.scale125, &c.scale150 })
        configureRadio (*button, scaleGroup, graphics);

    configureHeading (c.frameRateHeading, "Framerate", graphics);
    configureBarSlider (c.frameRate, 100.0, 25.0, " FPS", scaledPixels (50, scale), graphics);

    // The frame rate is fixed for now: the stored value is read, but the
    // slider shows 100 and takes no input.
    [[maybe_unused]] const auto storedRate = readSetting ("refreshRate", "fps");
    c.frameRate.setValue (100.0, juce::dontSendNotification);
    c.frameRate.setEnabled (false);
}

void SettingsOverlay::buildProcessing()
{
    auto& c = controls;
    configureHeading (c.processingHeading, "Processing", processing);
    configureTextBox (c.processingText, processing, true);
    configureTickBox (c.highestQuality, processing);
}

void SettingsOverlay::buildAax()
{
    auto& c = controls;
    configureHeading (c.aaxHeading, "AAX Configuration", aaxConfig);
    configureTextBox (c.aaxText1, aaxConfig, true);
    c.aaxText1.setText ("These settings are meant to troubleshoot AAX specific issues. Use only if advised to do so.",
                        false);
    configureTextBox (c.aaxText2, aaxConfig, true);
    c.aaxText2.setText ("Enable compatibility with automations created by early AAX versions of this plugin.", false);
    configureTickBox (c.oldStepMode, aaxConfig);
    configureTextBox (c.aaxText3, aaxConfig, true);
    c.aaxText3.setText ("Fix an AAX Plugin ID issue preventing Protools from identifying " + product.name
                            + " on recall.",
                        false);
    configureTickBox (c.legacyPluginId, aaxConfig);

    // The section belongs to the AAX wrapper only.
    for (auto* child : c.sections[aaxConfig].getChildren())
        child->setVisible (isAax);
}

void SettingsOverlay::buildLocalData()
{
    auto& c = controls;
    configureHeading (c.dataHeading, "Local Data Management", localData);
    configureIconButton (c.deleteData, IconGlyph::trash,
                         "Delete the local data of all Sable Moor Labs plug-ins, preferences and user presets "
                         "included.",
                         localData);
    configureIconButton (c.viewData, IconGlyph::folderOpen, "View the local data directory in Finder/Explorer.",
                         localData);

    configureTextBox (c.dataDescription, localData, false);
    c.dataDescription.setText ("Your preferences and presets are kept on this computer as configuration files. "
                               "The local data manager allows browsing, exporting and importing this data.\n\n"
                               "Important: These operations affect *all* KVL plugins, not just "
                                   + product.name,
                               false);

    configureHeading (c.exportHeading, "Local Data Export", localData);
    configureTextBox (c.exportText, localData, false);
    c.exportText.setText ("Creates a zip file of your Sable Moor Labs local data: preferences and presets.", false);
    configureTextButton (c.exportZip, localData);

    configureHeading (c.importHeading, "Local Data Import", localData);
    configureTextBox (c.importText, localData, false);
    c.importText.setText ("Imports a zipped local data package. This operation overwrites any previously present "
                          "local data.",
                          false);
    configureTextButton (c.importZip, localData);

    c.importProgress.setPercentageDisplay (false);
    c.sections[(size_t) localData].addChildComponent (c.importProgress);
}

void SettingsOverlay::buildUpdates()
{
    auto& c = controls;
    configureHeading (c.updatesHeading, "Product Updates", updates);
    configureTextBox (c.updateStatus, updates, false);
    configureTextButton (c.checkNow, updates);
    configureTextButton (c.download, updates);
    configureHeading (c.lookupsHeading, "Automatic Lookups", updates);
    configureTickBox (c.dailyCheck, updates);
}

void SettingsOverlay::buildHelp()
{
    auto& c = controls;
    configureHeading (c.helpHeading, "Documentation and Support", help);

    for (auto* button : { &c.manual, &c.tutorial, &c.bugReport, &c.support })
        configureTextButton (*button, help);
}

void SettingsOverlay::buildAbout()
{
    auto& c = controls;
    c.logo.setShape (Logo::markPath(), true, true, false);
    c.sections[about].addAndMakeVisible (c.logo);

    c.productName.setText (product.name, juce::dontSendNotification);
    c.productName.setLookAndFeel (&bigLabelLookAndFeel);
    c.productName.setBorderSize ({});
    c.sections[about].addAndMakeVisible (c.productName);

    configureIconButton (c.web, IconGlyph::globe, "Sable Moor Labs website", about);
    configureIconButton (c.facebook, IconGlyph::facebook, "Sable Moor Labs Facebook page", about);
    configureIconButton (c.twitter, IconGlyph::twitter, "Sable Moor Labs @ Twitter", about);

    configureTextBox (c.aboutText, about, true);
    c.aboutText.setBorder (juce::BorderSize<int> (scaledPixels (2, scale)));
}

void SettingsOverlay::buildTabs()
{
    for (int i = 0; i < numSections; ++i)
    {
        auto& tab = controls.tabs[(size_t) i];
        tab.setButtonText (sectionNames[(size_t) i]);
        tab.setLookAndFeel (&buttonLookAndFeel);
        tab.setRepaintsOnMouseActivity (true);
        tab.addListener (this);
        tab.setToggleState (i == 0, juce::dontSendNotification);
        addChildComponent (tab);
        tab.setVisible (i != aaxConfig || isAax);
    }
}

//==============================================================================
void SettingsOverlay::showTab (int index)
{
    index = juce::jlimit (0, (int) numSections - 1, index);

    for (int i = 0; i < numSections; ++i)
        controls.tabs[(size_t) i].setToggleState (i == index, juce::dontSendNotification);

    for (int i = controls.contentArea.getNumChildComponents(); --i >= 0;)
        controls.contentArea.removeChildComponent (i);

    controls.contentArea.addAndMakeVisible (controls.sections[(size_t) index]);
    lastSettingsTab = index;
}

void SettingsOverlay::setScale (float newScale, bool force)
{
    WindowOverlay::setScale (newScale, force);
    setScaledSize (460.5, 360.5);
    resized();
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
}

void SettingsOverlay::resized()
{
    WindowOverlay::resized();
    layoutTabs();

    const int w = controls.contentArea.getWidth(), h = controls.contentArea.getHeight();
    layoutSliders (w);
    layoutGraphics (w);
    layoutProcessing (w);
    layoutAax (w);
    layoutLocalData (w);
    layoutUpdates (w);
    layoutHelp (w);
    layoutAbout (w, h);

    for (auto& section : controls.sections)
        section.setBounds (0, 0, w, h);

    applyTextFonts();
}

void SettingsOverlay::layoutTabs()
{
    int y = px (15.5);

    for (int i = 0; i < numSections; ++i)
    {
        if (i == aaxConfig && ! isAax)
            continue;

        controls.tabs[(size_t) i].setBounds (px (15.5), y, px (100.5), px (22.5));

        if (i == updates)
            controls.updateMarker.setBounds (px (66.5), y + px (6.5), px (10.5), px (10.5));

        y += px (23.5);
    }

    controls.contentArea.setBounds (px (120.5), px (15.5), getWidth() - px (135.5), getHeight() - px (20.5));
}

void SettingsOverlay::layoutSliders (int w)
{
    auto& c = controls;
    const int d = px (34.5), row = px (22.5);
    c.continuousDragHeading.setBounds (0, 0, w, row);
    c.velocity.setBounds (0, d, px (110.5), row);
    c.linear.setBounds (c.velocity.getRight(), d, px (64.5), row);
    c.dragSensitivityHeading.setBounds (0, 2 * d, w, row);
    c.dragSensitivity.setTextBoxStyle (juce::Slider::TextBoxBelow, false, px (50.5), px (18.5));
    c.dragSensitivity.setBounds (0, 3 * d, px (60.5), px (18.5));
    c.mouseHeading.setBounds (0, 4 * d, w, row);
    c.invertButtons.setBounds (0, 5 * d, w, row);
    c.mouseToggle.setBounds (0, 6 * d, w / 2 + px (30.5), px (56.5));
}

void SettingsOverlay::layoutGraphics (int w)
{
    auto& c = controls;
    const int d = px (34.5), row = px (22.5), step = px (28.5), gap = px (10.5);
    c.scaleHeading.setBounds (0, 0, w, row);
    c.scale100.setBounds (0, d, w, row);
    c.scale125.setBounds (0, d + step, w, row);
    c.scale150.setBounds (0, d + 2 * step, w, row);
    c.frameRateHeading.setBounds (0, 2 * d + 2 * step + gap, w, row);
    c.frameRate.setTextBoxStyle (juce::Slider::TextBoxBelow, false, px (50.5), px (18.5));
    c.frameRate.setBounds (0, 3 * d + 2 * step + gap, px (60.5), row);
}

void SettingsOverlay::layoutProcessing (int w)
{
    auto& c = controls;
    const int d = px (34.5), row = px (22.5);
    c.processingHeading.setBounds (0, 0, w, row);
    c.processingText.setBounds (0, d, w, px (45.5));
    c.highestQuality.setBounds (0, d + px (55.5), w, row);
}

void SettingsOverlay::layoutAax (int w)
{
    if (! isAax)
        return;

    // Only the AAX wrapper shows the section: the flags below its introduction,
    // each after the sentence that explains it.
    auto& c = controls;
    const int d = px (34.5), row = px (22.5), text = px (35.5), gap = px (10.5);
    c.aaxHeading.setBounds (0, 0, w, row);
    c.aaxText1.setBounds (0, d, w, text);
    c.aaxText2.setBounds (0, c.aaxText1.getBottom() + gap, w, text);
    c.oldStepMode.setBounds (0, c.aaxText2.getBottom(), w, row);
    c.aaxText3.setBounds (0, c.oldStepMode.getBottom() + gap, w, text);
    c.legacyPluginId.setBounds (0, c.aaxText3.getBottom(), w, row);
}

void SettingsOverlay::layoutLocalData (int w)
{
    auto& c = controls;
    const int d = px (34.5), e = px (24.5), row = px (22.5), icon = px (26.5);
    const int n98 = px (98.5), n35 = px (35.5), text = px (30.5);
    c.dataHeading.setBounds (0, 0, w, row);
    c.deleteData.setBounds (w - px (56.5), 0, icon, row);
    c.viewData.setBounds (w - px (28.5), 0, icon, row);
    c.dataDescription.setBounds (0, d, w, px (85.5));
    c.exportHeading.setBounds (0, d + n98, px (240.5), row);
    c.exportText.setBounds (0, d + n98 + e, w, text);
    c.exportZip.setBounds (0, d + n98 + e + n35, w - px (100.5), row);
    c.importHeading.setBounds (0, 2 * d + n98 + e + n35, w, row);
    c.importText.setBounds (0, 2 * d + n98 + 2 * e + n35, w, text);
    c.importZip.setBounds (0, 2 * d + n98 + 2 * e + 2 * n35, w, row);
    c.importProgress.setBounds (c.importZip.getBounds());
}

void SettingsOverlay::layoutUpdates (int w)
{
    auto& c = controls;
    const int d = px (34.5), e = px (24.5), row = px (22.5), n45 = px (45.5);
    c.updatesHeading.setBounds (0, 0, w, row);
    c.updateStatus.setBounds (0, d, w, px (35.5));
    c.checkNow.setBounds (0, d + n45, w, row);
    c.download.setBounds (0, d + n45 + e, w, row);
    c.lookupsHeading.setBounds (0, 2 * d + n45 + e, w, row);
    c.dailyCheck.setBounds (0, 2 * d + n45 + 2 * e, w, row);
}

void SettingsOverlay::layoutHelp (int w)
{
    auto& c = controls;
    const int d = px (34.5), e = px (24.5), row = px (22.5);
    c.helpHeading.setBounds (0, 0, w, row);
    c.manual.setBounds (0, d, w, row);
    c.tutorial.setBounds (0, d + e, w, row);
    c.bugReport.setBounds (0, 2 * d + e, w, row);
    c.support.setBounds (0, 2 * d + 2 * e, w, row);
}

void SettingsOverlay::layoutAbout (int w, int h)
{
    auto& c = controls;
    const int e = px (24.5), row = px (22.5), icon = px (26.5), top = e + px (10.5);
    c.logo.setBounds (0, 0, px (26.5), px (25.5));
    c.productName.setBounds (px (32.5), 1, w - px (84.5), row);
    c.web.setBounds (w - px (84.5), 0, icon, row);
    c.facebook.setBounds (w - px (56.5), 0, icon, row);
    c.twitter.setBounds (w - px (28.5), 0, icon, row);
    c.aboutText.setBounds (0, top, w, h - top + 5);
    c.aboutText.setBorder (juce::BorderSize<int> (px (2.5)));
    c.aboutText.setScrollBarThickness (px (8.5));
}

void SettingsOverlay::applyTextFonts()
{
    const auto font = FontCache::getRegularFont (14.0f * scale);
    auto& c = controls;

    for (auto* box : { &c.processingText, &c.aaxText1, &c.aaxText2, &c.aaxText3, &c.dataDescription, &c.exportText,
                       &c.importText, &c.updateStatus, &c.aboutText })
    {
        box->setFont (font);
        box->applyFontToAllText (font);
    }
}
