// One frame of the editor base: everything the editor learns about changes
// made elsewhere (processor, controller, settings shared by several
// instances) is polled here, once per frame.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "core/settings/DataFolder.h"
#include "core/settings/ImportNotices.h"
#include "core/settings/UserNotices.h"
#include "editor/base/EditorScale.h"
#include "overlays/base/AbstractOverlay.h"
#include "services/desktop/PromptLayer.h"

#include <utility>

namespace
{
constexpr int tickCountLimit = 50;
constexpr int updateCheckTick = 30;
constexpr int updatePhaseCycle = 200;
constexpr int updatePhaseShow = 100;
constexpr juce::int64 updateNoticeIntervalMs = 86400000; // one day

// What the toolbar shows of the controller.
struct ToolbarState
{
    bool canUndo, canRedo, linked, inSync, onB, modified, storedUserPreset, hasUserSlots, storedDefault;
    bool canSelectPrevious, canSelectNext;
};

// Read under one hold of the controller lock, so that a host thread loading
// state meanwhile cannot leave the toolbar half old and half new, and shown
// after it is let go.
ToolbarState readToolbarState (ParamController& controller)
{
    const auto manager = controller.lockManager();
    const auto history = controller.lockUndoHistory();
    const int current = manager->getCurrentPreset();

    return { history->canUndo(),
             history->canRedo(),
             manager->isABLinked(),
             controller.isABInSync(),
             manager->isStateBActive(),
             controller.isPresetModified(),
             manager->isUserSlot (current) && manager->isSlotUsed (current),
             controller.getUserSlotCount() > 0,
             manager->isSlotUsed (0),
             manager->canSelectPrevious(),
             manager->canSelectNext() };
}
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
    tellWaitingNotices();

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
    const auto& parameters = controller.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        if (parameters[i].hasChangeFlags (ParameterChangeBits::signalPath))
        {
            processor.tryFlushChangedParameters();
            return;
        }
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
    const auto state = readToolbarState (controller);

    buttons.undo.setEnabled (state.canUndo);
    buttons.redo.setEnabled (state.canRedo);

    const bool copyEnabled = ! state.inSync || state.linked;
    buttons.copyAToB.setEnabled (copyEnabled);
    buttons.copyBToA.setEnabled (copyEnabled);
    buttons.stateA.setEnabled (! state.linked);
    buttons.stateB.setEnabled (! state.linked);

    buttons.stateA.setVisible (! state.onB);
    buttons.copyAToB.setVisible (! state.onB);
    buttons.stateB.setVisible (state.onB);
    buttons.copyBToA.setVisible (state.onB);

    auto& menuFlags = presetSelector.flags;
    menuFlags.modified = state.modified;
    menuFlags.storedUserPreset = state.storedUserPreset;
    menuFlags.hasUserSlots = state.hasUserSlots;
    menuFlags.storedDefault = state.storedDefault;

    buttons.previousPreset.setEnabled (state.canSelectPrevious);
    buttons.nextPreset.setEnabled (state.canSelectNext);
}

void SableMoorLabsEditor::refreshUndoTooltips()
{
    if (! controller.takeUndoChanged())
        return;

    // Empty texts (no tooltip) when there is nothing to undo or redo.
    buttons.undo.setTooltip (controller.getUndoText());
    buttons.redo.setTooltip (controller.getRedoText());
}

void SableMoorLabsEditor::refreshPresetList()
{
    if (! controller.lockManager()->takePresetListChanged())
        return;

    const int factorySlots = controller.lockManager()->getFactorySlotCount();

    for (int slot = 0; slot < controller.lockManager()->getNumSlots(); ++slot)
    {
        const int id = slot + 1;

        // A product without user slots has no items for them.
        if (presetSelector.indexOfItemId (id) < 0)
            continue;

        presetSelector.changeItemText (id, controller.getPresetName (slot));
        presetSelector.setItemEnabled (id, slot < factorySlots || controller.lockManager()->isSlotUsed (slot));
    }

    // By id where the slot has an item: two presets may share a name, and
    // selecting by text would pick the first of them.
    const auto manager = controller.lockManager();
    const int currentId = manager->getCurrentPreset() + 1;

    if (presetSelector.indexOfItemId (currentId) >= 0)
        presetSelector.setSelectedId (currentId, juce::dontSendNotification);
    else
        presetSelector.setText (controller.getCurrentPresetName(), juce::dontSendNotification);
}

void SableMoorLabsEditor::refreshPresetSelection()
{
    const auto manager = controller.lockManager();

    if (manager->takePresetSelectionChanged())
        presetSelector.setSelectedId (manager->getCurrentPreset() + 1, juce::dontSendNotification);
}

void SableMoorLabsEditor::showLatencyNotice()
{
    if (! processor.getLatencyChanged (true))
        return;

    showInfoBanner (juce::Colour (latencyBannerColour),
                    juce::String::formatted ("Plugin latency changed to %d samples.", processor.getLatencyInSamples()),
                    {}, 1000);
}

void SableMoorLabsEditor::tellWaitingNotices()
{
    // Whatever happened to the user's files while no editor was there to
    // say so (or since the last frame): told once, by whichever editor comes
    // first, of this process or of another one (a host's scanner that set an
    // import right and ended, a host closed before an editor opened).
    if (! std::exchange (recordedNoticesRead, true))
        ImportNotices::postRecorded (DataFolder::getFolderBytes());

    if (! UserNotices::anyWaiting())
        return;

    const auto notices = UserNotices::takeAll();

    if (notices.empty())
        return;

    juce::StringArray texts;

    for (const auto& notice : notices)
        texts.add (notice.text);

    const auto title = notices.size() == 1 ? notices.front().title : juce::String ("Settings files");
    PromptLayer::get().showMessage (PromptLayer::Kind::warning, title, texts.joinIntoString ("\n\n"), this);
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
                    OverlayRequests::OpenProductPage {}, 0);
    updateAvailable = false;
}
