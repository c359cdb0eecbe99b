/*
 * Classifies the endpoint's reply as a version, an unknown product or neither, and compares a
 * stored version with the build field by field, reading each field with fieldValue's saturating
 * decimal parse.
 */
#include "services/online/VersionText.h"

#include <limits>

namespace VersionText
{
namespace
{
bool isVersionNumber (const juce::String& text)
{
    const auto fields = juce::StringArray::fromTokens (text, ".", {});

    // "1.2.3.4.5" has five fields and is refused, and "1..2" fails below on its empty field.
    if (fields.isEmpty() || fields.size() > maxFields)
        return false;

    for (const auto& field : fields)
        if (field.isEmpty() || field.length() > maxFieldDigits || ! field.containsOnly ("0123456789"))
            return false;

    return true;
}

juce::StringArray splitFields (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    // fromTokens keeps the empty fields between two dots.
    return juce::StringArray::fromTokens (text, ".", {});
}
} // namespace

Reply classifyReply (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Tested before the version check, so any reply starting with "Unknown" counts as an unknown
    // product.
    if (trimmed.startsWith ("Unknown"))
        return UnknownProduct {};

    if (isVersionNumber (trimmed))
        return Accepted { trimmed };

    return Invalid {};
}

int fieldValue (const juce::String& field)
{
    auto p = field.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    constexpr juce::int64 limit = std::numeric_limits<int>::max();
    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Capping at limit + 1 on each step keeps value from overflowing however many digits
        // follow; "99999999999" ends as 2147483647.
        value = std::min (limit + 1, value * 10 + (p.getAndAdvance() - '0'));
    }

    if (negative)
        return (int) std::max (-value, (juce::int64) std::numeric_limits<int>::min());

    return (int) std::min (value, limit);
}

Comparison compareWithBuild (const juce::String& stored, const juce::String& buildVersion)
{
    const auto storedFields = splitFields (stored);
    const auto buildFields = splitFields (buildVersion);

    Comparison result { false, buildVersion };

    for (int i = 0; i < storedFields.size(); ++i)
    {
        const int s = fieldValue (storedFields[i]);
        // A field the build lacks counts as 0: stored "1.2.1" against build "1.2" gives 0 < 1, so
        // an update to "1.2.1" is reported.
        const int c = i < buildFields.size() ? fieldValue (buildFields[i]) : 0;

        if (c < s)
            return { true, stored };

        if (s < c)
            return { false, stored };
    }

    // Equal in every stored field: no update, and the latest version is the build's own.
    return result;
}
} // namespace VersionText
