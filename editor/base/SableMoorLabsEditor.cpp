/*
 * Builds the product-independent part of the editor and tears it down in a fixed order. The
 * constructor reads the stored version, scale and frame-rate settings through the controller,
 * scales the look-and-feels, builds the toolbar, flags every parameter for the editor so the first
 * frame syncs all controls, registers the editor as live, and only at the end starts the frame
 * timer thread. Each frame arrives through deliverFrame and runs frameTick. The destructor first
 * ends what the editor opened, stops the timer and the version query, leaves the registry, passes
 * on the process-wide default look-and-feel and unbinds controls before the members go. The rest
 * relays update answers, answers the host's control-to-parameter question and notifies the host.
 */
#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "editor/base/EditorScale.h"
#include "editor/base/LiveEditorRegistry.h"
#include "services/online/WebAddresses.h"
#include "overlays/base/AbstractOverlay.h"
#include "widgets/style/IconFont.h"

namespace
{
UpdateCheck::Config updateCheckConfigFor (const SableMoorLabsAudioProcessor& processor, UpdateCheck::Config config)
{
    // An empty endpoint falls back to the default version-query address; a configured one, as
    // tests give, is kept.
    if (config.endpoint.isEmpty())
        config.endpoint = WebAddresses::versionQuery;

    // The product identity is always taken from the processor, whatever the configuration carried.
    config.product = processor.getIdentity();
    return config;
}
} // namespace

SableMoorLabsEditor::SableMoorLabsEditor (SableMoorLabsAudioProcessor& p, UpdateCheck::Config updateCheckConfig)
    : juce::AudioProcessorEditor (p),
      processor (p),
      controller (p.getParamController()),
      bindings (p, controller),
      updateCheck (updateCheckConfigFor (p, std::move (updateCheckConfig)))
{
    // Runs before anything can read latestVersion or updateAvailable.
    readVersionSettings();
    watchSliderFeel();
    // Set before any query can start; the destructor clears it before stopping the query, so no
    // answer reaches a dying editor.
    updateCheck.onAnswer = [this] (const UpdateCheck::Answer& answer) { takeUpdateAnswer (answer); };

    setOpaque (true);
    // Uses the scale the editor holds at this point, before readScaleSetting may store the saved
    // one.
    toolbarHeight = roundScaled (28, scale);
    readScaleSetting();

    // Framework windows without a look of their own (alert boxes, the dialog
    // window's title bar) take the overlay look.
    juce::LookAndFeel::setDefaultLookAndFeel (&overlayLookAndFeel);

    // Every look-and-feel gets the current scale before any toolbar part uses it.
    for (auto* look : std::initializer_list<looks::ScalableLookAndFeel*> {
             &toolbarLookAndFeel, &stateALookAndFeel, &stateBLookAndFeel, &symbolLookAndFeel, &overlayLookAndFeel,
             &menuLookAndFeel })
        scaleLook (*look);

    tooltipWindow.setLookAndFeel (&toolbarLookAndFeel);
    buildToolbar();

    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);

    // The editor listens to its own key presses, so the KeyListener overload of keyPressed sees
    // them with their originating component.
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    // The first frame brings every control in line with its parameter.
    controller.getParameters().addChangeFlagsToAll (ParameterChangeBits::editor);

    // Once registered, the editor appears among the live clients that another editor's
    // handDefaultLookAndFeelOn looks through.
    LiveEditorRegistry::add (*this);

    // Whatever component held keyboard focus when the editor opened gives it up.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();

    // Last step on purpose: setFrameRate starts the timer thread, so frames begin only once
    // everything above is built.
    readFrameRateSetting();
}

SableMoorLabsEditor::~SableMoorLabsEditor()
{
    // First, so menus, boxes and the dialog end while everything they may call back into still
    // exists.
    closeWhatItOpened();
    // Stops scheduling frames before anything a frame uses goes away.
    timerThread.stop();

    // Aborts a running version query before waiting for it, within the stop
    // limit: a server that never answers cannot hold the host's window open.
    updateCheck.onAnswer = nullptr;
    (void) updateCheck.stop (AsyncUrl::stopLimitMs);

    // Frames run on this thread; one still in delivery means the editor is
    // being destroyed from inside its own frame, which must never happen.
    // Its end then finds the editor gone from the registry and touches nothing.
    jassert (getFramesInDelivery() == 0);

    LiveEditorRegistry::remove (*this);
    closeOverlay();
    closeInfoBanner();

    // Must run before the member look-and-feels are destroyed, or the framework's default would
    // point at a dead object.
    handDefaultLookAndFeelOn();

    // Drops the safe pointers of the controls the host can ask about.
    controlParameters.clear();

    // The product's controls may be gone by now: the bindings skip those.
    bindings.unbindAll();

    // Components detach from the editor's look-and-feels before those members are destroyed.
    presetSelector.setLookAndFeel (nullptr);
    tooltipWindow.setLookAndFeel (nullptr);

    for (auto* button : { &buttons.undo, &buttons.redo, &buttons.copyAToB, &buttons.copyBToA, &buttons.help,
                          &buttons.settings, &buttons.stateA, &buttons.stateB, &buttons.previousPreset,
                          &buttons.nextPreset, &buttons.productPage })
        button->setLookAndFeel (nullptr);
}

