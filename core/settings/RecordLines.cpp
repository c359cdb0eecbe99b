#include "core/settings/RecordLines.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

namespace
{
std::uint64_t checkOf (const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (const auto c : bytes)
        hash = (hash ^ (unsigned char) c) * 1099511628211ull;

    return hash;
}

std::string checkLine (const std::string& text)
{
    char line[40];
    std::snprintf (line, sizeof (line), "check %016llx\n", (unsigned long long) checkOf (text));
    return line;
}

std::string escaped (const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve (bytes.size());

    for (const auto c : bytes)
    {
        const auto b = (unsigned char) c;

        if (b <= 0x20 || b >= 0x7f || b == '%')
        {
            out += '%';
            out += digits[b >> 4];
            out += digits[b & 0xf];
        }
        else
        {
            out += c;
        }
    }

    return out;
}

std::optional<std::string> unescaped (const std::string& text)
{
    const auto value = [] (char c) -> int
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    };

    std::string out;

    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
        {
            out += text[i];
            continue;
        }

        if (i + 2 >= text.size())
            return std::nullopt;

        const int high = value (text[i + 1]), low = value (text[i + 2]);

        if (high < 0 || low < 0)
            return std::nullopt;

        out += (char) (high * 16 + low);
        i += 2;
    }

    return out;
}
} // namespace

namespace RecordLines
{
std::string encode (const std::string& header, const Fields& fields)
{
    std::string text = header + "\n";

    for (const auto& [key, value] : fields)
        text.append (key).append (" ").append (escaped (value)).append ("\n");

    return text + checkLine (text);
}

std::variant<Fields, juce::String> decode (const std::string& header, const std::string& bytes)
{
    const auto checkAt = bytes.rfind ("check ");

    if (checkAt == std::string::npos || (checkAt > 0 && bytes[checkAt - 1] != '\n'))
        return juce::String ("it is cut short");

    const auto text = bytes.substr (0, checkAt);

    if (bytes.compare (checkAt, std::string::npos, checkLine (text)) != 0)
        return juce::String ("its checksum does not match");

    std::istringstream lines (text);
    std::string line;

    if (! std::getline (lines, line) || line != header)
        return juce::String ("an unknown kind of record");

    Fields fields;

    while (std::getline (lines, line))
    {
        const auto space = line.find (' ');
        auto value = unescaped (space == std::string::npos ? std::string() : line.substr (space + 1));

        if (! value.has_value())
            return juce::String ("a name it cannot read");

        fields.emplace_back (line.substr (0, space), std::move (*value));
    }

    return fields;
}
} // namespace RecordLines
