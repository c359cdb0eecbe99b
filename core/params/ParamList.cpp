#include "core/params/ParamList.h"

#include "core/settings/DataFolder.h"
#include "core/settings/SettingsFileNotices.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/XmlFileFormat.h"

namespace
{
bool hasFileRoot (const juce::XmlElement& root)
{
    return root.getTagName() == XmlFileFormat::rootTag;
}

juce::String notOurRoot()
{
    return "its root element is not \"" + juce::String (XmlFileFormat::rootTag) + "\"";
}
} // namespace

ParamList::ParamList (int countToUse)
    : parameters ((size_t) juce::jmax (0, countToUse)),
      fileTexts ((size_t) juce::jmax (0, countToUse))
{
}

ParamList::~ParamList() = default;

void ParamList::set (int index, std::unique_ptr<Parameter> parameter)
{
    if (! isValidIndex (index))
        return;

    parameters[(size_t) index] = std::move (parameter);
    fileTexts[(size_t) index] = {};
}

Parameter* ParamList::getParameter (int index) const
{
    if (isValidIndex (index) && parameters[(size_t) index] != nullptr)
        return parameters[(size_t) index].get();

    return &getInvalidParameter();
}

void ParamList::initSnapValues()
{
    for (int i = 0; i < size(); ++i)
    {
        auto* p = parameters[(size_t) i].get();

        if (p == nullptr)
            break;

        if (p->getNumSteps() == 0)
            p->setDefaultSnapValues();
    }
}

void ParamList::markRateDependentChanged()
{
    // The value itself is unchanged, so the host, which has it, is not told
    // it again: a notice would be an edit nobody made.
    for (auto& p : parameters)
        if (p != nullptr && (p->getFlags() & (int) ParameterFlags::sampleRateDependent) != 0)
            p->addChangeFlags (ParameterChangeBits::allValueBits & ~ParameterChangeBits::host);
}

void ParamList::addChangeFlagsToAll (int mask)
{
    for (auto& p : parameters)
        if (p != nullptr)
            p->addChangeFlags (mask);
}

int ParamList::getIntValue (int index) const
{
    return getParameter (index)->getValueAsInt();
}

bool ParamList::testAndClearChangeFlags (int index, int mask)
{
    return getParameter (index)->testAndClearChangeFlags (mask);
}

float ParamList::getFactoryDefaultNormalised (int index) const
{
    const auto* p = getParameter (index);
    return p->normalise (p->getFactoryDefault());
}

bool ParamList::textToNormalised (int index, const juce::String& text, float& out) const
{
    return getParameter (index)->textToNormalised (text, out);
}

bool ParamList::isStored (int index) const
{
    const auto* p = parameters[(size_t) index].get();
    return p != nullptr && (p->getFlags() & (int) ParameterFlags::notStored) == 0;
}

bool ParamList::readValueFromXml (int index, const juce::XmlElement& element)
{
    auto* p = parameters[(size_t) index].get();

    if (p == nullptr)
        return false;

    if (auto* child = XmlFileFormat::findChild (element, p->getId()))
        return p->setValueFromText (child->getAllSubText());

    return false;
}

void ParamList::readValuesFromXml (const juce::XmlElement& element)
{
    for (int i = 0; i < size(); ++i)
        readValueFromXml (i, element);
}

void ParamList::writeValuesToXml (juce::XmlElement& element) const
{
    for (int i = 0; i < size(); ++i)
    {
        if (! isStored (i))
            continue;

        const auto* p = parameters[(size_t) i].get();
        const auto text = p->getText();

        if (auto* child = XmlFileFormat::findChild (element, p->getId()))
        {
            // Keep nested elements, replace the text.
            for (int k = child->getNumChildElements(); --k >= 0;)
                if (child->getChildElement (k)->isTextElement())
                    child->removeChildElement (child->getChildElement (k), true);

            child->addTextElement (text);
        }
        else
        {
            element.createNewChildElement (p->getId())->addTextElement (text);
        }
    }
}

bool ParamList::hasUnsavedChange (int index) const
{
    if (! isValidIndex (index) || parameters[(size_t) index] == nullptr)
        return false;

    const auto& known = fileTexts[(size_t) index];
    return known.isEmpty() || parameters[(size_t) index]->getText() != known;
}

