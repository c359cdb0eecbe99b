#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// How the plug-in reads and writes every XML file of its data folder: the
// default header naming "UTF-8", lines wrapped at 255 characters and "\r\n"
// line ends, and a file is only ever replaced whole, never rewritten in place.
class XmlFileFormat
{
public:
    // The root element of every XML file of the data folder.
    static constexpr const char* rootTag = "SableMoorLabs";

    // The first child element with exactly that tag name (JUCE's own lookup
    // ignores case), or null.
    static juce::XmlElement* findChild (const juce::XmlElement& parent, const juce::String& tagName);

    static const juce::XmlElement::TextFormat& getTextFormat();

    // The document as it is written to a file, header included.
    static juce::String toText (const juce::XmlElement& root);

    // Writes the document to a temporary file next to the target and renames
    // it over the target, so that a crash or a full disk mid-write leaves the
    // old file intact. True when the target now holds the document.
    static bool writeWhole (const juce::XmlElement& root, const juce::File& target);

    enum class ReadResult
    {
        missing,    // no file at that path
        parsed,     // a document with a root element
        unreadable  // the file exists but holds no well-formed document
    };

    // Parses the whole file. root receives the document element when parsed.
    static ReadResult read (const juce::File& file, std::unique_ptr<juce::XmlElement>& root);
};
