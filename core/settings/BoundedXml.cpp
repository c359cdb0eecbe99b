#include "core/settings/BoundedXml.h"

#include "core/settings/BoundedFile.h"

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
using BoundedXml::Limits;
using BoundedXml::Refusal;
using BoundedXml::Result;

Refusal notXml (const juce::String& why)
{
    return { "not XML: " + why };
}

Refusal tooLarge (const Limits& limits)
{
    return { "larger than " + BoundedXml::describeSize (limits.maxBytes) };
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The ASCII characters that JUCE's reader takes into a name. The scan takes
// no others, so that both always agree where a name ends.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == ':' || c == '.';
}

juce::String describeChar (char c)
{
    const auto u = (unsigned char) c;

    if (u > 0x20 && u < 0x7f)
        return "'" + juce::String::charToString ((juce::juce_wchar) u) + "'";

    return "byte 0x" + juce::String::toHexString ((int) u).paddedLeft ('0', 2);
}

// Offset of the first byte that is not part of well-formed UTF-8 (overlong
// forms, surrogates and code points past U+10FFFF included), or size.
std::size_t findInvalidUtf8 (const unsigned char* s, std::size_t size) noexcept
{
    std::size_t i = 0;

    while (i < size)
    {
        const auto c = s[i];

        if (c < 0x80)
        {
            ++i;
            continue;
        }

        std::size_t extra = 0;
        juce::uint32 code = 0, minimum = 0;

        if ((c & 0xe0) == 0xc0)      { extra = 1; code = c & 0x1fu; minimum = 0x80; }
        else if ((c & 0xf0) == 0xe0) { extra = 2; code = c & 0x0fu; minimum = 0x800; }
        else if ((c & 0xf8) == 0xf0) { extra = 3; code = c & 0x07u; minimum = 0x10000; }
        else return i;

        if (size - i <= extra)
            return i;

        for (std::size_t k = 1; k <= extra; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return i;

            code = (code << 6) | (s[i + k] & 0x3fu);
        }

        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return i;

        i += extra + 1;
    }

    return size;
}

// The character a byte that is not UTF-8 stands for in Windows-1252, which
// is Latin-1 but for 0x80 to 0x9f (where the five it leaves open stay Latin-1).
juce::juce_wchar fromWindows1252 (unsigned char c) noexcept
{
    static constexpr juce::uint16 high[32] = {
        0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
        0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
    };

    return c >= 0x80 && c < 0xa0 ? (juce::juce_wchar) high[c - 0x80] : (juce::juce_wchar) c;
}

// The text with every byte that is not part of well-formed UTF-8 replaced by
// the UTF-8 form of the character it stands for in Windows-1252.
std::string withLatin1Repaired (const unsigned char* s, std::size_t size)
{
    std::string repaired;
    repaired.reserve (size + 16);
    std::size_t i = 0;

    while (i < size)
    {
        const auto valid = findInvalidUtf8 (s + i, size - i);
        repaired.append (reinterpret_cast<const char*> (s + i), valid);
        i += valid;

        if (i < size)
        {
            char encoded[8] = {};
            const auto length = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor (fromWindows1252 (s[i]));
            juce::CharPointer_UTF8 (encoded).write (fromWindows1252 (s[i]));
            repaired.append (encoded, length);
            ++i;
        }
    }

    return repaired;
}

//==============================================================================
// One pass over the text, without recursion: checks that it is XML of the
// plain kind described in the header and that no element lies deeper than the
// limit. Every construct it accepts is one that JUCE's reader reads the same
// way, so the depth it measures is the depth JUCE will build.
class Scanner
{
public:
    Scanner (const char* text, std::size_t size, const Limits& limits)
        : begin (text), p (text), end (text + size), maxDepth (limits.maxDepth), maxNames (limits.maxNames)
    {
        open.reserve ((std::size_t) juce::jlimit (1, 256, maxDepth + 1));
    }

    // Why the text is refused; nothing when it may be parsed.
    std::optional<Refusal> check()
    {
        if (readProlog() && readStartTag())
            readContent();

        return problem;
    }

private:
    struct Name
    {
        const char* start;
        std::size_t length;

        std::string_view view() const { return { start, length }; }
        juce::String text() const { return juce::String::fromUTF8 (start, (int) length); }
    };