void SableMoorLabsEditor::visibilityChanged()
{
    // Hiding ends the open menus, boxes and dialog just as closing does.
    if (! isVisible())
        closeWhatItOpened();
}

void SableMoorLabsEditor::handDefaultLookAndFeelOn()
{
    // Acts only when this editor's look is the process default; otherwise some other editor or
    // code owns it and it is left alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() != &overlayLookAndFeel)
        return;

    for (auto* client : LiveEditorRegistry::liveClients())
    {
        // Another live editor of this class takes the default over, so framework windows keep the
        // overlay look; with none left the default returns to the framework's own.
        if (auto* other = dynamic_cast<SableMoorLabsEditor*> (client); other != nullptr && other != this)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&other->overlayLookAndFeel);
            return;
        }
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void SableMoorLabsEditor::readVersionSettings()
{
    const auto& buildVersion = processor.getVersionText();
    // Starting assumption: the build's own version and no update.
    latestVersion = buildVersion;
    updateAvailable = false;

    juce::String lastReported;
    controller.getSetting ("last_update_check", "version", lastReported);

    juce::String installed;

    // Once after each install of a new version.
    if (! controller.getSetting ("current_version", "version", installed) || installed != buildVersion)
    {
        controller.setSetting ("current_version", "version", buildVersion);
        controller.setSetting ("last_update_check", "version", buildVersion);
        lastReported = buildVersion;
    }

    // A missing report leaves the build's own version in place.
    if (lastReported.isNotEmpty() && lastReported != latestVersion)
        latestVersion = lastReported;
}

void SableMoorLabsEditor::readScaleSetting()
{
    juce::String text;

    // A stored non-empty text is parsed by EditorScale with maximumStartScale; missing or empty
    // text writes 1.0 and keeps the current scale.
    if (controller.getSetting ("ui_scale", "scale", text) && text.isNotEmpty())
        storeScale (EditorScale::parseSetting (text, EditorScale::maximumStartScale));
    else
        controller.setSetting ("ui_scale", "scale", "1.0");
}

void SableMoorLabsEditor::readFrameRateSetting()
{
    juce::String text;
    int rate = EditorScale::defaultFrameRate;

    // getIntValue gives 0 for text without digits; setFrameRate passes any value through
    // clampFrameRate.
    if (controller.getSetting ("refreshRate", "fps", text))
        rate = text.getIntValue();
    else
        controller.setSetting ("refreshRate", "fps", juce::String (EditorScale::defaultFrameRate));

    setFrameRate (rate);
}

void SableMoorLabsEditor::configureIconButton (juce::ToggleButton& button, int glyph)
{
    button.setLookAndFeel (&symbolLookAndFeel);
    button.setButtonText (iconGlyphText (glyph));
    button.addListener (this);
    // Not buffered, so each repaint draws the button anew with its look-and-feel.
    button.setBufferedToImage (false);
    addAndMakeVisible (button);
}

void SableMoorLabsEditor::configureTextButton (juce::ToggleButton& button, juce::LookAndFeel& buttonLookAndFeel,
                                               const juce::String& text, const juce::String& tooltip)
{
    button.setLookAndFeel (&buttonLookAndFeel);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.addListener (this);
    button.setBufferedToImage (false);
    addAndMakeVisible (button);
}

