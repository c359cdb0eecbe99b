#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

#include "core/params/InvalidParameter.h"
#include "core/params/Parameter.h"

/**
    An owning list of parameters addressed by index. Every accessor takes a bad
    index (or an empty slot) to the process-wide placeholder, whose writes are
    ignored, so callers never hold a null parameter and never change anything
    through a bad index.

    The list also reads and writes its values as the text content of XML
    elements named after the parameter ids: the format of "global.conf".
    Files are shared with other instances and processes, so saving re-reads the
    file under the shared-file lock and replaces only what this list changed
    since it last agreed with the file; everything else in the file (values
    another instance stored meanwhile, foreign elements) is kept.

    No lock of its own. The file functions run on the host's thread (a
    processor's construction) or the message thread (the editor), and wait
    for another process's lock of the file only briefly (SharedFileLock).
*/
class ParamList
{
public:
    explicit ParamList (int count);
    virtual ~ParamList();

    // The parameter takes the slot, deleting the one that held it. For an index
    // outside the list the parameter is deleted and nothing changes.
    virtual void set (int index, std::unique_ptr<Parameter> parameter);

    int size() const noexcept { return (int) parameters.size(); }
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < size(); }

    // Never null: the placeholder for a bad index or an empty slot.
    Parameter* getParameter (int index) const;
    Parameter& operator[] (int index) const { return *getParameter (index); }

    // Calls setDefaultSnapValues on every continuous parameter, in index order,
    // stopping at the first empty slot.
    void initSnapValues();

    // Raises the value bits of every sample-rate dependent parameter but the
    // host notice (the value has not changed).
    void markRateDependentChanged();

    void addChangeFlagsToAll (int mask);

    int getIntValue (int index) const;
    bool testAndClearChangeFlags (int index, int mask);
    float getFactoryDefaultNormalised (int index) const;
    bool textToNormalised (int index, const juce::String& text, float& out) const;

    // Each parameter takes the whole text of the first child named by its id;
    // missing children and texts that do not parse leave the value alone.
    void readValuesFromXml (const juce::XmlElement& element);

    // Each stored parameter's text replaces the text of the first child named
    // by its id (nested elements stay), or goes into a new child appended last.
    void writeValuesToXml (juce::XmlElement& element) const;

    // Reads the named file of the data folder through the bounded reader
    // (BoundedXml::settingsFile). A file that it refuses (nested too deep, too
    // large, cut, binary) or that has another root than "SableMoorLabs" is
    // neither read nor rewritten (false); a missing file is created with the
    // current values (under the file's SharedFileLock: when another process
    // holds it, nothing is made and the user is told). Values changed here and
    // not yet saved are kept.
    bool loadFromFile (const juce::String& name);

    // Stores the values in the named file of the data folder (created when
    // needed). Only the parameters changed since the list last read or wrote the
    // file are taken from this list; the others take the file's value, so a
    // value another instance stored meanwhile is not reverted. Every stored
    // parameter's text is then written and the file replaced whole. A file that
    // cannot be read or has another root is first moved aside under a dated
    // name (see XmlFileFormat::moveAside) and a fresh one started. False when
    // the folder or the file cannot be written, or such a file cannot be moved,
    // or another process held the file's lock (SharedFileLock); each is told
    // to the user (SettingsFileNotices).
    bool saveToFile (const juce::String& name);

    // True when the parameter's text differs from what the list last read from
    // or wrote to its file.
    bool hasUnsavedChange (int index) const;

private:
    // The file's document to rewrite, or a fresh root once an unusable file
    // is moved aside; null when it could not be moved.
    static std::unique_ptr<juce::XmlElement> readForRewrite (const juce::File& file);
    bool isStored (int index) const;
    bool readValueFromXml (int index, const juce::XmlElement& element);
    void rememberFileTexts();

    std::vector<std::unique_ptr<Parameter>> parameters;

    // Each parameter's text as the list last read it from or wrote it to its
    // file; empty while the list has not seen the file.
    std::vector<juce::String> fileTexts;

    JUCE_DECLARE_NON_COPYABLE (ParamList)
};
