// Overlays, dialogs and banners, the requests they send, the UI scale and the
// help areas.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"
#include "core/settings/DataFolder.h"
#include "core/settings/UserNotices.h"
#include "editor/base/EditorScale.h"
#include "editor/base/LiveEditorRegistry.h"
#include "services/desktop/ExternalLauncher.h"
#include "services/desktop/PromptLayer.h"
#include "services/online/WebAddresses.h"
#include "overlays/base/AbstractOverlay.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/settings/SettingsOverlay.h"

void SableMoorLabsEditor::showOverlay (std::unique_ptr<AbstractOverlay> newOverlay)
{
    closeOverlay();

    overlay = std::move (newOverlay);
    overlay->addChangeListener (this);
    takeRequestsOf (*overlay);
    overlay->setScale (scale);
    overlay->setBounds (getLocalBounds());
    addAndMakeVisible (overlay.get());

    tooltipWindow.setTipsEnabled (false);
}

void SableMoorLabsEditor::closeOverlay()
{
    if (overlay == nullptr)
        return;

    PromptLayer::get().dismissPromptsOf (*overlay);
    removeChildComponent (overlay.get());
    overlay.reset();
    tooltipWindow.setTipsEnabled (true);
    buttons.help.setToggleState (false, juce::dontSendNotification);
}