void SableMoorLabsEditor::buildToolbar()
{
    configureIconButton (buttons.undo, IconGlyph::arrowLeft);
    configureIconButton (buttons.redo, IconGlyph::arrowRight);
    configureIconButton (buttons.help, IconGlyph::question);
    buttons.help.setRepaintsOnMouseActivity (true);
    buttons.help.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffa500));
    configureIconButton (buttons.settings, IconGlyph::cog);
    configureIconButton (buttons.productPage, IconGlyph::unlockAlt); // the product-page glyph, U+F13E

    configureTextButton (buttons.stateA, stateALookAndFeel, {}, "State A");
    configureTextButton (buttons.stateB, stateBLookAndFeel, {}, "State B");
    configureTextButton (buttons.copyAToB, toolbarLookAndFeel, "A > B", "Copy A to B");
    configureTextButton (buttons.copyBToA, toolbarLookAndFeel, "A < B", "Copy B to A");

    presetSelector.setLookAndFeel (&toolbarLookAndFeel);
    presetSelector.setEditableText (false);
    presetSelector.setJustificationType (juce::Justification::centredLeft);
    presetSelector.fill (controller);
    // The selector asks the editor each time whether paste is possible.
    presetSelector.canPaste = [this] { return canPaste(); };
    presetSelector.addListener (this);
    // Selector ids are the preset index plus one, since a ComboBox id of 0 means nothing selected;
    // dontSendNotification keeps comboBoxChanged from loading the preset again.
    presetSelector.setSelectedId (controller.lockManager()->getCurrentPreset() + 1, juce::dontSendNotification);
    addAndMakeVisible (presetSelector);

    configureIconButton (buttons.previousPreset, IconGlyph::caretUp);
    configureIconButton (buttons.nextPreset, IconGlyph::caretDown);
}

//==============================================================================
void SableMoorLabsEditor::setFrameRate (int framesPerSecond)
{
    frameRate = EditorScale::clampFrameRate (framesPerSecond);
    // The thread is stopped before its client and wait change and started again, so calling this
    // while frames run restarts them at the new rate.
    timerThread.stop();
    timerThread.setClient (this, EditorScale::frameWaitMs (frameRate));
    timerThread.startThread (juce::Thread::Priority::normal);
}

void SableMoorLabsEditor::deliverFrame()
{
    // Flushes denormal floats to zero for the float work done in the frame.
    const juce::ScopedNoDenormals noDenormals;
    frameTick();
}

void SableMoorLabsEditor::setLatestVersion (const juce::String& version, bool isUpdateAvailable)
{
    latestVersion = version;
    updateAvailable = isUpdateAvailable;
}

void SableMoorLabsEditor::checkForUpdates()
{
    (void) updateCheck.checkForUpdates();
}

void SableMoorLabsEditor::compareWithLatestVersion()
{
    const auto comparison = updateCheck.compareWithLatestVersion();
    setLatestVersion (comparison.latestVersion, comparison.updateAvailable);
}

void SableMoorLabsEditor::takeUpdateAnswer (const UpdateCheck::Answer& answer)
{
    // Accepted compares against the stored version to set latestVersion and the flag;
    // UnknownProduct only clears the flag; any other answer changes neither.
    if (std::holds_alternative<UpdateCheck::Accepted> (answer))
        compareWithLatestVersion();
    else if (std::holds_alternative<UpdateCheck::UnknownProduct> (answer))
        updateAvailable = false;

    const auto text = UpdateCheck::statusTextFor (answer);

    // The status text reaches the dialog page only when that page implements UpdateStatusSink and
    // the answer has text.
    if (auto* page = dynamic_cast<UpdateStatusSink*> (dialogOverlay); page != nullptr && text.has_value())
        page->updateStatusText (*text);
}

void SableMoorLabsEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void SableMoorLabsEditor::addControlParameter (juce::Component& component, int parameterIndex)
{
    // No duplicate check; getControlParameterIndex returns the first alive, showing match.
    controlParameters.emplace_back (&component, parameterIndex);
}

int SableMoorLabsEditor::getControlParameterIndex (juce::Component& component)
{
    // A ParamManagerComponent answers with its own index, whether or not it was registered or is
    // showing.
    if (const auto* bound = dynamic_cast<const ParamManagerComponent*> (&component))
        return bound->index;

    for (const auto& [control, index] : controlParameters)
        if (control.getComponent() == &component && component.isShowing())
            return index;

    return -1;
}

juce::String SableMoorLabsEditor::getShareElementName() const
{
    // The product's name without its spaces, as its host state is tagged.
    return processor.getIdentity().stateTag;
}

void SableMoorLabsEditor::tellHost()
{
    // Unlike notifyHost, also lets the processor flush and update the host's display.
    processor.notifyHostOfChangedParameters();
    processor.tryFlushAndUpdateHostDisplay();
}

void SableMoorLabsEditor::notifyHost()
{
    processor.notifyHostOfChangedParameters();
}
