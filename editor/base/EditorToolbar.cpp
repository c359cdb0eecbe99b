// The toolbar's layout and clicks, the keyboard commands, the context menu
// and the handler of menu results.

#include "editor/base/SableMoorLabsEditor.h"

#include "core/controller/ParamController.h"
#include "editor/base/EditorMenus.h"
#include "editor/base/ShareCode.h"
#include "editor/base/ToolbarLayout.h"
#include "services/desktop/Clipboard.h"
#include "services/desktop/ExternalLauncher.h"
#include "services/online/WebAddresses.h"
#include "overlays/base/AbstractOverlay.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/dialogs/EditInstanceNameOverlay.h"
#include "overlays/dialogs/SharePresetOverlay.h"
#include "overlays/dialogs/UserPresetOverlays.h"

void SableMoorLabsEditor::resized()
{
    curtain.setBounds (getLocalBounds());

    // The toolbar layout is computed from the width and scale, and the parts below take their
    // rectangles from it.
    const auto l = ToolbarLayout::compute (getWidth(), scale, toolbarLeftInset, toolbarRightInset);
    buttons.productPage.setBounds (l.productPage);
    buttons.settings.setBounds (l.settings);
    buttons.help.setBounds (l.help);
    buttons.undo.setBounds (l.undo);
    buttons.redo.setBounds (l.redo);

    // The selector gets the new scale before its bounds, so the layout that follows a size change
    // already sees the scale.
    presetSelector.setScale (scale);

    presetSelector.setBounds (l.presetSelector);
    buttons.previousPreset.setBounds (l.previousPreset);
    buttons.nextPreset.setBounds (l.nextPreset);
    // A and B share one area, and the copy buttons share another; only the one naming the active
    // state is meant to be seen.
    buttons.stateA.setBounds (l.abState);
    buttons.stateB.setBounds (l.abState);
    buttons.copyAToB.setBounds (l.abCopy);
    buttons.copyBToA.setBounds (l.abCopy);

    // An open overlay covers the whole editor and is repainted at its new size.
    if (overlay != nullptr)
    {
        overlay->setBounds (getLocalBounds());
        overlay->repaint();
    }

    if (infoBanner != nullptr)
        infoBanner->setBounds (0, 0, getWidth(), toolbarHeight);
}

//==============================================================================
void SableMoorLabsEditor::buttonClicked (juce::Button* button)
{
    if (button == &buttons.undo || button == &buttons.redo)
    {
        // Undo, redo and the preset steps tell the host only when the controller reports that
        // something changed.
        if (button == &buttons.undo ? controller.undo() : controller.redo())
            tellHost();
    }
    else if (button == &buttons.previousPreset || button == &buttons.nextPreset)
    {
        if (button == &buttons.previousPreset ? controller.selectPreviousPreset() : controller.selectNextPreset())
            tellHost();
    }
    else if (button == &buttons.stateA || button == &buttons.stateB)
    {
        // The visible state button names the active state; a click goes to the other.
        button == &buttons.stateA ? controller.switchToB() : controller.switchToA();
        // A/B switches and copies notify the host whatever the controller returns.
        notifyHost();
    }
    else if (button == &buttons.copyAToB || button == &buttons.copyBToA)
    {
        button == &buttons.copyAToB ? controller.copyAToB() : controller.copyBToA();
        notifyHost();
    }
    else if (button == &buttons.help)
    {
        toggleHelp();
    }
    else if (button == &buttons.settings)
    {
        openSettingsPage();
    }
    else if (button == &buttons.productPage)
    {
        ExternalLauncher::get().openUrl (juce::URL (WebAddresses::productPage));
    }
}

// Acts on the help button's current toggle state: off closes the overlay, and on opens the help
// overlay.
void SableMoorLabsEditor::toggleHelp()
{
    if (! buttons.help.getToggleState())
    {
        closeOverlay();
        return;
    }

    auto help = createHelpOverlay();

    if (help == nullptr)
    {
        // With no help overlay to show, the button is switched back off without notification, so
        // buttonClicked is not entered again.
        buttons.help.setToggleState (false, juce::dontSendNotification);
        return;
    }

    // Help areas are registered only on overlays that take them through HelpAreaSink.
    if (auto* sink = dynamic_cast<HelpAreaSink*> (help.get()))
        registerHelpAreas (*sink);

    showOverlay (std::move (help));
}

void SableMoorLabsEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    // Id 0 means no item is selected, and ids are preset indices plus one, so id 1 selects preset
    // 0.
    if (comboBox != &presetSelector || presetSelector.getSelectedId() == 0)
        return;

    controller.setCurrentPreset (presetSelector.getSelectedId() - 1);
    tellHost();
}

bool SableMoorLabsEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // An open prompt gets the key first and may consume it.
    if (sendKeyToThePrompt (key))
        return true;

    if (! key.getModifiers().isCtrlDown())
        return false;

    // The key code is upper-cased so Ctrl+c and Ctrl+C act the same; any other Ctrl key returns
    // false and travels on.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (code == 'C')
    {
        copyState();
        return true;
    }

    if (code == 'V')
    {
        pasteFromClipboard();
        return true;
    }

    return false;
}

bool SableMoorLabsEditor::sendKeyToThePrompt (const juce::KeyPress& key)
{
    return windowTie.passKeyToTheFrontmost (*this, key);
}

void SableMoorLabsEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto* parent = getParentComponent();

    // The popup opens only when this editor and any parent are enabled.
    if (isEnabled() && (parent == nullptr || parent->isEnabled()) && event.mods.isPopupMenu())
        showContextMenu (event, {});
}

