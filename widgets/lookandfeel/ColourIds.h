#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <span>

// Colour ids the look-and-feels' tables set that no module of the plug-in
// declares: the MIDI keyboard's, which JUCE keeps in juce_audio_utils (not
// built into the plug-in), named as JUCE names them; the widgets test checks
// each number against the framework's own enum. Every other row of the tables
// uses JUCE's ids directly.
namespace ColourId::MidiKeyboardComponent
{
inline constexpr int whiteNoteColourId = 0x1005000;
inline constexpr int blackNoteColourId = 0x1005001;
inline constexpr int keySeparatorLineColourId = 0x1005002;
inline constexpr int mouseOverKeyOverlayColourId = 0x1005003;
inline constexpr int keyDownOverlayColourId = 0x1005004;
inline constexpr int textLabelColourId = 0x1005005;
// The keyboard's up/down button colours by their older numbers, which JUCE 7
// gives other meanings or none.
inline constexpr int olderUpDownButtonBackgroundColourId = 0x1005006;
inline constexpr int olderUpDownButtonArrowColourId = 0x1005007;
} // namespace ColourId::MidiKeyboardComponent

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
