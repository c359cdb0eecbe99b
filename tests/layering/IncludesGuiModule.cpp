// Compiled with the signal-processing library's settings by a layering test,
// which expects this include to fail: the library sees juce_core and
// juce_audio_basics only.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
