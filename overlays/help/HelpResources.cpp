#include "overlays/help/HelpResources.h"

#include "core/resources/NamedResource.h"
#include "core/settings/BoundedFile.h"
#include "core/settings/BoundedXml.h"
#include "core/settings/DataFolder.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
juce::String resourceText (const char* name)
{
    int size = 0;
    const auto* data = static_cast<const char*> (getNamedResource (name, size));
    return data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
}

// What would make the JSON reader slow or deep: objects and arrays nested
// past the limit; one object with very many members (each new member is
// looked for among all the earlier ones, so an object of n members takes n²
// steps); and very many different member names (each becomes an identifier in
// JUCE's one sorted pool of the process, whose insertions also take a time
// that grows with the square of their number). One pass over the text,
// outside string constants. Names are compared as written, escapes and all,
// which can only count more different names than the reader sees.
std::optional<juce::String> findCostlyShape (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();
    std::vector<int> open; // per open object its members so far, -1 for an array
    std::unordered_set<std::string_view> names;
    std::string_view lastString;

    while (p < end)
    {
        const auto c = *p;

        if (c == '"' || c == '\'')
        {
            const auto* start = ++p;

            while (p < end && *p != c)
                p += *p == '\\' && p + 1 < end ? 2 : 1;

            lastString = { start, (std::size_t) (p - start) };

            // Past the closing quote; a string left open ends the text, and
            // the pointer stays within it.
            if (p < end)
                ++p;

            continue;
        }

        if (c == '{' || c == '[')
        {
            if ((int) open.size() >= HelpResources::maxUserFileNesting)
                return "Objects and arrays are nested more than " + juce::String (HelpResources::maxUserFileNesting)
                       + " levels deep.";

            open.push_back (c == '{' ? 0 : -1);
        }
        else if ((c == '}' || c == ']') && ! open.empty())
        {
            open.pop_back();
        }
        else if (c == ':' && ! open.empty() && open.back() >= 0)
        {
            // A member: the string before the colon is its name.
            if (++open.back() > HelpResources::maxUserFileMembers)
                return "An object has more than " + juce::String (HelpResources::maxUserFileMembers) + " members.";

            if (names.insert (lastString).second && (int) names.size() > HelpResources::maxUserFileNames)
                return "The file uses more than " + juce::String (HelpResources::maxUserFileNames)
                       + " different member names.";
        }

        ++p;
    }

    return std::nullopt;
}

// Why a user file holds no JSON text: nothing but white space (after a
// byte-order mark), or a zero character (a byte in UTF-8 and Windows-1252,
// a 16-bit unit in UTF-16, which has its byte-order mark).
std::optional<juce::String> findBinaryOrEmpty (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    const auto size = bytes.getSize();
    const bool bigEndian16 = size >= 2 && b[0] == 0xfe && b[1] == 0xff;
    const bool littleEndian16 = size >= 2 && b[0] == 0xff && b[1] == 0xfe;
    const bool utf16 = bigEndian16 || littleEndian16;
    const std::size_t step = utf16 ? 2 : 1;
    const std::size_t start = utf16 ? 2 : (size >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf ? 3 : 0);
    bool blank = true;

    for (std::size_t i = start; i + step <= size; i += step)
    {
        const auto c = (juce::juce_wchar) (! utf16 ? b[i] : bigEndian16 ? (b[i] << 8 | b[i + 1]) : (b[i] | b[i + 1] << 8));

        if (c == 0)
            return juce::String ("The file holds binary data, not JSON text.");

        blank = blank && juce::CharacterFunctions::isWhitespace (c);
    }

    if (blank)
        return juce::String ("The file is empty.");

    return std::nullopt;
}

// A member of a JSON object, exactly as named; none when the value is not an
// object or has no such member (a member holding null is still a member).
std::optional<juce::var> memberOf (const juce::var& object, const juce::String& name)
{
    if (auto* dynamicObject = object.getDynamicObject())
        if (const auto* value = dynamicObject->getProperties().getVarPointer (juce::Identifier (name)))
            return *value;

    return std::nullopt;
}

bool isObject (const std::optional<juce::var>& value)
{
    return value.has_value() && value->getDynamicObject() != nullptr;
}
} // namespace

