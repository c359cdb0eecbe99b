#include "editor/presets/PresetComboBox.h"

#include "core/controller/ParamController.h"
#include "editor/base/EditorMenus.h"
#include "editor/base/SableMoorLabsEditor.h"

PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
{
    setRepaintsOnMouseActivity (false);
    setPaintingIsUnclipped (true);
    scaleLook (menuLookAndFeel);
}

// An open menu holds its look-and-feel through a weak reference, so it
// survives the selector (the editor dismisses every menu as it goes anyway).
PresetComboBox::~PresetComboBox() = default;

void PresetComboBox::fill (const ParamController& controller)
{
    clear (juce::dontSendNotification);

    const int factorySlots = controller.lockManager()->getFactorySlotCount();
    const int allSlots = controller.lockManager()->getNumSlots();

    for (int slot = 0; slot < allSlots; ++slot)
    {
        if (slot == factorySlots && controller.getUserSlotCount() > 0)
            addSeparator();

        if (slot >= factorySlots && controller.getUserSlotCount() <= 0)
            break;

        addItem (controller.getPresetName (slot), slot + 1);
        setItemEnabled (slot + 1, slot < factorySlots || controller.lockManager()->isSlotUsed (slot));
    }
}

juce::PopupMenu PresetComboBox::buildPresetMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (MenuId::resetPreset, "Reset to Original State", flags.modified, false);

    if (! flags.hasUserSlots)
        return menu;

    menu.addSeparator();
    menu.addItem (MenuId::saveAsUserPreset, "Save As New Global User Preset...", true, false);
    menu.addItem (MenuId::overwriteUserPreset, "Overwrite/Rename Selected User Preset...", flags.storedUserPreset, false);
    menu.addItem (MenuId::deleteUserPreset, "Delete Selected User Preset", flags.storedUserPreset, false);
    menu.addSeparator();
    menu.addItem (MenuId::saveAsDefault, "Save As Default State", true, false);
    menu.addItem (MenuId::revertDefault, "Revert Default State To Factory Setting", flags.storedDefault, false);
    menu.addSeparator();
    menu.addItem (MenuId::copyState, MenuText::copyState, true, false);
    menu.addItem (MenuId::pasteState, MenuText::pasteState, canPaste != nullptr && canPaste(), false);
    menu.addItem (MenuId::shareState, MenuText::shareState, true, false);
    return menu;
}

void PresetComboBox::mouseDown (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseDown (event);

    const auto* parent = getParentComponent();

    if (isEnabled() && (parent == nullptr || parent->isEnabled()) && event.mods.isPopupMenu())
        showPresetMenu();
}

void PresetComboBox::showPresetMenu()
{
    auto menu = buildPresetMenu();
    menu.setLookAndFeel (&menuLookAndFeel);

    juce::Component::SafePointer<juce::Component> parent (getParentComponent());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [parent] (int result)
    {
        if (result == 0)
            return;

        if (auto* editor = dynamic_cast<SableMoorLabsEditor*> (parent.getComponent()))
            editor->handleMenuResult (result);
    });
}

