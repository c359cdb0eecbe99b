// One frame of the editor base: everything the editor learns about changes
// made elsewhere (processor, controller, settings shared by several
// instances) is polled here, once per frame.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/params/ParamController.h"
#include "core/params/ParamManager.h"
#include "editor/base/EditorScale.h"
#include "overlays/base/AbstractOverlay.h"

namespace
{
constexpr int tickCountLimit = 50;
constexpr int updateCheckTick = 30;
constexpr int updatePhaseCycle = 200;
constexpr int updatePhaseShow = 100;
constexpr juce::int64 updateNoticeIntervalMs = 86400000; // one day
} // namespace

void SableMoorLabsEditor::frameTick()
{
    advanceCurtain();

    if (tickCount == updateCheckTick && processor.getGlobalParams().getIntValue (GlobalParamList::checkForUpdate) == 1)
        checkForUpdates();

    followSettingsGeneration();
    flushDeferredParameters();
    processor.getGlobalParams().reloadIfChanged();
    followSliderSettings();
    refreshToolbarState();
    refreshUndoTooltips();
    refreshPresetList();
    refreshPresetSelection();
    updateControlStates();
    showLatencyNotice();
    considerUpdateNotice();

    if (auto* help = dynamic_cast<HelpAreaSink*> (overlay.get()))
        registerHelpAreas (*help);

    bindings.takeNewDefaults();
    processor.sendPendingRequests();
}

void SableMoorLabsEditor::advanceCurtain()
{
    if (tickCount >= tickCountLimit)
        return;

    ++tickCount;

    if (tickCount == 3)
        curtain.setAlpha (0.5f);
    else if (tickCount == 4)
        removeChildComponent (&curtain);
}

void SableMoorLabsEditor::followSettingsGeneration()
{
    if (! controller.settingsChanged())
        return;

    juce::String text;
    float requested = 1.0f;

    if (controller.getSetting ("ui_scale", "scale", text))
        requested = EditorScale::parseSetting (text, EditorScale::maximumSettingScale);

    setUIScale (requested);
}

void SableMoorLabsEditor::flushDeferredParameters()
{
    auto& manager = controller.getManager();

    for (int i = 0; i < manager.size(); ++i)
    {
        if (! manager.getParameter (i)->hasChangeFlags (ParameterChangeBits::signalPath))
            continue;

        const juce::ScopedTryLock tryLock (processor.getCallbackLock());

        if (tryLock.isLocked())
            processor.flushChangedParameters();

        return;
    }
}

void SableMoorLabsEditor::followSliderSettings()
{
    sliderFeelWatch.poll();

    if (! sliderSettingsDirty)
        return;

    auto& globals = processor.getGlobalParams();
    juce::String incrementText;
    controller.getSetting ("sliderIncrement", "mode", incrementText);

    applySliderSettings (globals.getIntValue (GlobalParamList::sliderMode),
                         juce::roundToInt (globals[GlobalParamList::mouseSensitivity].getValue()),
                         incrementText.getIntValue());
    sliderSettingsDirty = false;
}

void SableMoorLabsEditor::refreshToolbarState()
{
    buttons.undo.setEnabled (controller.canUndo());
    buttons.redo.setEnabled (controller.canRedo());

    const bool linked = controller.isABLinked();
    const bool copyEnabled = ! controller.isABInSync() || linked;
    buttons.copyAToB.setEnabled (copyEnabled);
    buttons.copyBToA.setEnabled (copyEnabled);
    buttons.stateA.setEnabled (! linked);
    buttons.stateB.setEnabled (! linked);

    const bool onB = controller.isStateBActive();
    buttons.stateA.setVisible (! onB);
    buttons.copyAToB.setVisible (! onB);
    buttons.stateB.setVisible (onB);
    buttons.copyBToA.setVisible (onB);

    const int current = controller.getCurrentPresetIndex();
    auto& menuFlags = presetSelector.flags;
    menuFlags.modified = controller.isPresetModified();
    menuFlags.storedUserPreset = current >= controller.getFactorySlotCount() && controller.isPresetSlotUsed (current);
    menuFlags.hasUserSlots = controller.getUserSlotCount() > 0;
    menuFlags.storedDefault = controller.isPresetSlotUsed (0);

    buttons.previousPreset.setEnabled (controller.canSelectPreviousPreset());
    buttons.nextPreset.setEnabled (controller.canSelectNextPreset());
}

void SableMoorLabsEditor::refreshUndoTooltips()
{
    if (! controller.takeUndoChanged())
        return;

    buttons.undo.setTooltip (controller.canUndo() ? controller.getUndoText() : juce::String());
    buttons.redo.setTooltip (controller.canRedo() ? controller.getRedoText() : juce::String());
}

void SableMoorLabsEditor::refreshPresetList()
{
    if (! controller.takePresetListChanged())
        return;

    const int factorySlots = controller.getFactorySlotCount();

    for (int slot = 0; slot < controller.getNumPresetSlots(); ++slot)
    {
        const int id = slot + 1;

        // A product without user slots has no items for them.
        if (presetSelector.indexOfItemId (id) < 0)
            continue;

        presetSelector.changeItemText (id, controller.getPresetName (slot));
        presetSelector.setItemEnabled (id, slot < factorySlots || controller.isPresetSlotUsed (slot));
    }

    // By id where the slot has an item: two presets may share a name, and
    // selecting by text would pick the first of them.
    const juce::ScopedLock sl (controller.getLock());
    const int currentId = controller.getCurrentPresetIndex() + 1;

    if (presetSelector.indexOfItemId (currentId) >= 0)
        presetSelector.setSelectedId (currentId, juce::dontSendNotification);
    else
        presetSelector.setText (controller.getCurrentPresetName(), juce::dontSendNotification);
}

void SableMoorLabsEditor::refreshPresetSelection()
{
    const juce::ScopedLock sl (controller.getLock());

    if (controller.takePresetSelectionChanged())
        presetSelector.setSelectedId (controller.getCurrentPresetIndex() + 1, juce::dontSendNotification);
}

void SableMoorLabsEditor::showLatencyNotice()
{
    if (! processor.getLatencyChanged (true))
        return;

    showInfoBanner (juce::Colour (latencyBannerColour),
                    juce::String::formatted ("Plugin latency changed to %d samples.", processor.getLatencyInSamples()),
                    {}, 1000);
}

void SableMoorLabsEditor::considerUpdateNotice()
{
    updatePhase = (updatePhase + 1) % updatePhaseCycle;

    if (! updateAvailable || infoBanner != nullptr || overlay != nullptr || updatePhase != updatePhaseShow
        || processor.getGlobalParams().getIntValue (GlobalParamList::showUpdateNotifications) != 1)
        return;

    juce::String lastPopupText;
    controller.getSetting ("last_update_check", "last_popup_time", lastPopupText);
    const auto now = juce::Time::currentTimeMillis();

    if (now <= lastPopupText.getLargeIntValue() + updateNoticeIntervalMs)
        return;

    controller.setSetting ("last_update_check", "last_popup_time", juce::String (now));
    showInfoBanner (juce::Colour (updateBannerColour),
                    "Version " + latestVersion + " now available! Click here to open the product page.",
                    "updateNotificationBanner_download", 0);
    updateAvailable = false;
}
