#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Result ids of the editor's context menu and of the preset selector's menu;
// SableMoorLabsEditor::handleMenuResult acts on them.
namespace MenuId
{
inline constexpr int resetPreset = 1;
inline constexpr int saveAsUserPreset = 2;
inline constexpr int overwriteUserPreset = 3;
inline constexpr int deleteUserPreset = 4;
inline constexpr int copyState = 5;
inline constexpr int pasteState = 6;
inline constexpr int shareState = 7;
inline constexpr int saveAsDefault = 8;
inline constexpr int revertDefault = 9;
inline constexpr int scale100 = 20;
inline constexpr int scale125 = 21;
inline constexpr int scale150 = 22;
inline constexpr int renameInstance = 99;
} // namespace MenuId

namespace MenuText
{
inline constexpr const char* copyState = "Copy State (Ctrl+C)";
inline constexpr const char* pasteState = "Paste State (Ctrl+V)";
inline constexpr const char* shareState = "Share State...";
} // namespace MenuText

// What the editor's context menu shows beyond the items the product puts first.
struct ContextMenuState
{
    bool showScaleItems = true;
    float scale = 1.0f;
    juce::String instanceName;
    bool canPaste = false;
};

// The product's items, then (when asked) the scale section, then the instance
// entry and the copy, paste and share entries.
[[nodiscard]] juce::PopupMenu buildEditorContextMenu (const juce::PopupMenu& productItems, const ContextMenuState& state);