    bool atEnd() const noexcept { return p >= end; }

    bool startsWith (std::string_view token) const noexcept
    {
        return (std::size_t) (end - p) >= token.size() && std::string_view (p, token.size()) == token;
    }

    // ASCII letters only: the predefined entity names.
    bool startsWithIgnoringCase (std::string_view token) const noexcept
    {
        if ((std::size_t) (end - p) < token.size())
            return false;

        for (std::size_t i = 0; i < token.size(); ++i)
        {
            const auto c = p[i];
            const auto lower = c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;

            if (lower != token[i])
                return false;
        }

        return true;
    }

    int lineOf (const char* position) const
    {
        int line = 1;

        for (auto* c = begin; c < position && c < end; ++c)
            if (*c == '\n')
                ++line;

        return line;
    }

    bool fail (const juce::String& what, const char* where)
    {
        if (! problem.has_value())
            problem = notXml (what + " (line " + juce::String (lineOf (where)) + ")");

        return false;
    }

    bool failUnexpected (const juce::String& context)
    {
        return fail ("unexpected " + describeChar (*p) + " " + context, p);
    }

    void skipSpace() noexcept
    {
        while (! atEnd() && isSpace (*p))
            ++p;
    }

    // p is at the opener; moves past closer, which is looked for from after the opener.
    bool skipPast (std::size_t openerLength, std::string_view closer, const char* what)
    {
        const auto* start = p;
        const std::string_view rest (p + openerLength, (std::size_t) (end - p) - openerLength);
        const auto found = rest.find (closer);

        if (found == std::string_view::npos)
            return fail ("ends inside " + juce::String (what), start);

        p += openerLength + found + closer.size();
        return true;
    }

    Name readName() noexcept
    {
        const auto* start = p;

        while (! atEnd() && isNameChar (*p))
            ++p;

        return { start, (std::size_t) (p - start) };
    }

    // A name of an element or attribute; false past the limit of different names.
    bool countName (const Name& name)
    {
        if (names.insert (name.view()).second && names.size() > (std::size_t) maxNames)
        {
            problem = Refusal { "more than " + juce::String (maxNames) + " different names" };
            return false;
        }

        return true;
    }

    // JUCE's reader builds an attribute value by appending to a string that
    // grows by exactly what is appended, so it copies the value read so far
    // again at every reference in it: many references in one long value
    // take a time that grows with the square of its length.
    bool countValueCopy (std::size_t valueBytesSoFar)
    {
        valueCopyBytes += valueBytesSoFar;

        if (valueCopyBytes <= maxValueCopyBytes)
            return true;

        problem = Refusal { "too many character references in long attribute values" };
        return false;
    }

