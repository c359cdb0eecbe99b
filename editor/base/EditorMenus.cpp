#include "editor/base/EditorMenus.h"

juce::PopupMenu buildEditorContextMenu (const juce::PopupMenu& productItems, const ContextMenuState& state)
{
    juce::PopupMenu menu (productItems);

    if (state.showScaleItems)
    {
        menu.addSectionHeader ("User Interface Scale");
        menu.addItem (MenuId::scale100, "100%", true, state.scale == 1.0f);
        menu.addItem (MenuId::scale125, "125%", true, state.scale == 1.25f);
        menu.addItem (MenuId::scale150, "150%", true, state.scale == 1.5f);
        menu.addSeparator();
    }

    menu.addItem (MenuId::renameInstance, "Instance: " + state.instanceName, true, false);
    menu.addSeparator();
    menu.addItem (MenuId::copyState, MenuText::copyState, true, false);
    menu.addItem (MenuId::pasteState, MenuText::pasteState, state.canPaste, false);
    menu.addItem (MenuId::shareState, MenuText::shareState, true, false);
    return menu;
}
