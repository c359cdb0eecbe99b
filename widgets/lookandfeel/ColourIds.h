#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <span>

// The framework's colour ids as plain numbers, named as JUCE names them, so
// that every look-and-feel writes its colour table as (id, ARGB) literals
// without pulling in the modules that declare the components (audio utils,
// code editor, colour selector). The widgets test checks each number against
// the framework's own enum.
namespace ColourId
{
namespace TextButton
{
inline constexpr int buttonColourId = 0x1000100;
inline constexpr int buttonOnColourId = 0x1000101;
inline constexpr int textColourOffId = 0x1000102;
inline constexpr int textColourOnId = 0x1000103;
}
namespace ToggleButton
{
inline constexpr int textColourId = 0x1006501;
inline constexpr int tickColourId = 0x1006502;
inline constexpr int tickDisabledColourId = 0x1006503;
}
namespace TextEditor
{
inline constexpr int backgroundColourId = 0x1000200;
inline constexpr int textColourId = 0x1000201;
inline constexpr int highlightColourId = 0x1000202;
inline constexpr int highlightedTextColourId = 0x1000203;
inline constexpr int outlineColourId = 0x1000205;
inline constexpr int focusedOutlineColourId = 0x1000206;
inline constexpr int shadowColourId = 0x1000207;
}
namespace CaretComponent
{
inline constexpr int caretColourId = 0x1000204;
}
namespace Label
{
inline constexpr int backgroundColourId = 0x1000280;
inline constexpr int textColourId = 0x1000281;
inline constexpr int outlineColourId = 0x1000282;
inline constexpr int backgroundWhenEditingColourId = 0x1000283;
inline constexpr int textWhenEditingColourId = 0x1000284;
inline constexpr int outlineWhenEditingColourId = 0x1000285;
}
namespace ScrollBar
{
inline constexpr int backgroundColourId = 0x1000300;
inline constexpr int thumbColourId = 0x1000400;
inline constexpr int trackColourId = 0x1000401;
}
namespace TreeView
{
inline constexpr int backgroundColourId = 0x1000500;
inline constexpr int linesColourId = 0x1000501;
inline constexpr int dragAndDropIndicatorColourId = 0x1000502;
inline constexpr int selectedItemBackgroundColourId = 0x1000503;
inline constexpr int oddItemsColourId = 0x1000504;
inline constexpr int evenItemsColourId = 0x1000505;
}
namespace PopupMenu
{
inline constexpr int backgroundColourId = 0x1000700;
inline constexpr int textColourId = 0x1000600;
inline constexpr int headerTextColourId = 0x1000601;
inline constexpr int highlightedTextColourId = 0x1000800;
inline constexpr int highlightedBackgroundColourId = 0x1000900;
}
namespace ComboBox
{
inline constexpr int textColourId = 0x1000a00;
inline constexpr int backgroundColourId = 0x1000b00;
inline constexpr int outlineColourId = 0x1000c00;
inline constexpr int buttonColourId = 0x1000d00;
inline constexpr int arrowColourId = 0x1000e00;
inline constexpr int focusedOutlineColourId = 0x1000f00;
}
namespace TextPropertyComponent
{
inline constexpr int backgroundColourId = 0x100e401;
inline constexpr int textColourId = 0x100e402;
inline constexpr int outlineColourId = 0x100e403;
}
namespace ListBox
{
inline constexpr int backgroundColourId = 0x1002800;
inline constexpr int outlineColourId = 0x1002810;
inline constexpr int textColourId = 0x1002820;
}
namespace Slider
{
inline constexpr int backgroundColourId = 0x1001200;
inline constexpr int thumbColourId = 0x1001300;
inline constexpr int trackColourId = 0x1001310;
inline constexpr int rotarySliderFillColourId = 0x1001311;
inline constexpr int rotarySliderOutlineColourId = 0x1001312;
inline constexpr int textBoxTextColourId = 0x1001400;
inline constexpr int textBoxBackgroundColourId = 0x1001500;
inline constexpr int textBoxHighlightColourId = 0x1001600;
inline constexpr int textBoxOutlineColourId = 0x1001700;
}
namespace ResizableWindow
{
inline constexpr int backgroundColourId = 0x1005700;
}
namespace DocumentWindow
{
inline constexpr int textColourId = 0x1005701;
}
namespace AlertWindow
{
inline constexpr int backgroundColourId = 0x1001800;
inline constexpr int textColourId = 0x1001810;
inline constexpr int outlineColourId = 0x1001820;
}
namespace ProgressBar
{
inline constexpr int backgroundColourId = 0x1001900;
inline constexpr int foregroundColourId = 0x1001a00;
}
namespace TooltipWindow
{
inline constexpr int backgroundColourId = 0x1001b00;
inline constexpr int textColourId = 0x1001c00;
inline constexpr int outlineColourId = 0x1001c10;
}
namespace TabbedComponent
{
inline constexpr int backgroundColourId = 0x1005800;
inline constexpr int outlineColourId = 0x1005801;
}
namespace TabbedButtonBar
{
inline constexpr int tabOutlineColourId = 0x1005812;
inline constexpr int tabTextColourId = 0x1005813;
inline constexpr int frontOutlineColourId = 0x1005814;
inline constexpr int frontTextColourId = 0x1005815;
}
namespace Toolbar
{
inline constexpr int backgroundColourId = 0x1003200;
inline constexpr int separatorColourId = 0x1003210;
inline constexpr int buttonMouseOverBackgroundColourId = 0x1003220;
inline constexpr int buttonMouseDownBackgroundColourId = 0x1003230;
inline constexpr int labelTextColourId = 0x1003240;
inline constexpr int editingModeOutlineColourId = 0x1003250;
}
namespace DrawableButton
{
inline constexpr int textColourId = 0x1004010;
inline constexpr int backgroundColourId = 0x1004011;
inline constexpr int backgroundOnColourId = 0x1004012;
inline constexpr int textColourOnId = 0x1004013;
}
namespace HyperlinkButton
{
inline constexpr int textColourId = 0x1001f00;
}
namespace GroupComponent
{
inline constexpr int outlineColourId = 0x1005400;
inline constexpr int textColourId = 0x1005410;
}
namespace BubbleComponent
{
inline constexpr int backgroundColourId = 0x1000af0;
inline constexpr int outlineColourId = 0x1000af1;
}
namespace DirectoryContentsDisplayComponent
{
inline constexpr int highlightColourId = 0x1000540;
inline constexpr int textColourId = 0x1000541;
inline constexpr int highlightedTextColourId = 0x1000542;
}
namespace LassoComponent
{
inline constexpr int lassoFillColourId = 0x1000440;
inline constexpr int lassoOutlineColourId = 0x1000441;
}
namespace MidiKeyboardComponent
{
inline constexpr int whiteNoteColourId = 0x1005000;
inline constexpr int blackNoteColourId = 0x1005001;
inline constexpr int keySeparatorLineColourId = 0x1005002;
inline constexpr int mouseOverKeyOverlayColourId = 0x1005003;
inline constexpr int keyDownOverlayColourId = 0x1005004;
inline constexpr int textLabelColourId = 0x1005005;
inline constexpr int shadowColourId = 0x1005006;
// Declared on the keyboard base class since JUCE 7.
inline constexpr int upDownButtonBackgroundColourId = 0x1004000;
inline constexpr int upDownButtonArrowColourId = 0x1004001;
}
namespace CodeEditorComponent
{
inline constexpr int backgroundColourId = 0x1004500;
inline constexpr int highlightColourId = 0x1004502;
inline constexpr int defaultTextColourId = 0x1004503;
inline constexpr int lineNumberBackgroundId = 0x1004504;
inline constexpr int lineNumberTextId = 0x1004505;
}
namespace ColourSelector
{
inline constexpr int backgroundColourId = 0x1007000;
inline constexpr int labelTextColourId = 0x1007001;
}
namespace KeyMappingEditorComponent
{
inline constexpr int backgroundColourId = 0x100ad00;
inline constexpr int textColourId = 0x100ad01;
}
namespace FileSearchPathListComponent
{
inline constexpr int backgroundColourId = 0x1004100;
}
namespace FileChooserDialogBox
{
inline constexpr int titleTextColourId = 0x1000850;
}
} // namespace ColourId

// One row of a look-and-feel's colour table.
struct ColourRow
{
    int id;
    uint32_t argb;
};

// Applies the rows in table order (a later row for the same id wins).
// Message thread.
inline void applyColourTable (juce::LookAndFeel& lookAndFeel, std::span<const ColourRow> rows)
{
    for (const auto& row : rows)
        lookAndFeel.setColour (row.id, juce::Colour (row.argb));
}
