// Overlays, dialogs and banners, the action strings they send, the UI scale
// and the help areas.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"
#include "editor/base/EditorScale.h"
#include "editor/services/ExternalLauncher.h"
#include "editor/services/PromptLayer.h"
#include "editor/services/WebAddresses.h"
#include "overlays/base/AbstractOverlay.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/dialogs/UserPresetOverlays.h"
#include "overlays/help/DynamicHelpOverlay.h"
#include "overlays/settings/SettingsOverlay.h"

void SableMoorLabsEditor::showOverlay (std::unique_ptr<AbstractOverlay> newOverlay)
{
    closeOverlay();

    overlay = std::move (newOverlay);
    overlay->addChangeListener (this);
    overlay->addActionListener (this);
    overlay->setScale (scale);
    overlay->setBounds (getLocalBounds());
    addAndMakeVisible (overlay.get());

    tooltipWindow.setTipsEnabled (false);
}

void SableMoorLabsEditor::closeOverlay()
{
    if (overlay == nullptr)
        return;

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
    dialogOverlay->addActionListener (this);
    dialog->addListener (this);
}

void SableMoorLabsEditor::closeDialog()
{
    dialogOverlay = nullptr;
    dialog.reset();
}

void SableMoorLabsEditor::dialogClosed (KVLDialog* closedDialog)
{
    if (closedDialog == dialog.get())
        closeDialog();
}

void SableMoorLabsEditor::showInfoBanner (juce::Colour colour, const juce::String& text, const juce::String& action,
                                          int timeoutMs)
{
    auto banner = std::make_unique<InfoBanner> (colour, text, action, timeoutMs);
    banner->setBounds (0, 0, getWidth(), toolbarHeight);

    closeInfoBanner();

    infoBanner = std::move (banner);
    infoBanner->addChangeListener (this);
    infoBanner->addActionListener (this);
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
void SableMoorLabsEditor::actionListenerCallback (const juce::String& action)
{
    if (handleSettingsAction (action) || handlePresetAction (action))
        return;

    if (action == "infoOverlay_checkForUpdate")
        checkForUpdates();
    else if (action == "updateNotificationBanner_download")
        ExternalLauncher::get().openUrl (juce::URL (WebAddresses::productPage));
}

bool SableMoorLabsEditor::handleSettingsAction (const juce::String& action)
{
    if (! action.startsWith ("changeSettings_"))
        return false;

    const auto* page = dynamic_cast<SettingsPageReadout*> (dialogOverlay);

    if (page == nullptr)
        return true;

    auto& globals = processor.getGlobalParams();

    if (action == "changeSettings_scale")
    {
        setUIScale (page->getSelectedScale());
    }
    else if (action == "changeSettings_sliderMode")
    {
        setGlobalParameter (GlobalParamList::sliderMode, page->isLinearMode() ? 1.0 : 0.0);
        globals.save();
    }
    else if (action == "changeSettings_sliderIncrementMode")
    {
        controller.setSetting ("sliderIncrement", "mode", page->getMouseToggleState() ? "0" : "1");
        sliderSettingsDirty = true;
    }
    else if (action == "changeSettings_mouseSensitivity")
    {
        setGlobalParameter (GlobalParamList::mouseSensitivity, (double) page->getMouseSensitivity());
        globals.save();
    }
    else if (action == "changeSettings_checkForUpdate")
    {
        const double on = page->getCheckForUpdateState() ? 1.0 : 0.0;
        setGlobalParameter (GlobalParamList::checkForUpdate, on);
        setGlobalParameter (GlobalParamList::showUpdateNotifications, on);
        globals.save();
    }
    else if (action == "changeSettings_useHighestQualityRendering")
    {
        const bool on = page->getHighestQualityState();
        processor.setAlwaysHighestQuality (on);
        controller.setSetting ("rendering", "always_highest_quality", on ? "yes" : "no");
    }

    return true;
}

void SableMoorLabsEditor::setGlobalParameter (int index, double value)
{
    auto& parameter = processor.getGlobalParams()[index];
    parameter.setValueNormalised (parameter.normalise (value), true, ParameterChangeBits::allValueBits);
}

bool SableMoorLabsEditor::handlePresetAction (const juce::String& action)
{
    if (action == "addUserPresetOverlay_add")
        addUserPreset();
    else if (action == "overwriteUserPresetOverlay_add")
        overwriteUserPreset();
    else if (action == "deleteUserPresetOverlay_delete")
        deleteUserPreset();
    else if (action == "revertDefaultPresetOverlay_revert")
    {
        if (! controller.revertDefaultPreset())
            reportFailedSave();

        notifyHost();
    }
    else if (action == "overwriteDefaultPresetOverlay_overwrite")
    {
        if (! controller.saveAsDefaultPreset())
            reportFailedSave();
    }
    else
        return false;

    return true;
}

void SableMoorLabsEditor::addUserPreset()
{
    // The overwrite dialog derives from the add dialog; only the add dialog itself counts.
    const auto* panel = dynamic_cast<AddUserPresetOverlay*> (dialogOverlay);

    if (panel == nullptr || dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay) != nullptr)
        return;

    // Every slot may have been taken (by another instance) while the dialog was open.
    if (tellWhyNoUserPresetCanBeSaved())
        return;

    const int slot = controller.findFreeUserSlot();

    if (! controller.saveAsUserPreset (slot, panel->getConfirmedName()))
        reportFailedSave();

    processor.tryFlushAndUpdateHostDisplay();
}

void SableMoorLabsEditor::overwriteUserPreset()
{
    const auto* panel = dynamic_cast<OverwriteUserPresetOverlay*> (dialogOverlay);

    if (panel == nullptr)
        return;

    // The dialog is about the preset that was current when it opened.
    if (panel->getSlotIndex() != controller.lockManager()->getCurrentPreset())
    {
        tellPresetChangedMeanwhile ("Preset not overwritten", controller.getPresetName (panel->getSlotIndex()),
                                    "overwritten");
        return;
    }

    const auto name = panel->getConfirmedName();
    const bool rename = name != controller.getCurrentPresetName();

    if (rename)
        controller.renamePreset (controller.lockManager()->getCurrentPreset(), name);

    if (! controller.saveCurrentPreset())
        reportFailedSave();

    if (rename)
        processor.tryFlushAndUpdateHostDisplay();
}

void SableMoorLabsEditor::deleteUserPreset()
{
    const auto* panel = dynamic_cast<DeleteUserPresetOverlay*> (dialogOverlay);

    if (panel == nullptr)
        return;

    if (panel->getSlotIndex() != controller.lockManager()->getCurrentPreset())
    {
        tellPresetChangedMeanwhile ("Preset not deleted", panel->getPresetName(), "deleted");
        return;
    }

    if (! controller.deleteCurrentUserPreset())
        reportFailedSave();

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
        reportFailedSave();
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

void SableMoorLabsEditor::reportFailedSave()
{
    PromptLayer::get().showMessage (PromptLayer::Kind::warning, "Preset not saved",
                                    "The preset file could not be read or written. Please check that the settings folder "
                                    "is writable.",
                                    this);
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
    auto page = std::make_unique<SettingsOverlay> ("SETTINGS", processor.wrapperType, controller, this,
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
