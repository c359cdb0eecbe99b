#include "tests/common/HostileDocuments.h"

#include <utility>
#include <vector>

namespace HostileDocuments
{
std::string nested (const std::string& root, int depth, bool closed, const std::string& tag)
{
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    std::string text;
    text.reserve ((std::size_t) depth * (open.size() + close.size()) + 2 * root.size() + 5);
    text += "<" + root + ">";

    for (int i = 0; i < depth; ++i)
        text += open;

    if (closed)
    {
        for (int i = 0; i < depth; ++i)
            text += close;

        text += "</" + root + ">";
    }

    return text;
}

std::string larger (const std::string& root, std::size_t size)
{
    std::string text = "<" + root + "><!--";
    text.append (size, 'x');
    text += "--></" + root + ">";
    return text;
}

std::string binary (std::size_t size, std::uint32_t seed)
{
    juce::Random random ((juce::int64) seed);
    std::string bytes (size, '\0');

    for (auto& b : bytes)
        b = (char) random.nextInt (256);

    // Never by chance a document: it starts with a zero byte.
    if (! bytes.empty())
        bytes[0] = '\0';

    return bytes;
}

std::vector<Case> spoiled (const std::string& root, const std::string& valid, std::size_t hugeSize)
{
    return {
        { "deep", nested (root, 200000) },
        { "huge", larger (root, hugeSize + 1) },
        { "cut", valid.substr (0, valid.size() / 2) },
        { "binary", binary (4096, 29) },
        { "wrong root", "<SomethingElse>" + valid + "</SomethingElse>" },
        { "empty", "" },
    };
}

std::string stateChunk (const std::string& xmlText)
{
    std::string chunk = "VC2!";
    const auto length = (juce::uint32) xmlText.size();

    for (int shift = 0; shift < 32; shift += 8)
        chunk += (char) ((length >> shift) & 0xff);

    chunk += xmlText;
    chunk += '\0';
    return chunk;
}

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

Mutator::Mutator (std::string text, std::uint32_t seed)
    : original (std::move (text)), state (0x9e3779b97f4a7c15ull ^ seed)
{
}

int Mutator::pick (int count)
{
    // xorshift64*: the same damage on every machine and every run.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (int) (((state * (std::uint64_t) 0x2545f4914f6cdd1d) >> 33) % (std::uint64_t) count);
}

std::size_t Mutator::position (const std::string& text)
{
    return text.empty() ? 0 : (std::size_t) pick ((int) text.size() + 1);
}

std::string Mutator::next()
{
    static const char* const markup[] = { "<", ">", "/>", "</", "\"", "'", "&", "&amp;", "&#x41;", "&#0;", "&lt",
                                          "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!DOCTYPE a [<!ENTITY e \"&e;\">]>",
                                          "=", " ", "\r\n", "\xc3", "\xff", "<?pi?>", "<!---->" };
    constexpr int numMarkup = (int) (sizeof (markup) / sizeof (markup[0]));
    auto text = original;

    for (int edits = 1 + pick (3); --edits >= 0;)
    {
        const auto at = position (text);

        switch (pick (8))
        {
            case 0: if (at < text.size()) text[at] = (char) (text[at] ^ (1 << pick (8))); break;
            case 1: text.insert (at, 1, (char) pick (256)); break;
            case 2: text.erase (at, (std::size_t) pick (16)); break;
            case 3: text.insert (at, text.substr (position (text), (std::size_t) pick (64))); break;
            case 4: text.resize (at); break;
            case 5: text.insert (at, pick (numMarkup + 1) == numMarkup ? std::string (1, '\0') : std::string (markup[pick (numMarkup)])); break;
            case 6: text.insert (at, nested ("n", 1 + pick (100), pick (2) == 0).substr (3)); break;
            default:
            {
                // A span moved elsewhere: tags end up out of order.
                const auto from = position (text);
                const auto span = text.substr (from, (std::size_t) pick (32));
                text.erase (from, span.size());
                text.insert (position (text), span);
                break;
            }
        }
    }

    return text;
}

int depthOf (const juce::XmlElement& root)
{
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    int deepest = 0;

    while (! pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);

        for (const auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }

    return deepest;
}
} // namespace HostileDocuments