    // Whitespace, the XML declaration, processing instructions and comments
    // up to the root element's "<".
    bool readProlog()
    {
        for (;;)
        {
            skipSpace();

            if (atEnd())
                return fail ("no root element", p);

            if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>", "a processing instruction"))
                    return false;
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->", "a comment"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return fail ("a document type declaration, which these documents never hold", p);
            }
            else if (*p == '<')
            {
                return true;
            }
            else
            {
                return fail ("text before the root element", p);
            }
        }
    }

    // p is at "<" of a start tag. Opens the element unless the tag closes itself.
    bool readStartTag()
    {
        const auto* tagStart = p;
        ++p;
        const auto name = readName();

        if (name.length == 0)
            return fail ("a '<' that starts no element", tagStart);

        if ((int) open.size() + 1 > maxDepth)
        {
            problem = Refusal { "nested deeper than " + juce::String (maxDepth) + " levels" };
            return false;
        }

        if (! countName (name))
            return false;

        for (;;)
        {
            skipSpace();

            if (atEnd())
                return fail ("ends inside the tag <" + name.text() + ">", tagStart);

            if (*p == '>')
            {
                ++p;
                open.push_back (name);
                return true;
            }

            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (! isNameChar (*p))
                return failUnexpected (inTag (name));

            if (! readAttribute (name))
                return false;
        }
    }

    static juce::String inTag (const Name& element)
    {
        return "in the tag <" + element.text() + ">";
    }

    bool readAttribute (const Name& element)
    {
        if (! countName (readName()))
            return false;

        skipSpace();

        if (atEnd() || *p != '=')
            return atEnd() ? fail ("ends inside the tag <" + element.text() + ">", p) : failUnexpected (inTag (element));

        ++p;
        skipSpace();

        if (atEnd() || (*p != '"' && *p != '\''))
            return atEnd() ? fail ("ends inside the tag <" + element.text() + ">", p) : failUnexpected (inTag (element));

        const auto quote = *p;
        const auto* valueStart = p++;

        while (! atEnd() && *p != quote)
        {
            if (*p == '&')
            {
                if (! countValueCopy ((std::size_t) (p - valueStart)) || ! readReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (atEnd())
            return fail ("ends inside an attribute value", valueStart);

        ++p;
        return true;
    }

    // p is at "&": a predefined entity (JUCE ignores their case) or a
    // numeric character reference. JUCE would look any other name up in a
    // document type declaration, or skip to the next ";" wherever it lies.
    bool readReference()
    {
        const auto* start = p++;

        for (const std::string_view predefined : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWithIgnoringCase (predefined))
            {
                p += predefined.size();
                return true;
            }
        }

        if (atEnd() || *p != '#')
            return fail ("an entity reference other than &amp; &lt; &gt; &quot; &apos;", start);

        ++p;
        const bool hex = ! atEnd() && (*p == 'x' || *p == 'X');

        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (; ! atEnd() && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || digits >= (hex ? 8 : 12))
                return fail ("a malformed character reference", start);

            code = code * (hex ? 16 : 10) + digit;
        }

        if (atEnd() || digits == 0 || code < 1 || code > 0x10ffff)
            return fail ("a malformed character reference", start);

        ++p;
        return true;
    }

    // p is at "</".
    bool readEndTag()
    {
        const auto* tagStart = p;
        p += 2;
        const auto name = readName();
        const auto& expected = open.back();

        if (name.view() != expected.view())
            return fail ("</" + name.text() + "> where </" + expected.text() + "> belongs", tagStart);

        skipSpace();

        if (atEnd())
            return fail ("ends inside the tag </" + name.text() + ">", tagStart);

        if (*p != '>')
            return failUnexpected ("in the tag </" + name.text() + ">");

        ++p;
        open.pop_back();
        return true;
    }

    // Everything inside the root element, up to its end tag; whatever
    // follows it is ignored, as JUCE's reader ignores it.
    bool readContent()
    {
        while (! open.empty())
        {
            if (atEnd())
                return fail ("ends before the element <" + open.back().text() + "> is closed", p);

            if (! readMarkupOrText())
                return false;
        }

        return true;
    }

    bool readMarkupOrText()
    {
        if (*p == '&')
            return readReference();

        if (*p != '<')
        {
            ++p;
            return true;
        }

        if (startsWith ("</"))       return readEndTag();
        if (startsWith ("<!--"))     return skipPast (4, "-->", "a comment");
        if (startsWith ("<![CDATA[")) return skipPast (9, "]]>", "a CDATA section");
        if (startsWith ("<!"))       return fail ("a declaration inside an element", p);

        // JUCE's reader loops for ever on a processing instruction that text
        // follows inside an element; none of these documents holds one there.
        if (startsWith ("<?"))
            return fail ("a processing instruction inside an element", p);

        return readStartTag();
    }

    const char* const begin;
    const char* p;
    const char* const end;
    const int maxDepth, maxNames;
    std::vector<Name> open;
    std::unordered_set<std::string_view> names;
    std::size_t valueCopyBytes = 0;
    static constexpr std::size_t maxValueCopyBytes = 16 * BoundedXml::megabyte;
    std::optional<Refusal> problem;
};

//==============================================================================
// Text that has passed every check: JUCE's reader builds the tree.
Result parseCheckedText (const juce::String& text)
{
    juce::XmlDocument document (text);

    if (auto root = document.getDocumentElement())
        return root;

    return notXml (document.getLastParseError());
}

bool isBlank (const char* text, std::size_t size) noexcept
{
    for (std::size_t i = 0; i < size; ++i)
        if (! isSpace (text[i]))
            return false;

    return true;
}

