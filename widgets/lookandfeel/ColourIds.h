#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

// The colour ids that every own look-and-feel sets in its constructor, in the
// order they are set, each with its classic value. A look-and-feel's table is
// this list with the class's own rows put in place (withRows), applied once
// over LookAndFeel_V4's scheme (apply).
//
// The ids are numbers, never read from JUCE's own lists at run time: our
// artwork was tuned against an older numbering, in which for instance
// 0x1004010..0x1004013 are the drawable button's colours and 0x1005006/7 the
// keyboard's up/down button colours. A table may therefore set an id that no
// JUCE 7 component reads; that is harmless.
namespace ColourIds
{
struct Row
{
    int id;
    juce::uint32 argb;
};

inline constexpr std::size_t count = 98;

using Table = std::array<Row, count>;

inline constexpr Table classicScheme { {
    { 0x1000100, 0xffbbbbff }, { 0x1000101, 0xff4444ff }, { 0x1000103, 0xff000000 }, { 0x1000102, 0xff000000 }, // TextButton
    { 0x1006501, 0xff000000 },                                                                                  // ToggleButton text
    { 0x1000200, 0xffffffff }, { 0x1000201, 0xff000000 }, { 0x1000202, 0x401111ee }, { 0x1000203, 0xff000000 }, // TextEditor
    { 0x1000205, 0x00000000 }, { 0x1000206, 0xffbbbbff }, { 0x1000207, 0x38000000 },
    { 0x1000204, 0xff000000 },                                                                                  // caret
    { 0x1000280, 0x00000000 }, { 0x1000281, 0xff000000 }, { 0x1000282, 0x00000000 },                            // Label
    { 0x1000300, 0x00000000 }, { 0x1000400, 0xffffffff },                                                       // ScrollBar
    { 0x1000501, 0x4c000000 }, { 0x1000500, 0x00000000 }, { 0x1000502, 0x80ff0000 },                            // TreeView
    { 0x1000700, 0xffffffff }, { 0x1000600, 0xff000000 }, { 0x1000601, 0xff000000 }, { 0x1000800, 0xffffffff }, // PopupMenu
    { 0x1000900, 0x991111aa },
    { 0x1000d00, 0xffbbbbff }, { 0x1000c00, 0xb2808080 }, { 0x1000a00, 0xff000000 }, { 0x1000b00, 0xffffffff }, // ComboBox
    { 0x1000e00, 0x99000000 },
    { 0x100e401, 0xffffffff }, { 0x100e402, 0xff000000 }, { 0x100e403, 0xb2808080 },                            // TextPropertyComponent
    { 0x1002800, 0xffffffff }, { 0x1002810, 0xb2808080 }, { 0x1002820, 0xff000000 },                            // ListBox
    { 0x1001200, 0x00000000 }, { 0x1001300, 0xffbbbbff }, { 0x1001310, 0x7fffffff }, { 0x1001311, 0x7f0000ff }, // Slider
    { 0x1001312, 0x66000000 }, { 0x1001400, 0xff000000 }, { 0x1001500, 0xffffffff }, { 0x1001600, 0x401111ee },
    { 0x1001700, 0xb2808080 },
    { 0x1005700, 0xff777777 },                                                                                  // ResizableWindow
    { 0x1001800, 0xffededed }, { 0x1001810, 0xff000000 }, { 0x1001820, 0xff666666 },                            // AlertWindow
    { 0x1001900, 0xffeeeeee }, { 0x1001a00, 0xffaaaaee },                                                       // ProgressBar
    { 0x1001b00, 0xffeeeebb }, { 0x1001c00, 0xff000000 }, { 0x1001c10, 0x4c000000 },                            // TooltipWindow
    { 0x1005800, 0x00000000 }, { 0x1005801, 0xff777777 }, { 0x1005812, 0x80000000 }, { 0x1005814, 0x90000000 }, // tabs
    { 0x1003200, 0xfff6f8f9 }, { 0x1003210, 0x4c000000 }, { 0x1003220, 0x4c0000ff }, { 0x1003230, 0x800000ff }, // Toolbar
    { 0x1003240, 0xff000000 }, { 0x1003250, 0xffff0000 },
    { 0x1004010, 0xff000000 }, { 0x1004013, 0xff000000 }, { 0x1004011, 0x00000000 }, { 0x1004012, 0xaabbbbff }, // DrawableButton
    { 0x1001f00, 0xcc1111ee },                                                                                  // HyperlinkButton
    { 0x1005400, 0x66000000 }, { 0x1005410, 0xff000000 },                                                       // GroupComponent
    { 0x1000af0, 0xeeeeeebb }, { 0x1000af1, 0x77000000 },                                                       // BubbleComponent
    { 0x1000540, 0x401111ee }, { 0x1000541, 0xff000000 },                                                       // directory list
    { 0x1000284, 0xff000000 },                                                                                  // Label text while edited
    { 0x1000440, 0x66dddddd }, { 0x1000441, 0x99111111 },                                                       // LassoComponent
    { 0x1005000, 0xffffffff }, { 0x1005001, 0xff000000 }, { 0x1005002, 0x66000000 }, { 0x1005003, 0x80ffff00 }, // MidiKeyboard
    { 0x1005004, 0xffb6b600 }, { 0x1005005, 0xff000000 }, { 0x1005006, 0xffd3d3d3 }, { 0x1005007, 0xff000000 },
    { 0x1004500, 0xffffffff }, { 0x1004502, 0x401111ee }, { 0x1004503, 0xff000000 }, { 0x1004504, 0x44999999 }, // CodeEditor
    { 0x1004505, 0x44000000 },
    { 0x1007000, 0xffe5e5e5 }, { 0x1007001, 0xff000000 },                                                       // ColourSelector
    { 0x100ad00, 0x00000000 }, { 0x100ad01, 0xff000000 },                                                       // KeyMappingEditor
    { 0x1004100, 0xffffffff },                                                                                  // FileSearchPathList
    { 0x1000850, 0xff000000 },                                                                                  // FileChooserDialogBox
} };

[[nodiscard]] constexpr bool idsAreDistinct (const Table& table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].id == table[j].id)
                return false;

    return true;
}

static_assert (idsAreDistinct (classicScheme), "each colour id is set once");

// `base` with each of `ownRows` put in place of the row with the same id.
// An id outside the list stops the build (a throw in a constant expression).
template <std::size_t N>
[[nodiscard]] constexpr Table withRows (Table base, const std::array<Row, N>& ownRows)
{
    for (const auto& own : ownRows)
    {
        bool found = false;

        for (auto& row : base)
        {
            if (row.id == own.id)
            {
                row.argb = own.argb;
                found = true;
            }
        }

        if (! found)
            throw "colour id outside the shared list";
    }

    return base;
}

// The value a table gives an id; 0 for an id outside it.
[[nodiscard]] constexpr juce::uint32 valueIn (const Table& table, int id)
{
    for (const auto& row : table)
        if (row.id == id)
            return row.argb;

    return 0;
}

// Sets every row, in table order. Message thread (look-and-feel constructors).
inline void apply (juce::LookAndFeel& lookAndFeel, const Table& table)
{
    for (const auto& row : table)
        lookAndFeel.setColour (row.id, juce::Colour (row.argb));
}
} // namespace ColourIds
