#include "core/settings/PathBytes.h"


namespace
{
// The length of the valid UTF-8 sequence at bytes[i] (shortest form, no
// surrogates, at most U+10FFFF), or 0 when none starts there.
std::size_t utf8SequenceAt (const std::string& bytes, std::size_t i)
{
    const auto byte = [&] (std::size_t k) { return k < bytes.size() ? (unsigned char) bytes[k] : 0u; };
    const auto continues = [&] (std::size_t k) { return (byte (k) & 0xc0u) == 0x80u; };
    const auto first = byte (i);

    if (first < 0x80)
        return 1;

    if (first >= 0xc2 && first <= 0xdf)
        return continues (i + 1) ? 2 : 0;

    if (first >= 0xe0 && first <= 0xef)
    {
        const auto second = byte (i + 1);
        const bool fits = (first == 0xe0 && second >= 0xa0 && second <= 0xbf)     // no overlong form
                          || (first == 0xed && second >= 0x80 && second <= 0x9f)  // no surrogate
                          || (first != 0xe0 && first != 0xed && continues (i + 1));
        return fits && continues (i + 2) ? 3 : 0;
    }

    if (first >= 0xf0 && first <= 0xf4)
    {
        const auto second = byte (i + 1);
        const bool fits = (first == 0xf0 && second >= 0x90 && second <= 0xbf)
                          || (first == 0xf4 && second >= 0x80 && second <= 0x8f)
                          || (first != 0xf0 && first != 0xf4 && continues (i + 1));
        return fits && continues (i + 2) && continues (i + 3) ? 4 : 0;
    }

    return 0;
}
} // namespace

namespace PathBytes
{
std::string of (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

bool canCarry (const std::string& bytes)
{
    // juce::String reserves what its decoder counts and then copies the bytes
    // up to the end: the two agree only when every sequence it decodes takes
    // as many bytes again when written out.
    return bytes.find ('\0') == std::string::npos
           && juce::CharPointer_UTF8::getBytesRequiredFor (juce::CharPointer_UTF8 (bytes.c_str())) == bytes.size();
}

bool isUtf8 (const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto length = utf8SequenceAt (bytes, i);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}

std::optional<juce::File> toFile (const std::string& bytes)
{
    if (! canCarry (bytes))
        return std::nullopt;

    return juce::File::createFileWithoutCheckingPath (juce::String (juce::CharPointer_UTF8 (bytes.c_str())));
}

std::string folderOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');

    if (slash == std::string::npos)
        return ".";

    return slash == 0 ? std::string ("/") : path.substr (0, slash);
}

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string join (const std::string& folder, const std::string& name)
{
    if (! folder.empty() && folder.back() == '/')
        return folder + name;

    return folder + "/" + name;
}

juce::String readable (const std::string& bytes)
{
    juce::String text;
    text.preallocateBytes (bytes.size() * 2);

    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto length = utf8SequenceAt (bytes, i);

        if (length == 0)
        {
            text += juce::String::charToString ((juce::juce_wchar) (unsigned char) bytes[i]);
            ++i;
            continue;
        }

        text += juce::String::fromUTF8 (bytes.data() + i, (int) length);
        i += length;
    }

    return text;
}

juce::String readable (const juce::File& file)
{
    return readable (of (file));
}
} // namespace PathBytes
