#include "core/settings/XmlFileFormat.h"

#include "core/settings/PathBytes.h"
#include "core/settings/SettingsFileNotices.h"
#include "core/settings/VerifiedFileWriter.h"

#include <string>

#include <sys/stat.h>


namespace
{
juce::XmlElement::TextFormat makeTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.addDefaultHeader = true;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 255;
    format.newLineChars = "\r\n";
    return format;
}
} // namespace

const juce::XmlElement::TextFormat& XmlFileFormat::getTextFormat()
{
    static const juce::XmlElement::TextFormat format = makeTextFormat();
    return format;
}

juce::XmlElement* XmlFileFormat::findChild (const juce::XmlElement& parent, const juce::String& tagName)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName() == tagName)
            return child;

    return nullptr;
}

juce::String XmlFileFormat::toText (const juce::XmlElement& root)
{
    return root.toString (getTextFormat());
}

BoundedXml::Limits XmlFileFormat::configFileLimits()
{
    const auto& a = BoundedXml::settingsFile;
    const auto& b = BoundedXml::userPresetFile;
    return { juce::jmin (a.maxBytes, b.maxBytes), juce::jmin (a.maxDepth, b.maxDepth),
             juce::jmin (a.maxNames, b.maxNames), a.invalidUtf8AsLatin1 && b.invalidUtf8AsLatin1 };
}

WriteResult XmlFileFormat::writeWhole (const juce::XmlElement& root, const juce::File& target,
                                       const BoundedXml::Limits& readerLimits)
{
    if (target == juce::File())
        return WriteResult::failed ("no file was named");

    const auto text = toText (root);
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    // Written, it would be refused at the next start, and everything in it
    // with it: the change is refused now instead.
    const auto readBack = BoundedXml::parseBytes (bytes, size, readerLimits);

    if (const auto* refusal = BoundedXml::getRefusal (readBack))
        return WriteResult::refused ("the file would then hold more than the plug-in reads back ("
                                     + refusal->reason + ")");

    return VerifiedFileWriter::replaceFile (target, bytes, size);
}

XmlFileFormat::Document XmlFileFormat::read (const juce::File& file, const BoundedXml::Limits& limits)
{
    Document document;

    if (! file.exists())
        return document;

    auto parsed = BoundedXml::parseFile (file, limits);

    if (const auto* refusal = BoundedXml::getRefusal (parsed))
    {
        document.result = ReadResult::unreadable;
        document.problem = refusal->reason;
        return document;
    }

    document.result = ReadResult::parsed;
    document.root = BoundedXml::takeElement (parsed);
    return document;
}

bool XmlFileFormat::moveAside (const juce::File& file, const juce::String& what, const juce::String& why)
{
    // Named on the bytes of the path (see PathBytes): a folder whose name is no
    // UTF-8 gets the copy beside the file, not somewhere a cut path leads.
    const auto path = PathBytes::of (file);
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S").toStdString();
    const auto stem = path + "." + stamp;
    auto target = stem + ".bak";
    struct stat info;

    for (int number = 2; ::lstat (target.c_str(), &info) == 0 && number < 1000; ++number)
        target = stem + " (" + std::to_string (number) + ").bak";

    const auto subject = what + " \"" + PathBytes::readable (path) + "\"";
    const auto copy = PathBytes::toFile (target);

    if (! file.existsAsFile() || ! copy.has_value() || ::lstat (target.c_str(), &info) == 0
        || ::rename (path.c_str(), target.c_str()) != 0)
    {
        juce::Logger::writeToLog (subject + " cannot be used (" + why + ") and could not be moved aside");
        return false;
    }

    juce::Logger::writeToLog (subject + " could not be used (" + why + "): kept as \""
                              + PathBytes::readable (PathBytes::nameOf (target)) + "\", starting a fresh one");
    SettingsFileNotices::setAside (file, *copy, why);
    return true;
}
