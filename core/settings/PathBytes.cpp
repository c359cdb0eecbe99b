#include "core/settings/PathBytes.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <unistd.h>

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

juce::File toFileOrNowhere (const std::string& bytes)
{
    if (auto file = toFile (bytes))
        return *file;

    return juce::File ("/dev/null").getChildFile (readable (bytes).trimCharactersAtStart ("/"));
}

juce::String asString (const std::string& bytes)
{
    jassert (canCarry (bytes));
    return juce::String (juce::CharPointer_UTF8 (bytes.c_str()));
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

juce::File parentOf (const juce::File& file)
{
    return toFileOrNowhere (folderOf (of (file)));
}

std::string nameOf (const juce::File& file)
{
    return nameOf (of (file));
}

juce::File childOf (const juce::File& folder, const std::string& name)
{
    return toFileOrNowhere (join (of (folder), name));
}

juce::File siblingOf (const juce::File& file, const std::string& name)
{
    return toFileOrNowhere (join (folderOf (of (file)), name));
}

std::optional<std::string> relativeTo (const std::string& path, const std::string& folder)
{
    const auto prefix = folder.empty() || folder.back() != '/' ? folder + "/" : folder;

    if (path.size() <= prefix.size() || path.compare (0, prefix.size(), prefix) != 0)
        return std::nullopt;

    return path.substr (prefix.size());
}

std::optional<std::string> linkTarget (const std::string& path)
{
    std::vector<char> target (PATH_MAX + 1);
    const auto length = ::readlink (path.c_str(), target.data(), target.size() - 1);

    if (length <= 0)
        return std::nullopt;

    const std::string named (target.data(), (std::size_t) length);
    const auto whole = named.front() == '/' ? named : join (folderOf (path), named);

    // Its parts, "." left out and ".." taking the part before it away.
    std::vector<std::string> parts;

    for (std::size_t start = 1; start <= whole.size();)
    {
        const auto slash = std::min (whole.find ('/', start), whole.size());
        const auto part = whole.substr (start, slash - start);

        if (part == "..")
        {
            if (! parts.empty())
                parts.pop_back();
        }
        else if (! part.empty() && part != ".")
        {
            parts.push_back (part);
        }

        start = slash + 1;
    }

    std::string resolved;

    for (const auto& part : parts)
        resolved.append ("/").append (part);

    return resolved.empty() ? std::string ("/") : resolved;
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
