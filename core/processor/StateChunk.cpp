#include "core/processor/StateChunk.h"

namespace
{
// JUCE's AudioProcessor::copyXmlToBinary writes this first ("VC2!").
constexpr juce::uint32 envelopeMagic = 0x21324356;
constexpr int headerBytes = 8;
} // namespace

namespace StateChunk
{
Decoded decode (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != envelopeMagic)
        return NotAState {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declared = (std::size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = (std::size_t) (sizeInBytes - headerBytes);

    // A length past the end is a cut chunk: what is there is read, as JUCE does.
    auto result = BoundedXml::parseBytes (bytes + headerBytes, juce::jmin (declared, available), BoundedXml::stateChunk);

    if (auto* refusal = BoundedXml::getRefusal (result))
        return std::move (*refusal);

    return BoundedXml::takeElement (result);
}
} // namespace StateChunk