void ParamList::rememberFileTexts()
{
    for (int i = 0; i < size(); ++i)
        if (auto* p = parameters[(size_t) i].get())
            fileTexts[(size_t) i] = p->getText();
}

bool ParamList::loadFromFile (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    const auto file = DataFolder::getFile (name);

    if (! DataFolder::ensureExists())
        return false;

    // A whole file is read without another process's lock: every write
    // replaces it whole.
    auto document = XmlFileFormat::read (file, BoundedXml::settingsFile);

    if (document.result == XmlFileFormat::ReadResult::missing)
    {
        // Looked at again under the lock, so that two instances starting
        // together do not both create it.
        const SharedFileLock lock (file);

        if (! lock.isLocked())
        {
            SettingsFileNotices::notSaved (file, lock.getProblem());
            return false;
        }

        document = XmlFileFormat::read (file, BoundedXml::settingsFile);

        if (document.result == XmlFileFormat::ReadResult::missing)
            return saveToFile (name);
    }

    switch (document.result)
    {
        // Left as it is until the next save moves it aside.
        case XmlFileFormat::ReadResult::unreadable:
            SettingsFileNotices::cannotRead (file, document.problem);
            return false;

        // Made above when it was missing, or that failed and was told.
        case XmlFileFormat::ReadResult::missing:
            return false;

        case XmlFileFormat::ReadResult::parsed:
            break;
    }

    const auto& root = document.root;

    if (! hasFileRoot (*root))
    {
        SettingsFileNotices::cannotRead (file, notOurRoot());
        return false;
    }

    SettingsFileNotices::readFine (file);

    for (int i = 0; i < size(); ++i)
    {
        auto* p = parameters[(size_t) i].get();

        if (p == nullptr)
            continue;

        // A change that has not reached the file yet is newer than the file.
        const auto& known = fileTexts[(size_t) i];

        if (known.isNotEmpty() && p->getText() != known)
            continue;

        readValueFromXml (i, *root);
        fileTexts[(size_t) i] = p->getText();
    }

    return true;
}

std::unique_ptr<juce::XmlElement> ParamList::readForRewrite (const juce::File& file)
{
    auto document = XmlFileFormat::read (file, BoundedXml::settingsFile);

    if (document.result == XmlFileFormat::ReadResult::parsed && hasFileRoot (*document.root))
        return std::move (document.root);

    // A file that cannot be used is kept under a dated name, never overwritten.
    if (document.result != XmlFileFormat::ReadResult::missing)
    {
        const auto why = document.result == XmlFileFormat::ReadResult::unreadable
                             ? "it cannot be parsed: " + document.problem
                             : notOurRoot();

        if (! XmlFileFormat::moveAside (file, "Settings file", why))
        {
            SettingsFileNotices::notSaved (file, why + ", and it could not be set aside");
            return nullptr;
        }
    }

    return std::make_unique<juce::XmlElement> (XmlFileFormat::rootTag);
}

bool ParamList::saveToFile (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    const auto file = DataFolder::getFile (name);

    if (const auto why = DataFolder::prepare())
    {
        SettingsFileNotices::notSaved (file, *why);
        return false;
    }

    const SharedFileLock lock (file);

    if (! lock.isLocked())
    {
        SettingsFileNotices::notSaved (file, lock.getProblem());
        return false;
    }

    auto root = readForRewrite (file);

    if (root == nullptr)
        return false;

    // Settings this list has not changed since it last saw the file take what
    // the file holds now: another instance may have changed them.
    for (int i = 0; i < size(); ++i)
    {
        auto* p = parameters[(size_t) i].get();

        if (p == nullptr || hasUnsavedChange (i))
            continue;

        readValueFromXml (i, *root);
        fileTexts[(size_t) i] = p->getText();
    }

    writeValuesToXml (*root);

    // The values stay as they are in memory either way, and the next save
    // tries them again.
    if (const auto written = XmlFileFormat::writeWhole (*root, file, XmlFileFormat::configFileLimits()); ! written)
    {
        SettingsFileNotices::notSaved (file, written.getProblem());
        return false;
    }

    SettingsFileNotices::savedFine (file);
    rememberFileTexts();
    return true;
}
