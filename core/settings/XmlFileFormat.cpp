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

XmlFileFormat::ReadResult XmlFileFormat::read (const juce::File& file, std::unique_ptr<juce::XmlElement>& root)
{
    root.reset();

    if (! file.exists())
        return ReadResult::missing;

    if (file.isDirectory())
        return ReadResult::unreadable;

    juce::XmlDocument document (file);
    root = document.getDocumentElement();

    return root != nullptr ? ReadResult::parsed : ReadResult::unreadable;
}
