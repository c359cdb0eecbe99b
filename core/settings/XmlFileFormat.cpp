#include "core/settings/XmlFileFormat.h"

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

bool XmlFileFormat::writeWhole (const juce::XmlElement& root, const juce::File& target)
{
    if (target == juce::File())
        return false;

    juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        root.writeTo (out, getTextFormat());
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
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
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S");
    auto target = file.getSiblingFile (file.getFileName() + "." + stamp + ".bak");

    if (target.exists())
        target = target.getNonexistentSibling (true);

    const auto subject = what + " \"" + file.getFullPathName() + "\"";

    if (! file.existsAsFile() || ! file.moveFileTo (target))
    {
        juce::Logger::writeToLog (subject + " cannot be used (" + why + ") and could not be moved aside");
        return false;
    }

    juce::Logger::writeToLog (subject + " could not be used (" + why + "): kept as \"" + target.getFileName()
                              + "\", starting a fresh one");
    return true;
}