// UTF-8 bytes without a byte-order mark and without zero bytes.
Result parseUtf8 (const char* text, std::size_t size, const Limits& limits)
{
    if (size > limits.maxBytes)
        return tooLarge (limits);

    if (isBlank (text, size))
        return Refusal { "empty" };

    const auto invalid = findInvalidUtf8 (reinterpret_cast<const unsigned char*> (text), size);

    if (invalid < size)
    {
        if (! limits.invalidUtf8AsLatin1)
            return notXml ("not UTF-8 text (byte " + juce::String ((juce::int64) invalid) + ")");

        const auto repaired = withLatin1Repaired (reinterpret_cast<const unsigned char*> (text), size);
        auto asRead = limits;
        asRead.invalidUtf8AsLatin1 = false;
        asRead.maxBytes = repaired.size();
        return parseUtf8 (repaired.data(), repaired.size(), asRead);
    }

    if (auto problem = Scanner (text, size, limits).check())
        return *problem;

    return parseCheckedText (juce::String::fromUTF8 (text, (int) size));
}

bool hasUtf16ByteOrderMark (const unsigned char* bytes, std::size_t size) noexcept
{
    return size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
}

std::size_t withoutTrailingZeros (const unsigned char* bytes, std::size_t size) noexcept
{
    while (size > 0 && bytes[size - 1] == 0)
        --size;

    return size;
}

Result parseUtf16 (const unsigned char* bytes, std::size_t size, const Limits& limits)
{
    // The units after the mark; trailing zero units are padding.
    std::size_t units = (size - 2) / 2;

    while (units > 0 && bytes[2 + 2 * (units - 1)] == 0 && bytes[3 + 2 * (units - 1)] == 0)
        --units;

    for (std::size_t i = 0; i < units; ++i)
        if (bytes[2 + 2 * i] == 0 && bytes[3 + 2 * i] == 0)
            return notXml ("binary data (a zero character at byte " + juce::String ((juce::int64) (2 + 2 * i)) + ")");

    return BoundedXml::parseText (juce::String::createStringFromData (bytes, (int) (2 + 2 * units)), limits);
}
} // namespace

namespace BoundedXml
{
Result parseText (const juce::String& text, const Limits& limits)
{
    const auto size = text.getNumBytesAsUTF8();

    if (size > limits.maxBytes)
        return tooLarge (limits);

    const auto* utf8 = text.toRawUTF8();
    const std::size_t mark = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (utf8) ? 3 : 0;
    return parseUtf8 (utf8 + mark, size - mark, limits);
}

Result parseBytes (const void* data, std::size_t size, const Limits& limits)
{
    if (size > limits.maxBytes)
        return tooLarge (limits);

    if (data == nullptr || size == 0)
        return Refusal { "empty" };

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (hasUtf16ByteOrderMark (bytes, size))
        return parseUtf16 (bytes, size, limits);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    size = withoutTrailingZeros (bytes, size);

    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] == 0)
            return notXml ("binary data (a zero byte at byte " + juce::String ((juce::int64) i) + ")");

    return parseUtf8 (reinterpret_cast<const char*> (bytes), size, limits);
}

Result parseFile (const juce::File& file, const Limits& limits)
{
    auto bytes = BoundedFile::read (file, limits.maxBytes);

    if (const auto* refusal = BoundedFile::getRefusal (bytes))
        return Refusal { refusal->reason };

    const auto& block = std::get<juce::MemoryBlock> (bytes);
    return parseBytes (block.getData(), block.getSize(), limits);
}

Result requireRoot (Result result, const juce::String& tagName)
{
    if (auto* element = std::get_if<std::unique_ptr<juce::XmlElement>> (&result))
        if (*element != nullptr && (*element)->getTagName() != tagName)
            return Refusal { "root element is " + (*element)->getTagName() + ", expected " + tagName };

    return result;
}

std::unique_ptr<juce::XmlElement> takeElement (Result& result)
{
    if (auto* element = std::get_if<std::unique_ptr<juce::XmlElement>> (&result))
        return std::move (*element);

    return nullptr;
}

juce::String describeSize (std::size_t bytes)
{
    if (bytes >= megabyte && bytes % megabyte == 0)
        return juce::String ((juce::int64) (bytes / megabyte)) + " MB";

    if (bytes >= kilobyte && bytes % kilobyte == 0)
        return juce::String ((juce::int64) (bytes / kilobyte)) + " KB";

    return juce::String ((juce::int64) bytes) + " bytes";
}
} // namespace BoundedXml
