#pragma once

#include <juce_graphics/juce_graphics.h>

// The shared colours of every look-and-feel, control and display. Read-only
// after load; read from the message thread and the OpenGL render threads
// without locks.
//
// The two derived entries are written as literals on purpose: JUCE 7's HSB
// arithmetic rounds differently from the values our artwork was tuned with,
// so they must never be recomputed at run time.
inline const juce::Colour paletteBlack       { 0xff000000 };
inline const juce::Colour paletteWhite       { 0xffffffff };
inline const juce::Colour paletteNearBlack   { 0xff141414 };
inline const juce::Colour paletteBlue        { 0xff99ccff }; // the accent colour
inline const juce::Colour paletteMint        { 0xff99ffc1 };
inline const juce::Colour paletteRose        { 0xffff7c8e };
inline const juce::Colour paletteApricot     { 0xffffcc99 }; // the accent colour, hue turned by half a turn
inline const juce::Colour paletteOrchid      { 0xffff99ff }; // the accent colour, hue turned by a quarter turn
inline const juce::Colour paletteSoftWhite   { 0xffffffff }; // white with its saturation scaled by 0.7
inline const juce::Colour paletteTransparent { 0x00000000 };
inline const juce::Colour paletteGreenYellow { 0xffadff2f };

// The logo's lettering.
inline const juce::String logoProductText { "BRACKWATER" };
inline const juce::String logoMakerText { "SABLE MOOR LABS" };
