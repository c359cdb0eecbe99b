#include "core/settings/GlobalSettings.h"

#include "core/settings/DataFolder.h"
#include "core/settings/DataFolderClaim.h"
#include "core/settings/PathBytes.h"
#include "core/settings/SettingsFileNotices.h"
#include "core/settings/SharedFileLock.h"
#include "core/settings/XmlFileFormat.h"

#include <memory>
#include <vector>

std::atomic<int> GlobalSettings::generation { 0 };

namespace
{
struct UnwrittenSetting
{
    juce::String section, key, value;
};

// Everything below is guarded by the tree lock.
struct SettingsState
{
    std::unique_ptr<juce::XmlElement> tree;
    juce::File treeFile;            // the file the tree belongs to
    juce::int64 settingsFileTime = 0; // file time at the last successful load
    juce::int64 lookedAtFileTime = 0; // file time at the last look, successful or not
    bool lookedAtFile = false;
    std::vector<UnwrittenSetting> unwritten;
};

SettingsState& state()
{
    static SettingsState s;
    return s;
}

void forgetOtherFile (const juce::File& file)
{
    auto& s = state();

    if (s.treeFile != file)
    {
        s.tree.reset();
        s.unwritten.clear();
        s.treeFile = file;
        s.settingsFileTime = 0;
        s.lookedAtFile = false;
    }
}

void applyUnwritten()
{
    for (const auto& u : state().unwritten)
        GlobalSettings::setAttribute (u.section, u.key, u.value);
}

void rememberUnwritten (const juce::String& section, const juce::String& key, const juce::String& value)
{
    auto& list = state().unwritten;

    for (auto& u : list)
    {
        if (u.section == section && u.key == key)
        {
            u.value = value;
            return;
        }
    }

    list.push_back ({ section, key, value });
}

// Puts one attribute back as it was before a change that was refused.
struct AttributeUndo
{
    juce::String section, key;
    bool hadSection = false, hadKey = false;
    juce::String oldValue;

    static AttributeUndo record (const juce::XmlElement& tree, const juce::String& section, const juce::String& key)
    {
        AttributeUndo undo { section, key, false, false, {} };

        if (const auto* element = XmlFileFormat::findChild (tree, section))
        {
            undo.hadSection = true;
            undo.hadKey = element->hasAttribute (key);
            undo.oldValue = element->getStringAttribute (key);
        }

        return undo;
    }

    void apply (juce::XmlElement& tree) const
    {
        auto* element = XmlFileFormat::findChild (tree, section);

        if (element == nullptr)
            return;

        if (! hadSection)
            tree.removeChildElement (element, true);
        else if (! hadKey)
            element->removeAttribute (key);
        else
            element->setAttribute (key, oldValue);
    }
};

bool hasProductRoot (const juce::XmlElement* root)
{
    return root != nullptr && root->getTagName() == GlobalSettings::rootTag;
}

enum class Outcome
{
    loaded,       // tree replaced by the file's content (or an empty root for a missing file)
    foreignRoot,  // tree replaced by a document with another root: readable, not ours to write
    unreadable,   // file refused by the bounded reader, or no data folder: tree unchanged
};

struct Load
{
    Outcome outcome;
    juce::String problem; // why a file that exists cannot be used
};

// Reads the file into the tree; caller holds the tree lock and the process's
// preset-file lock (a whole file is read: no other process's lock is needed).
Load loadLocked (const juce::File& file)
{
    auto& s = state();
    forgetOtherFile (file);

    if (! DataFolder::ensureExists())
        return { Outcome::unreadable, {} };

    auto document = XmlFileFormat::read (file, BoundedXml::settingsFile);
    const auto time = DataFolder::getFileTime (file);

    s.lookedAtFile = true;
    s.lookedAtFileTime = time;

    if (document.result == XmlFileFormat::ReadResult::unreadable)
    {
        SettingsFileNotices::cannotRead (file, document.problem);
        return { Outcome::unreadable, "it cannot be parsed: " + document.problem };
    }

    const bool missing = document.result == XmlFileFormat::ReadResult::missing;
    const bool ours = missing || hasProductRoot (document.root.get());
    s.tree = missing ? std::make_unique<juce::XmlElement> (GlobalSettings::rootTag) : std::move (document.root);
    applyUnwritten();

    if (! ours)
    {
        const auto why = "its root element is not \"" + juce::String (GlobalSettings::rootTag) + "\"";
        SettingsFileNotices::cannotRead (file, why);
        return { Outcome::foreignRoot, why };
    }

    SettingsFileNotices::readFine (file);
    s.settingsFileTime = time;
    return { Outcome::loaded, {} };
}

bool isUpToDate (const juce::File& file)
{
    const auto& s = state();

    if (s.tree == nullptr || s.treeFile != file || ! s.lookedAtFile)
        return false;

    // Still missing since the last look: nothing new to read.
    if (! file.exists())
        return s.lookedAtFileTime == 0;

    return file.existsAsFile() && DataFolder::getFileTime (file) == s.lookedAtFileTime;
}
} // namespace

juce::CriticalSection& GlobalSettings::getTreeLock()
{
    static juce::CriticalSection lock;
    return lock;
}

bool GlobalSettings::loadFromFile (const juce::String& name, juce::File& path)
{
    const juce::ScopedLock treeLock (getTreeLock());

    if (! DataFolder::ensureExists())
        return false;

    path = DataFolder::getFile (name);

    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());
    return loadLocked (path).outcome == Outcome::loaded;
}