void SableMoorLabsEditor::showOverlayInDialog (std::unique_ptr<WindowOverlay> newOverlay)
{
    closeDialog();

    dialogOverlay = newOverlay.get();
    const auto title = newOverlay->getTitle();
    dialog = std::make_unique<KVLDialog> (title, newOverlay.release(), scale);
    dialog->centreAround (getScreenBounds().getCentre());

    dialogOverlay->addChangeListener (this);
    takeRequestsOf (*dialogOverlay);
    dialog->addListener (this);

    windowTie.tie (*dialog);

    // The dialog, or a prompt that came up over it since, takes the keys.
    dialogShield.onClick = [this] { windowTie.bringFrontmostForward(); };
    dialogShield.cover (*this);

    // Keys meant for the editor's controls wait as well.
    if (hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void SableMoorLabsEditor::closeDialog()
{
    if (dialog != nullptr)
    {
        PromptLayer::get().dismissPromptsOf (*dialog);
        windowTie.untie (*dialog);
    }

    dialogShield.uncover();
    dialogOverlay = nullptr;
    dialog.reset();
}

void SableMoorLabsEditor::closeWhatItOpened()
{
    for (auto* slider : bindings.getSliders())
        slider->hideTextBox (true);

    juce::PopupMenu::dismissAllActiveMenus();

    auto& prompts = PromptLayer::get();
    prompts.dismissPromptsOf (*this);
    closeDialog();

    // The prompts without owner go with the last editor on the screen.
    if (! anotherEditorIsShowing())
        prompts.dismissUnowned();
}

bool SableMoorLabsEditor::anotherEditorIsShowing() const
{
    for (auto* client : LiveEditorRegistry::liveClients())
        if (auto* other = dynamic_cast<SableMoorLabsEditor*> (client); other != nullptr && other != this)
            if (other->isShowing())
                return true;

    return false;
}

void SableMoorLabsEditor::dialogClosed (KVLDialog* closedDialog)
{
    if (closedDialog == dialog.get())
        closeDialog();
}

void SableMoorLabsEditor::showInfoBanner (juce::Colour colour, const juce::String& text,
                                          std::optional<OverlayRequest> clickRequest, int timeoutMs)
{
    auto banner = std::make_unique<InfoBanner> (colour, text, std::move (clickRequest), timeoutMs);
    banner->setBounds (0, 0, getWidth(), toolbarHeight);

    closeInfoBanner();

    infoBanner = std::move (banner);
    infoBanner->addChangeListener (this);
    takeRequestsOf (*infoBanner);
    infoBanner->setScale (scale);
    infoBanner->resized();
    addAndMakeVisible (infoBanner.get());
    infoBanner->toFront (false);
}

void SableMoorLabsEditor::closeInfoBanner()
{
    if (infoBanner == nullptr)
        return;

    removeChildComponent (infoBanner.get());
    infoBanner.reset();
}

void SableMoorLabsEditor::showNotice (const juce::String& text, int timeoutMs)
{
    showInfoBanner (juce::Colour (noticeBannerColour), text, {}, timeoutMs);
}

void SableMoorLabsEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Each surface closes only itself: a banner timing out must not take an
    // open dialog, and what the user typed in it, along.
    if (source == infoBanner.get())
        closeInfoBanner();
    else if (source == overlay.get())
        closeOverlay();
    else if (dialogOverlay != nullptr && source == dialogOverlay)
        closeDialog();
}

//==============================================================================
void SableMoorLabsEditor::takeRequestsOf (AbstractOverlay& surface)
{
    surface.setRequestHandler ([this] (const OverlayRequest& request) { handleRequest (request); });
}

void SableMoorLabsEditor::handleRequest (const OverlayRequest& request)
{
    std::visit ([this] (const auto& r) { handle (r); }, request);
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetScale& request)
{
    setUIScale (request.scale);
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetSliderMode& request)
{
    setGlobalParameter (GlobalParamList::sliderMode, request.linear ? 1.0 : 0.0);
    processor.getGlobalParams().save();
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetSliderIncrementMode& request)
{
    controller.setSetting ("sliderIncrement", "mode", request.continuous ? "0" : "1");
    sliderSettingsDirty = true;
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetMouseSensitivity& request)
{
    setGlobalParameter (GlobalParamList::mouseSensitivity, (double) request.sensitivity);
    processor.getGlobalParams().save();
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetUpdateChecks& request)
{
    const double on = request.on ? 1.0 : 0.0;
    setGlobalParameter (GlobalParamList::checkForUpdate, on);
    setGlobalParameter (GlobalParamList::showUpdateNotifications, on);
    processor.getGlobalParams().save();
}

void SableMoorLabsEditor::handle (const OverlayRequests::SetHighestQualityRendering& request)
{
    processor.setAlwaysHighestQuality (request.on);
    controller.setSetting ("rendering", "always_highest_quality", request.on ? "yes" : "no");
}

void SableMoorLabsEditor::handle (const OverlayRequests::CheckForUpdates&)
{
    checkForUpdates();
}

void SableMoorLabsEditor::handle (const OverlayRequests::OpenProductPage&)
{
    ExternalLauncher::get().openUrl (juce::URL (WebAddresses::productPage));
}

void SableMoorLabsEditor::handle (const OverlayRequests::InstanceRenamed&)
{
    // The dialog has renamed its instance itself.
}

void SableMoorLabsEditor::setGlobalParameter (int index, double value)
{
    auto& parameter = processor.getGlobalParams()[index];
    parameter.setValueNormalised (parameter.normalise (value), true, ParameterChangeBits::allValueBits);
}

void SableMoorLabsEditor::handle (const OverlayRequests::RevertDefaultPreset&)
{
    if (const auto reverted = controller.revertDefaultPreset(); ! reverted)
        reportFailedSave (reverted.getDetail());

    notifyHost();
}

void SableMoorLabsEditor::handle (const OverlayRequests::OverwriteDefaultPreset&)
{
    if (const auto saved = controller.saveAsDefaultPreset(); ! saved)
        reportFailedSave (saved.getDetail());
}

void SableMoorLabsEditor::handle (const OverlayRequests::AddUserPreset& request)
{
    // Every slot may have been taken (by another instance) while the dialog was open.
    if (tellWhyNoUserPresetCanBeSaved())
        return;

    const int slot = controller.findFreeUserSlot();

    if (const auto saved = controller.saveAsUserPreset (slot, request.name); ! saved)
        reportFailedSave (saved.getDetail());

    processor.tryFlushAndUpdateHostDisplay();
}

void SableMoorLabsEditor::handle (const OverlayRequests::OverwriteUserPreset& request)
{
    // The dialog is about the preset that was current when it opened.
    if (request.slot != controller.lockManager()->getCurrentPreset())
    {
        tellPresetChangedMeanwhile ("Preset not overwritten", controller.getPresetName (request.slot), "overwritten");
        return;
    }

    const bool rename = request.name != controller.getCurrentPresetName();

    if (rename)
        controller.renamePreset (controller.lockManager()->getCurrentPreset(), request.name);

    if (const auto saved = controller.saveCurrentPreset(); ! saved)
        reportFailedSave (saved.getDetail());

    if (rename)
        processor.tryFlushAndUpdateHostDisplay();
}

void SableMoorLabsEditor::handle (const OverlayRequests::DeleteUserPreset& request)
{
    if (request.slot != controller.lockManager()->getCurrentPreset())
    {
        tellPresetChangedMeanwhile ("Preset not deleted", request.presetName, "deleted");
        return;
    }

    if (const auto deleted = controller.deleteCurrentUserPreset(); ! deleted)
        reportFailedSave (deleted.getDetail());

    tellHost();
}

bool SableMoorLabsEditor::tellWhyNoUserPresetCanBeSaved()
{
    const auto why = controller.whyNoUserPresetCanBeSaved();

    if (! why.has_value())
        return false;

    // A preset file that cannot be read is not a full list: saying so would
    // send the user deleting presets that are not the problem.
    if (*why == PresetSaveError::fileUnusable)
        reportFailedSave ({});
    else
        showOverlayInDialog (std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"));

    return true;
}

void SableMoorLabsEditor::tellPresetChangedMeanwhile (const juce::String& title, const juce::String& presetName,
                                                      const juce::String& whatWasAsked)
{
    PromptLayer::get().showMessage (PromptLayer::Kind::information, title,
                                    "The host selected another preset while the dialog was open, so \"" + presetName
                                        + "\" has not been " + whatWasAsked + ". Select it again to have it "
                                        + whatWasAsked + ".",
                                    this);
}

void SableMoorLabsEditor::reportFailedSave (const juce::String& detail)
{
    // The file's own words say whether the disk is full or the folder closed.
    auto text = juce::String ("The preset file could not be read or written. Please check that the settings folder is "
                              "writable.");

    if (detail.isNotEmpty())
        text << "\n\n\"" << DataFolder::getPath (controller.getFileName()) << "\": " << detail << ".";

    // What the attempt found out about the files (one that cannot be read)
    // goes into this box rather than a second one.
    for (const auto& notice : UserNotices::takeAll())
        text << "\n\n" << notice.text;

    PromptLayer::get().showMessage (PromptLayer::Kind::warning, "Preset not saved", text, this);
}

//==============================================================================
void SableMoorLabsEditor::setUIScale (float newScale)
{
    const auto choice = EditorScale::choose (newScale);
    storeScale (choice.scale);
    toolbarHeight = choice.toolbarHeight;

    applyScale();
    setSize (roundScaled (baseWidth, scale), roundScaled (baseHeight, scale) + toolbarHeight);
    controller.setSetting ("ui_scale", "scale", EditorScale::formatSetting (scale));

    if (overlay != nullptr)
        overlay->setScale (scale);

    if (infoBanner != nullptr)
        infoBanner->setScale (scale);

    if (dialog != nullptr)
        dialog->setScale (scale);

    if (dialogOverlay != nullptr)
        dialogOverlay->setScale (scale);

    repaint();
}

std::unique_ptr<AbstractOverlay> SableMoorLabsEditor::createHelpOverlay()
{
    return std::make_unique<DynamicHelpOverlay> (processor.getIdentity().name);
}

void SableMoorLabsEditor::openSettingsPage()
{
    juce::String incrementText;
    controller.getSetting ("sliderIncrement", "mode", incrementText);

    auto& globals = processor.getGlobalParams();
    const auto latestVersionCheck = [this]
    {
        compareWithLatestVersion();
        return isUpdateAvailable();
    };
    auto page = std::make_unique<SettingsOverlay> ("SETTINGS", processor.wrapperType, controller, latestVersionCheck,
                                                   processor.getIdentity());
    page->refreshFromSettings (globals.getIntValue (GlobalParamList::sliderMode),
                               juce::roundToInt (globals[GlobalParamList::mouseSensitivity].getValue()),
                               incrementText.getIntValue(),
                               globals.getIntValue (GlobalParamList::checkForUpdate) == 1,
                               globals.getIntValue (GlobalParamList::showUpdateNotifications) == 1, scale,
                               processor.getLatencyInSamples(), processor.getProcessorSampleRate(),
                               processor.getAlwaysHighestQuality());
    showOverlayInDialog (std::move (page));
}

void SableMoorLabsEditor::registerHelpAreas (HelpAreaSink& help)
{
    help.clearHelpAreas();
    help.addHelpArea (buttons.undo.getBounds().getUnion (buttons.redo.getBounds()), "undoRedo", 0);
    help.addHelpArea (buttons.previousPreset.getBounds()
                          .getUnion (buttons.nextPreset.getBounds())
                          .getUnion (presetSelector.getBounds()),
                      "presetManagement", 0);
    help.addHelpArea (buttons.stateA.getBounds().getUnion (buttons.copyAToB.getBounds()), "abStates", 0);
    help.addHelpArea (buttons.settings.getBounds(), "settings", 0);
    help.addHelpArea (buttons.help.getBounds(), "help", 0);
}
