#pragma once

#include "core/settings/BoundedXml.h"
#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <memory>

// How the plug-in reads and writes every XML file of its data folder: the
// default header naming "UTF-8", lines wrapped at 255 characters and "\r\n"
// line ends, and a file is only ever replaced whole, never rewritten in place
// (through VerifiedFileWriter), and never with a document that its own
// reader would refuse.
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

    // The limits every reader of a config file holds to: the settings store
    // and the user preset file both read the product's file, the settings
    // store and the global settings list "global.conf". What is written into
    // one must pass all of them.
    static BoundedXml::Limits configFileLimits();

    // Replaces the target whole with the document. Its text is first read
    // through the bounded reader with readerLimits: a document the plug-in
    // would refuse to read back (more names, bytes or levels than the limits
    // allow) is refused and nothing is written. Otherwise it goes through
    // VerifiedFileWriter: read back and compared before it takes the old
    // file's place, which it leaves byte for byte as it was when it fails.
    [[nodiscard]] static WriteResult writeWhole (const juce::XmlElement& root, const juce::File& target,
                                                 const BoundedXml::Limits& readerLimits);

    enum class ReadResult
    {
        missing,    // no file at that path
        parsed,     // a document with a root element
        unreadable  // the file exists but the bounded reader refuses it (see BoundedXml)
    };

    struct Document
    {
        ReadResult result = ReadResult::missing;
        std::unique_ptr<juce::XmlElement> root; // when parsed
        juce::String problem;                   // why, when unreadable
    };

    // Reads the whole file through the bounded reader: a file nested too deep,
    // too large, cut or binary is unreadable, never a crash.
    [[nodiscard]] static Document read (const juce::File& file, const BoundedXml::Limits& limits);

    // Renames a file that cannot be used to a dated name beside it ("<name>.YYYY-MM-DD_hh-mm-ss.bak", another
    // free name when that is taken), so that nothing in it is lost when a
    // fresh one is started, and says so in the log (what, for example
    // "Settings file", its path, why, and the name it is kept under) and to
    // the user (SettingsFileNotices). False when it could not be moved; it is
    // then left as it is (and that is logged too). Caller holds the file's
    // SharedFileLock.
    static bool moveAside (const juce::File& file, const juce::String& what, const juce::String& why);
};