juce::PopupMenu SableMoorLabsEditor::buildContextMenu (const juce::PopupMenu& firstItems) const
{
    // canPaste parses the clipboard each time the menu is built, so the paste item reflects its
    // contents at that moment.
    return buildEditorContextMenu (firstItems, { showScaleMenuItems, scale, processor.getInstanceName(), canPaste() });
}

void SableMoorLabsEditor::showContextMenu (const juce::MouseEvent& event, const juce::PopupMenu& firstItems)
{
    auto menu = buildContextMenu (firstItems);
    menu.setLookAndFeel (&menuLookAndFeel);

    const auto at = event.getScreenPosition();
    // The menu is asynchronous and the editor may be destroyed before it closes, so the callback
    // holds a SafePointer. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<SableMoorLabsEditor> self (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ at.x, at.y, 0, 0 }), [self] (int result)
    {
        if (self != nullptr && result != 0)
            self->handleMenuResult (result);
    });
}

//==============================================================================
void SableMoorLabsEditor::handleMenuResult (int id)
{
    // Ids without a case here go to openPresetDialog; any it does not know are ignored.
    switch (id)
    {
        case MenuId::resetPreset:
            controller.revertCurrentPreset();
            tellHost();
            break;

        case MenuId::copyState:  copyState(); break;
        case MenuId::pasteState: pasteFromClipboard(); break;
        case MenuId::shareState: openShareDialog(); break;
        case MenuId::scale100:   setUIScale (1.0f); break;
        case MenuId::scale125:   setUIScale (1.25f); break;
        case MenuId::scale150:   setUIScale (1.5f); break;

        case MenuId::renameInstance:
            showOverlayInDialog (std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", processor));
            break;

        default:
            openPresetDialog (id);
            break;
    }
}

void SableMoorLabsEditor::openPresetDialog (int id)
{
    // Overwrite and delete act only when the current preset is a user slot holding a stored
    // preset; otherwise those ids do nothing.
    const int current = controller.lockManager()->getCurrentPreset();
    const bool onStoredUserPreset = controller.lockManager()->isUserSlot (current)
                                    && controller.lockManager()->isSlotUsed (current);

    if (id == MenuId::saveAsUserPreset)
    {
        // tellWhyNoUserPresetCanBeSaved returns true when it has told the user why not, and then
        // no dialog opens.
        if (! tellWhyNoUserPresetCanBeSaved())
            showOverlayInDialog (std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", controller));
    }
    else if (id == MenuId::overwriteUserPreset && onStoredUserPreset)
    {
        auto dialogPanel = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", controller);
        dialogPanel->setPreset (current, controller.getPresetName (current));
        showOverlayInDialog (std::move (dialogPanel));
    }
    else if (id == MenuId::deleteUserPreset && onStoredUserPreset)
    {
        auto dialogPanel = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
        dialogPanel->setPreset (current, controller.getPresetName (current));
        showOverlayInDialog (std::move (dialogPanel));
    }
    else if (id == MenuId::saveAsDefault)
    {
        showOverlayInDialog (std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"));
    }
    else if (id == MenuId::revertDefault)
    {
        showOverlayInDialog (std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"));
    }
}

void SableMoorLabsEditor::openShareDialog()
{
    // The share dialog shows the same code that copyState puts on the clipboard.
    auto share = std::make_unique<SharePresetOverlay> ("SHARE PRESET", processor.getName());
    share->setCode (ShareCode::write (controller, getShareElementName()));
    showOverlayInDialog (std::move (share));
}

//==============================================================================
void SableMoorLabsEditor::copyState()
{
    Clipboard::get().copyText (ShareCode::write (controller, getShareElementName()));
}

void SableMoorLabsEditor::pasteFromClipboard()
{
    pasteState (Clipboard::get().getText());
}

bool SableMoorLabsEditor::canPaste() const
{
    return ShareCode::read (Clipboard::get().getText(), controller, getShareElementName())
        .has_value();
}

void SableMoorLabsEditor::pasteState (const juce::String& text)
{
    // An empty result means the text is not a state this editor reads; the notice names the
    // processor.
    const auto pasted = ShareCode::read (text, controller, getShareElementName());

    if (! pasted.has_value())
    {
        showNotice ("The clipboard holds no " + processor.getName() + " state to paste.");
        return;
    }

    // The values are applied as one step, and the host is told only when the controller reports
    // success.
    if (controller.applyValuesAsOneStep (pasted->values))
        tellHost();

    // A preset is made only when the pasted code carries a name, and only after its values are
    // applied.
    if (pasted->presetName.has_value())
        storePastedPreset (*pasted->presetName);
}

void SableMoorLabsEditor::storePastedPreset (const juce::String& name)
{
    // The values are in place whatever becomes of the preset; a notice, up
    // long enough to be read, says why none was made.
    const auto notMade = [this] (const juce::String& why)
    { showNotice ("State pasted, but no user preset made: " + why + ".", 6000); };

    // A problem with the name stops the save. For a taken name "Bass" the notice reads: State
    // pasted, but no user preset made: "Bass" followed by the described problem.
    if (const auto problem = controller.checkNewPresetName (name))
    {
        // Only a name of the right form is quoted; any other could be anything.
        const auto subject = *problem == PresetName::Problem::taken ? "\"" + name.trim() + "\""
                                                                   : juce::String ("its name");
        notMade (subject + " " + PresetName::describe (*problem));
        return;
    }

    const auto saved = controller.saveAsNewUserPreset (name.trim());

    // On success the host display is refreshed. On failure other than full slots, any error detail
    // is appended in parentheses.
    if (saved)
        processor.tryFlushAndUpdateHostDisplay();
    else if (saved.getError() == PresetSaveError::allUserSlotsInUse)
        notMade ("all user preset slots are in use");
    else
        notMade ("the preset file could not be read or written"
                 + (saved.getDetail().isEmpty() ? juce::String() : " (" + saved.getDetail() + ")"));
}