HelpResources HelpResources::load (const juce::String& productName)
{
    HelpResources resources;

    for (const auto* name : { "help_xml", "defaultHelp_xml" })
    {
        auto parsed = BoundedXml::parseText (resourceText (name), BoundedXml::helpXml);
        resources.addXmlSource (BoundedXml::takeElement (parsed));
    }

    for (const auto* name : { "help_json", "defaultHelp_json" })
    {
        const auto text = resourceText (name);
        juce::var document;

        // A shipped document that does not parse contributes nothing.
        if (text.isNotEmpty() && juce::JSON::parse (text, document).wasOk())
            resources.addJsonSource (document);
    }

    auto user = readUserFile (getUserFile (productName));
    resources.addJsonSource (user.value);
    resources.userFileError = std::move (user.error);
    return resources;
}

juce::File HelpResources::getUserFile (const juce::String& productName)
{
    return DataFolder::getFile (productName + userFileSuffix);
}

HelpResources::UserFile HelpResources::readUserFile (const juce::File& file)
{
    using Kind = BoundedFile::Refusal::Kind;
    const auto read = BoundedFile::read (file, (std::size_t) maxUserFileBytes);

    if (const auto* refusal = BoundedFile::getRefusal (read))
    {
        switch (refusal->kind)
        {
            // No file, or a folder of that name: nothing to say.
            case Kind::missing:
            case Kind::folder:     return {};
            case Kind::tooLarge:   return { {}, "The file is larger than " + juce::String (maxUserFileBytes / 1024) + " KB." };
            case Kind::notAFile:   return { {}, "The file cannot be read: it is " + refusal->reason + "." };
            case Kind::unreadable: break;
        }

        return { {}, "The file " + refusal->reason + "." };
    }

    const auto& bytes = std::get<juce::MemoryBlock> (read);

    // The JSON reader takes no text at all for an empty object, and the text
    // ends at the first zero character: neither must pass for a help file.
    if (const auto problem = findBinaryOrEmpty (bytes))
        return { {}, *problem };

    // UTF-16 with its byte-order mark, UTF-8 with or without one, and
    // anything else as Windows-1252 (files saved by older editors).
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    if (const auto problem = findCostlyShape (text))
        return { {}, *problem };

    UserFile result;
    const auto parsed = juce::JSON::parse (text, result.value);

    if (parsed.failed())
        result.error = parsed.getErrorMessage();

    return result;
}

void HelpResources::addXmlSource (std::unique_ptr<juce::XmlElement> root)
{
    if (root != nullptr)
        xmlSources.push_back (std::move (root));
}

void HelpResources::addJsonSource (juce::var document)
{
    jsonSources.push_back (std::move (document));
}

std::optional<HelpText> HelpResources::lookup (const juce::String& key) const
{
    if (key.isEmpty())
        return std::nullopt;

    HelpText text;

    for (const auto& root : xmlSources)
        applyXmlEntry (*root, key, text);

    for (const auto& document : jsonSources)
        applyJsonEntry (document, key, text);

    if (text.title.isEmpty())
        return std::nullopt;

    return text;
}

void HelpResources::applyXmlEntry (const juce::XmlElement& root, const juce::String& key, HelpText& text)
{
    // Compared by hand: the framework's tag-name test insists on the exact case.
    for (const auto* entry : root.getChildIterator())
    {
        if (! entry->getTagName().equalsIgnoreCase (key))
            continue;

        const auto* body = entry->getFirstChildElement();
        text.description = body != nullptr && body->isTextElement() ? body->getText() : juce::String();
        text.title = entry->hasAttribute ("title") ? entry->getStringAttribute ("title")
                                                   : juce::String ("Warning: Missing headline");
        return;
    }
}

void HelpResources::applyJsonEntry (const juce::var& document, const juce::String& key, HelpText& text)
{
    const auto help = memberOf (document, "help");

    if (! isObject (help))
        return;

    const auto entry = memberOf (*help, key);

    if (! isObject (entry))
        return;

    const auto title = memberOf (*entry, "title");
    const auto description = memberOf (*entry, "description");
    text.title = title.has_value() ? title->toString() : juce::String ("Error: title");
    text.description = description.has_value() ? description->toString() : juce::String ("Error: description");
}
