/*
 * Converts between numbers and text without the process locale. Reading uses a private "C" numeric
 * locale with strtod_l, or a hand-written digit loop. Writing uses std::to_chars or juce::String's
 * integer constructor. Both rounding functions use the floor (x + 0.5) rule, and formatRounded
 * hands whole numbers outside the int range to formatFixed with zero decimals.
 */
#include "core/params/NumberText.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace
{
    // A "C" numeric locale of our own: strtod_l with it reads exactly what
    // "%lf" reads in the C locale, whatever the process locale is.
    locale_t cNumericLocale()
    {
        // Created once on first use and kept for the process; if newlocale fails, the null handle
        // is cached and every number read returns false.
        static const locale_t locale = newlocale (LC_NUMERIC_MASK, "C", (locale_t) nullptr);
        return locale;
    }

    // The six characters isspace accepts in the C locale, tested directly so the process locale
    // plays no part.
    bool isCSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
}

namespace NumberText
{
    bool readNumberPrefix (const juce::String& text, double& out)
    {
        const std::string utf8 = text.toStdString();
        const char* start = utf8.c_str();
        char* end = nullptr;

        const locale_t locale = cNumericLocale();

        if (locale == (locale_t) nullptr)
            return false;

        // end stays at start when nothing could be read, which the next test uses to tell a
        // missing number from a real 0.
        const double parsed = strtod_l (start, &end, locale);

        if (end == start || ! std::isfinite (parsed))
            return false;

        out = parsed;
        return true;
    }

    bool readIntegerPrefix (const juce::String& text, long long& out)
    {
        const std::string utf8 = text.toStdString();
        size_t i = 0;

        while (i < utf8.size() && isCSpace (utf8[i]))
            ++i;

        bool negative = false;

        if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
            negative = utf8[i++] == '-';

        // An empty text, or a sign with no digit after it such as "-x", is no integer: false comes
        // back and out keeps its value.
        if (i >= utf8.size() || utf8[i] < '0' || utf8[i] > '9')
            return false;

        long long magnitude = 0;

        for (; i < utf8.size() && utf8[i] >= '0' && utf8[i] <= '9'; ++i)
        {
            magnitude = magnitude * 10 + (utf8[i] - '0');

            // The cap at INT_MAX + 1 keeps the long long from overflowing on long digit runs and
            // still lets "-2147483648" reach INT_MIN exactly; "99999999999" is capped here and
            // then clamped to 2147483647 below.
            if (magnitude > (long long) INT_MAX + 1)
                magnitude = (long long) INT_MAX + 1; // saturate, keep consuming digits
        }

        long long result = negative ? -magnitude : magnitude;
        result = std::max ((long long) INT_MIN, std::min ((long long) INT_MAX, result));
        out = result;
        return true;
    }

    int roundHalfUpToInt (double x)
    {
        if (std::isnan (x))
            return 0;

        // Halves round toward +infinity: 2.5 gives 3, -2.5 gives -2.
        const double rounded = std::floor (x + 0.5);

        // The range is tested in double before the cast, because converting an out-of-range double
        // to int is undefined.
        if (rounded >= (double) INT_MAX)
            return INT_MAX;

        if (rounded <= (double) INT_MIN)
            return INT_MIN;

        return (int) rounded;
    }

    juce::String formatRounded (double x)
    {
        if (std::isnan (x))
            return "0";

        // the whole number, also beyond the int range (never an int overflow)
        const double rounded = std::floor (x + 0.5);

        if (std::abs (rounded) <= (double) INT_MAX)
            return juce::String ((int) rounded);

        return formatFixed (rounded, 0);
    }

    juce::String formatFixed (double x, int decimals)
    {
        decimals = std::max (0, std::min (30, decimals));

        // Up to 309 integer digits, a sign, a point and 30 decimals.
        std::array<char, 400> buffer {};
        const auto result = std::to_chars (buffer.data(), buffer.data() + buffer.size(), x,
                                           std::chars_format::fixed, decimals);

        // When to_chars cannot fit the text, an empty string comes back rather than a truncated
        // number.
        if (result.ec != std::errc())
            return {};

        return juce::String (buffer.data(), (size_t) (result.ptr - buffer.data()));
    }
}