bool GlobalSettings::findAttribute (const juce::String& section, const juce::String& key,
                                    const juce::String& fallbackKey, juce::String& out)
{
    const juce::ScopedLock treeLock (getTreeLock());
    const auto& tree = state().tree;

    if (tree == nullptr)
        return false;

    auto* element = XmlFileFormat::findChild (*tree, section);

    if (element == nullptr || element->getNumAttributes() == 0)
        return false;

    if (element->hasAttribute (key))
    {
        out = element->getStringAttribute (key);
        return true;
    }

    if (fallbackKey.isNotEmpty() && element->hasAttribute (fallbackKey))
    {
        out = element->getStringAttribute (fallbackKey);
        return true;
    }

    return false;
}

void GlobalSettings::setAttribute (const juce::String& section, const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock treeLock (getTreeLock());
    auto& tree = state().tree;

    if (tree == nullptr || ! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return;

    auto* element = XmlFileFormat::findChild (*tree, section);

    if (element == nullptr)
        element = tree->createNewChildElement (section);

    element->setAttribute (key, value);
}

void GlobalSettings::release()
{
    const juce::ScopedLock treeLock (getTreeLock());
    state().tree.reset();
    state().lookedAtFile = false;
}

void GlobalSettings::reloadIfChanged (const juce::File& file)
{
    const juce::ScopedLock treeLock (getTreeLock());

    if (isUpToDate (file))
        return;

    // While an import replaces the data folder's entries the file may be
    // missing for a moment: what was read stays until the import has ended,
    // and the next look reads what it left.
    if (state().tree != nullptr && state().treeFile == file
        && DataFolderClaim::whatClaims (PathBytes::folderOf (PathBytes::of (file))).has_value())
        return;

    const juce::ScopedLock fileLock (SharedFileLock::getProcessLock());

    if (loadLocked (file).outcome == Outcome::loaded)
        ++generation;
}

bool GlobalSettings::getSetting (const juce::File& file, const juce::String& section, const juce::String& key,
                                 const juce::String& fallbackKey, juce::String& out)
{
    const juce::ScopedLock treeLock (getTreeLock());

    if (state().tree == nullptr || state().treeFile != file)
        reloadIfChanged (file);

    if (state().tree == nullptr)
        return false;

    return findAttribute (section, key, fallbackKey, out);
}

bool GlobalSettings::setSetting (const juce::File& file, const juce::String& section, const juce::String& key,
                                 const juce::String& value)
{
    if (! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return false;

    const juce::ScopedLock treeLock (getTreeLock());
    auto& s = state();

    {
        juce::String stored;

        // Already in the file; not so while changes wait to be written (this
        // one may be among them): they go out with this write.
        if (s.tree != nullptr && s.treeFile == file && s.unwritten.empty() && findAttribute (section, key, {}, stored)
            && stored == value)
            return true;
    }

    bool written = false, refused = false;
    juce::String problem;

    {
        const SharedFileLock fileLock (file);

        // Always read the file afresh under the lock: another instance or process
        // may have stored presets or settings since the last look, even within the
        // resolution of the file time. Without the lock (another process held it)
        // it is read all the same, and the instance goes on with what it read;
        // but not while the data folder is claimed (an import replacing it):
        // the file may be missing for a moment, and the tree stays as it is.
        const auto load = fileLock.isClaimed() ? Load { Outcome::unreadable, {} } : loadLocked (file);
        auto outcome = load.outcome;

        // A file that cannot be used would make every settings write fail for
        // good: it is kept under a dated name and the settings start afresh.
        if (fileLock.isLocked() && outcome != Outcome::loaded && load.problem.isNotEmpty()
            && XmlFileFormat::moveAside (file, "Settings file", load.problem))
        {
            s.tree = std::make_unique<juce::XmlElement> (rootTag);
            applyUnwritten();
            outcome = Outcome::loaded;
        }

        if (s.tree == nullptr)
        {
            // Nothing could be read: hold the value in memory all the same.
            forgetOtherFile (file);
            s.tree = std::make_unique<juce::XmlElement> (rootTag);
            applyUnwritten();
        }

        const auto undo = AttributeUndo::record (*s.tree, section, key);
        setAttribute (section, key, value);

        // A file that could neither be read nor moved aside is left alone, and
        // so is one whose lock another process holds.
        if (! fileLock.isLocked())
        {
            problem = fileLock.getProblem();
        }
        else if (outcome == Outcome::loaded)
        {
            const auto result = XmlFileFormat::writeWhole (*s.tree, file, XmlFileFormat::configFileLimits());
            written = static_cast<bool> (result);
            refused = result.wasRefused();
            problem = result.getProblem();

            // Kept, the change would be refused with every later write too.
            if (refused)
                undo.apply (*s.tree);
        }
        else if (load.problem.isNotEmpty())
        {
            problem = load.problem + ", and it could not be set aside";
        }
        else
        {
            problem = DataFolder::prepare().value_or ("the data folder could not be made");
        }
    }

    if (written)
    {
        s.unwritten.clear();
        SettingsFileNotices::savedFine (file);
    }
    else if (refused)
    {
        SettingsFileNotices::refused (file, problem);
    }
    else
    {
        rememberUnwritten (section, key, value);
        SettingsFileNotices::notSaved (file, problem);
    }

    ++generation;
    return written;
}

juce::int64 GlobalSettings::getSettingsFileTime()
{
    const juce::ScopedLock treeLock (getTreeLock());
    return state().settingsFileTime;
}

int GlobalSettings::getNumUnwrittenSettings()
{
    const juce::ScopedLock treeLock (getTreeLock());
    return (int) state().unwritten.size();
}
