/*
 * Splits one shader text into vertex and fragment sources at marker lines, reading the text from
 * the named resource table when asked. collect walks all the lines once for each stage, keeping
 * only the lines of the stage it wants.
 */
#include "plots/gl/ShaderFile.h"

#include "core/resources/NamedResource.h"

namespace
{
enum class Section { none, vertex, fragment };

juce::String collect (const juce::StringArray& lines, Section wanted)
{
    juce::String source;
    auto section = Section::none;

    for (const auto& line : lines)
    {
        // A marker anywhere in a line switches section. The fragment marker is tested first, so a
        // line holding both starts the fragment source. A later marker can switch back, and the
        // lines after it are appended to the earlier section.
        if (line.contains ("#fragment___"))
            section = Section::fragment;
        else if (line.contains ("#vertex___"))
            section = Section::vertex;
        else if (section == wanted)
            source << line << "\n";
    }

    return source;
}
} // namespace

ShaderFile ShaderFile::split (const juce::String& text)
{
    // Quoted text is never broken, as in the files' own tokenising.
    const auto lines = juce::StringArray::fromTokens (text, "\n", "'");
    return { collect (lines, Section::vertex), collect (lines, Section::fragment) };
}

ShaderFile ShaderFile::fromResource (const char* resourceName)
{
    int size = 0;
    const auto* data = static_cast<const char*> (getNamedResource (resourceName, size));

    // fromUTF8 is given the size, so the data needs no terminating zero.
    if (data == nullptr || size <= 0)
        return {};

    return split (juce::String::fromUTF8 (data, size));
}
