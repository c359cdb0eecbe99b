#pragma once

// The help keys: the names under which the editors register their help areas
// and under which the help documents hold the texts. The spelling is the
// documents' own ("analyzerIn", not the parameter id "analyserIn").
namespace HelpKeys
{
// Registered by the editor base for its toolbar.
inline constexpr const char* undoRedo = "undoRedo";
inline constexpr const char* presetManagement = "presetManagement";
inline constexpr const char* abStates = "abStates";
inline constexpr const char* settings = "settings";
inline constexpr const char* help = "help";

// Registered by the product editor.
inline constexpr const char* fullscreen = "fullscreen";
inline constexpr const char* resize = "resize";
inline constexpr const char* resizeH = "resizeH";
inline constexpr const char* resizeV = "resizeV";
inline constexpr const char* resizeHandle = "resizeHandle";
inline constexpr const char* energy = "energy";
inline constexpr const char* frequency = "frequency";
inline constexpr const char* slope = "slope";
inline constexpr const char* mix = "mix";
inline constexpr const char* dynamic = "dynamic";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* analyzerIn = "analyzerIn";
inline constexpr const char* analyzerOut = "analyzerOut";
inline constexpr const char* dc = "dc";
inline constexpr const char* even = "even";
inline constexpr const char* odd = "odd";
inline constexpr const char* reflect = "reflect";
inline constexpr const char* min = "min";
inline constexpr const char* lin = "lin";
inline constexpr const char* width = "width";
inline constexpr const char* correlation = "correlation";
inline constexpr const char* display = "display";

// Held by the product's help document but registered by no editor.
inline constexpr const char* tilt = "tilt";
inline constexpr const char* bypassall = "bypassall";
} // namespace HelpKeys
