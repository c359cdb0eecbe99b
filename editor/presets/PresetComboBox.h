#pragma once

#include "widgets/base/Scalable.h"
#include "widgets/lookandfeel/LookAndFeelContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ParamController;

// The toolbar's preset list. Item ids are slot index + 1: the factory slots,
// then (when the product has user slots) a separator and the user slots, each
// enabled only while it holds a stored preset. A right click opens the preset
// menu (reset, save, overwrite, delete, default state, copy, paste, share),
// whose result goes to the parent editor's handleMenuResult.
//
// Message thread only.
class PresetComboBox final : public juce::ComboBox,
                             public Scalable
{
public:
    // What the preset menu enables; written by the editor's frame tick.
    struct MenuFlags
    {
        bool modified = false;          // "Reset to Original State"
        bool storedUserPreset = false;  // the current slot is a stored user preset
        bool hasUserSlots = false;      // the menu's second part is shown
        bool storedDefault = false;     // "Revert Default State To Factory Setting"
    };

    PresetComboBox();
    ~PresetComboBox() override;

    MenuFlags flags;

    // Asked when the menu opens: whether "Paste State" can act.
    std::function<bool()> canPaste;

    // Every slot as an item with its name; user slots enabled while used.
    void fill (const ParamController& controller);

    [[nodiscard]] juce::PopupMenu buildPresetMenu() const;

    // The UI scale (setScale) reaches the menu look; a change lays the
    // selector out again.
    looks::ScalableLookAndFeel& getMenuLookAndFeel() noexcept { return menuLookAndFeel; }

    void mouseDown (const juce::MouseEvent& event) override;

private:
    void showPresetMenu();
    void scaleChanged() override { juce::ComboBox::resized(); }

    looks::LookAndFeelContextMenu menuLookAndFeel;
};
