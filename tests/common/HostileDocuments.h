#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// Hostile and unlucky inputs for the readers of outside data: documents
// nested far deeper than any format needs, documents past the size limits,
// cut, binary and empty ones, and a seeded mutator that damages a valid
// document in the ways a disk, a transfer or an attacker would.
namespace HostileDocuments
{
// depth nested elements named tag inside a root element (so depth + 1 levels),
// written without spaces: "<root><a><a>...</a></a></root>". With closed =
// false the end tags are left off, as a file cut short would leave them.
std::string nested (const std::string& root, int depth, bool closed = true, const std::string& tag = "a");

// A well-formed document of at least size bytes: a root element holding a
// comment of filler.
std::string larger (const std::string& root, std::size_t size);

// Pseudo-random bytes, zero bytes among them.
std::string binary (std::size_t size, std::uint32_t seed);

struct Case
{
    std::string what;  // "deep", "huge", "cut", "binary", "wrong root", "empty"
    std::string bytes;
};

// The document valid (whose root element is root) spoiled each way: nested
// 200,000 levels deep (1.2 MB), larger than hugeSize, cut in the middle,
// binary, with another root element, and empty.
std::vector<Case> spoiled (const std::string& root, const std::string& valid, std::size_t hugeSize);

// The text wrapped as JUCE wraps a processor's state element for the host:
// "VC2!", the text's length (little-endian), the text, a zero byte.
std::string stateChunk (const std::string& xmlText);

// The bytes a file holds, to compare with the bad bytes that must have stayed
// on disk; empty for a file that cannot be read.
std::string fileBytes (const juce::File& file);

// One damaged copy of a document at a time, the same sequence for the same
// seed: bytes flipped, inserted, deleted, a span duplicated or moved, the
// text cut, markup characters and nesting inserted.
class Mutator
{
public:
    Mutator (std::string original, std::uint32_t seed);

    std::string next();

private:
    int pick (int count);
    std::size_t position (const std::string& text);

    std::string original;
    std::uint64_t state;
};

// The depth of the deepest element below and including root, found without recursion.
int depthOf (const juce::XmlElement& root);
} // namespace HostileDocuments
