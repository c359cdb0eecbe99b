#pragma once

#include <juce_core/juce_core.h>

// Number <-> text conversions for value texts, files and snap definitions.
// They never consult the C locale: a host that switches LC_NUMERIC to a
// decimal-comma locale must not change what our files hold or how "12.5"
// is read back.
namespace NumberText
{
    // Reads one number from the start of the text the way the C format "%lf"
    // does (leading white space skipped, trailing characters ignored, a point as
    // decimal separator). Non-finite results ("nan", "inf", "infinity", or a
    // number too large for a double) never count as a number. Returns false and
    // leaves out untouched when no finite number starts the text.
    bool readNumberPrefix (const juce::String& text, double& out);

    // Reads an integer from the start of the text (white space, optional sign,
    // digits). Returns false when no digit follows; values beyond the int range
    // are clamped to it.
    bool readIntegerPrefix (const juce::String& text, long long& out);

    // floor (x + 0.5) as an int, saturated to the int range; NaN gives 0.
    int roundHalfUpToInt (double x);

    // The C format "%d" of floor (x + 0.5); beyond the int range the whole
    // number is written in full instead of overflowing. NaN gives "0".
    juce::String formatRounded (double x);

    // The C format "%.*f" with the given number of decimals (negative counts as
    // 0, more than 30 as 30), point as decimal separator.
    juce::String formatFixed (double x, int decimals);
}
