#include "core/presets/UserPresetFile.h"

#include "core/settings/DataFolder.h"
#include "core/settings/ImportRecovery.h"
#include "core/presets/ParamManager.h"
#include "core/presets/PresetSlot.h"
#include "core/settings/SettingsFileNotices.h"
#include "core/settings/XmlFileFormat.h"

namespace
{
const juce::String rootTag (XmlFileFormat::rootTag);
const juce::String presetsTag ("presets");
const juce::String presetTag ("preset");
const juce::String numberAttribute ("_No_");
const juce::String nameAttribute ("_Name_");
const juce::String deletedAttribute ("_Deleted_");

juce::XmlElement* findPresetsElement (juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (presetsTag))
            return child;

    return nullptr;
}

bool isPresetElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase (presetTag);
}

bool isDeleted (const juce::XmlElement& element)
{
    return element.getBoolAttribute (deletedAttribute, false);
}

// A missing "_No_" counts as 0, which is no slot's number.
int programNumberOf (const juce::XmlElement& element)
{
    return element.hasAttribute (numberAttribute) ? element.getIntAttribute (numberAttribute) : 0;
}

// The first element of the program number, deleted or not: the writer only
// ever updates that one, so a slot never gets a second element.
juce::XmlElement* findFirstElementOf (juce::XmlElement& presets, int programNumber)
{
    for (auto* child : presets.getChildIterator())
        if (isPresetElement (*child) && child->hasAttribute (numberAttribute)
            && child->getIntAttribute (numberAttribute) == programNumber)
            return child;

    return nullptr;
}

// The slots a stored element may fill: the Default and the user slots. The
// factory presets after the Default come only from the program.
bool isStorableSlot (const ParamManager& manager, int slotIndex)
{
    return slotIndex == 0
        || (slotIndex >= manager.getFactorySlotCount() && slotIndex < manager.getNumSlots());
}

// The slot of an element's program number, or -1.
int slotOfElement (const ParamManager& manager, const juce::XmlElement& element)
{
    const int slot = manager.slotOfProgramNumber (programNumberOf (element));
    return slot >= 0 && slot < manager.getNumSlots() ? slot : -1;
}

// A preset read from or written to the file gives the parameters its own
// values as their defaults, as the factory presets do: a double-click and the
// default marker then go to the preset's value.
void takeValuesAsDefaults (PresetSlot& slot)
{
    slot.defaults = slot.values;
}

// Puts the stored copy back into the current slot, lets update change the slot
// further, then applies it. The preset list hears of it when the name or the
// used mark changed.
template <typename UpdateSlot>
void restoreCurrentSlot (ParamManager& manager, const PresetSlot& stored, UpdateSlot&& update)
{
    auto& slot = manager.getSlot (manager.getCurrentPreset());
    const auto oldName = slot.name;
    const bool wasUsed = slot.used;

    slot = stored;
    slot.modified = false;
    update (slot);

    if (slot.name != oldName || slot.used != wasUsed)
        manager.markPresetListChanged();

    manager.applyPreset (slot, false, true);
}
} // namespace

struct UserPresetFile::ParsedFile
{
    XmlFileFormat::ReadResult result = XmlFileFormat::ReadResult::missing;
    std::unique_ptr<juce::XmlElement> root;
    juce::String problem; // why, when unreadable
};

UserPresetFile::UserPresetFile (const juce::String& name) : fileName (name) {}

UserPresetFile::~UserPresetFile() = default;

juce::File UserPresetFile::getFile() const
{
    return DataFolder::getFile (fileName);
}

bool UserPresetFile::readFile (ParsedFile& parsed) const
{
    if (fileName.isEmpty())
    {
        parsed.result = XmlFileFormat::ReadResult::missing;
        return false;
    }

    // An import of the data folder that was cut short is set right before
    // anything is read from it; one under way elsewhere keeps the folder, and
    // what stands there is read as it is. (Reading makes no folder.)
    (void) ImportRecovery::ifInterrupted (DataFolder::getFolderBytes());

    // Bounded: a file nested too deep, too large, cut or binary is unreadable,
    // and is left for the settings store to move aside. So is anything else
    // at its place (juce::File takes a socket for a folder, so its own test
    // would send the writer's rename over it).
    auto document = XmlFileFormat::read (getFile(), BoundedXml::userPresetFile);
    parsed.result = document.result;
    parsed.root = std::move (document.root);
    parsed.problem = document.problem;

    // The presets in it are not in use: the user hears of it.
    if (parsed.result == XmlFileFormat::ReadResult::unreadable)
        SettingsFileNotices::cannotRead (getFile(), parsed.problem);

    return parsed.result == XmlFileFormat::ReadResult::parsed && parsed.root != nullptr;
}

WriteResult UserPresetFile::writeDocument (const juce::XmlElement& root) const
{
    return XmlFileFormat::writeWhole (root, getFile(), XmlFileFormat::configFileLimits());
}

//==============================================================================
void UserPresetFile::ensureStoredCopies (const ParamManager& manager)
{
    if ((int) storedSlots.size() == manager.getNumSlots())
        return;

    storedSlots.clear();
    for (int i = 0; i < manager.getNumSlots(); ++i)
        storedSlots.push_back (factoryCopy (manager, i));
}

PresetSlot UserPresetFile::factoryCopy (const ParamManager& manager, int slotIndex)
{
    PresetSlot copy = manager.getSavedSlot (slotIndex);

    // Taking in the factory presets marks their slots used; for slot 0 "used"
    // means that a Default is stored in the file, which the factory one is not.
    if (slotIndex == 0)
        copy.used = false;

    copy.modified = false;
    return copy;
}

const PresetSlot& UserPresetFile::getStoredSlot (int slotIndex) const
{
    jassert (slotIndex >= 0 && slotIndex < (int) storedSlots.size());
    return storedSlots[(size_t) slotIndex];
}

void UserPresetFile::takeStoredCopy (const ParamManager& manager, int slotIndex)
{
    ensureStoredCopies (manager);
    if (slotIndex >= 0 && slotIndex < (int) storedSlots.size())
    {
        storedSlots[(size_t) slotIndex] = manager.getSlot (slotIndex);
        storedSlots[(size_t) slotIndex].modified = false;
    }
}

void UserPresetFile::resetStoredCopyToFactory (const ParamManager& manager, int slotIndex)
{
    ensureStoredCopies (manager);
    if (slotIndex >= 0 && slotIndex < (int) storedSlots.size())
        storedSlots[(size_t) slotIndex] = factoryCopy (manager, slotIndex);
}

//==============================================================================
bool UserPresetFile::readStoredCopies (ParamManager& manager, std::vector<PresetSlot>& copies) const
{
    copies.clear();
    for (int i = 0; i < manager.getNumSlots(); ++i)
        copies.push_back (factoryCopy (manager, i));

    ParsedFile parsed;
    if (! readFile (parsed))
        return parsed.result == XmlFileFormat::ReadResult::missing;

    auto* presets = findPresetsElement (*parsed.root);
    if (presets == nullptr)
        return true;

    std::vector<bool> seen (copies.size(), false);

    for (auto* element : presets->getChildIterator())
    {
        if (! isPresetElement (*element) || isDeleted (*element))
            continue;

        const int slot = slotOfElement (manager, *element);
        if (slot < 0 || ! isStorableSlot (manager, slot) || seen[(size_t) slot])
            continue;

        seen[(size_t) slot] = true; // the writer only ever updates the first element of a slot

        auto& target = copies[(size_t) slot];
        target.setName (element->getStringAttribute (nameAttribute));

        const juce::XmlElement* values = element;
        for (auto* child : element->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (rootTag))
            {
                values = child;
                break;
            }

        manager.readPresetElement (target, *values);
        takeValuesAsDefaults (target);
        target.used = true;
        target.modified = false;
    }

    return true;
}

void UserPresetFile::loadStoredPresets (ParamManager& manager)
{
    ensureStoredCopies (manager);

    std::vector<PresetSlot> copies;
    if (readStoredCopies (manager, copies))
        storedSlots = std::move (copies);

    bool anyStored = false;
    for (int i = 0; i < manager.getNumSlots(); ++i)
    {
        if (! isStorableSlot (manager, i))
            continue;

        manager.getSlot (i) = storedSlots[(size_t) i];
        anyStored = anyStored || storedSlots[(size_t) i].used;
    }

    if (storedSlots[0].used && manager.getCurrentPreset() == 0)
    {
        manager.applyPreset (manager.getSlot (0), false, true);
        manager.getStateA() = manager.getSlot (0);
        manager.getStateB() = manager.getSlot (0);
    }

    if (anyStored)
        manager.markPresetListChanged();
}

//==============================================================================
int UserPresetFile::findFreeUserSlot (const ParamManager& manager) const
{
    const int firstUserSlot = manager.getFactorySlotCount();
    const int numSlots = manager.getNumSlots();

    ParsedFile parsed;
    if (! readFile (parsed))
    {
        // Nothing could be stored into a file that exists but does not parse.
        if (parsed.result == XmlFileFormat::ReadResult::unreadable)
            return -1;

        return firstUserSlot < numSlots ? firstUserSlot : -1;
    }

    auto* presets = findPresetsElement (*parsed.root);
    if (presets == nullptr)
        return firstUserSlot < numSlots ? firstUserSlot : -1;

    std::vector<bool> live ((size_t) numSlots, false);
    for (auto* element : presets->getChildIterator())
    {
        if (! isPresetElement (*element) || isDeleted (*element))
            continue;

        const int slot = slotOfElement (manager, *element);
        if (slot >= 0)
            live[(size_t) slot] = true;
    }

    for (int slot = firstUserSlot; slot < numSlots; ++slot)
        if (! live[(size_t) slot])
            return slot;

    return -1;
}

bool UserPresetFile::isUnreadable() const
{
    ParsedFile parsed;
    return ! readFile (parsed) && parsed.result == XmlFileFormat::ReadResult::unreadable;
}

bool UserPresetFile::isUserSlotFree (const ParamManager& manager, int slotIndex) const
{
    if (slotIndex < manager.getFactorySlotCount() || slotIndex >= manager.getNumSlots())
        return false;

    ParsedFile parsed;
    if (! readFile (parsed))
        return parsed.result == XmlFileFormat::ReadResult::missing;

    if (auto* presets = findPresetsElement (*parsed.root))
        for (auto* element : presets->getChildIterator())
            if (isPresetElement (*element) && ! isDeleted (*element) && slotOfElement (manager, *element) == slotIndex)
                return false;

    return true;
}

//==============================================================================
namespace
{
WriteResult cannotReadPresetFile (const juce::String& problem)
{
    return WriteResult::failed ("the preset file cannot be read (" + problem + ")");
}
} // namespace

WriteResult UserPresetFile::markPresetDeletedInFile (const ParamManager& manager, int slotIndex)
{
    ParsedFile parsed;
    if (! readFile (parsed))
    {
        if (parsed.result == XmlFileFormat::ReadResult::unreadable)
            return cannotReadPresetFile (parsed.problem);

        resetStoredCopyToFactory (manager, slotIndex);
        return WriteResult::written();
    }

    if (auto* presets = findPresetsElement (*parsed.root))
    {
        if (auto* element = findFirstElementOf (*presets, manager.programNumberOfSlot (slotIndex)))
        {
            element->setAttribute (deletedAttribute, 1);

            if (auto written = writeDocument (*parsed.root); ! written)
                return written;
        }
    }

    resetStoredCopyToFactory (manager, slotIndex);
    return WriteResult::written();
}

WriteResult UserPresetFile::writeSlotElement (const ParamManager& manager, int slotIndex, const PresetSlot& slot) const
{
    if (const auto why = DataFolder::prepare())
        return WriteResult::failed (*why);

    ParsedFile parsed;
    if (! readFile (parsed))
    {
        if (parsed.result == XmlFileFormat::ReadResult::unreadable)
            return cannotReadPresetFile (parsed.problem); // never replace a file we cannot read

        parsed.root = std::make_unique<juce::XmlElement> (rootTag);
    }

    auto* presets = findPresetsElement (*parsed.root);
    if (presets == nullptr)
        presets = parsed.root->createNewChildElement (presetsTag);

    const int number = manager.programNumberOfSlot (slotIndex);

    // The first element of the slot is reused even when it is marked deleted.
    auto* element = findFirstElementOf (*presets, number);

    if (element != nullptr)
    {
        if (isDeleted (*element))
            element->setAttribute (deletedAttribute, 0);

        element->setAttribute (nameAttribute, slot.name);
    }
    else
    {
        element = presets->createNewChildElement (presetTag);
        element->setAttribute (numberAttribute, juce::String (number));
        element->setAttribute (nameAttribute, slot.name);
    }

    manager.writePresetElement (slot, *element, true);

    return writeDocument (*parsed.root);
}

WriteResult UserPresetFile::saveCurrentPresetToFile (ParamManager& manager)
{
    const int current = manager.getCurrentPreset();
    if (! isStorableSlot (manager, current))
        return WriteResult::refused ("the current preset is a factory preset");

    manager.storeCurrentValues();
    auto& slot = manager.getSlot (current);

    if (auto written = writeSlotElement (manager, current, slot); ! written)
        return written;

    if (! slot.used)
    {
        slot.used = true;
        manager.markPresetListChanged();
    }

    slot.modified = false;
    takeValuesAsDefaults (slot);
    manager.applyPreset (slot, false, false); // the values stay, the defaults move
    takeStoredCopy (manager, current);
    return WriteResult::written();
}

void UserPresetFile::revertCurrentToStored (ParamManager& manager)
{
    ensureStoredCopies (manager);
    restoreCurrentSlot (manager, storedSlots[(size_t) manager.getCurrentPreset()], [] (PresetSlot&) {});
}

void UserPresetFile::reloadCurrentPresetFromFile (ParamManager& manager)
{
    ensureStoredCopies (manager);
    const int current = manager.getCurrentPreset();

    restoreCurrentSlot (manager, storedSlots[(size_t) current], [&] (PresetSlot& slot)
    {
        ParsedFile parsed;
        if (! isStorableSlot (manager, current) || ! readFile (parsed)
            || ! parsed.root->getTagName().equalsIgnoreCase (rootTag))
            return;

        auto* presets = findPresetsElement (*parsed.root);
        if (presets == nullptr)
            return;

        const int number = manager.programNumberOfSlot (current);

        for (auto* element : presets->getChildIterator())
        {
            if (isPresetElement (*element) && ! isDeleted (*element)
                && element->hasAttribute (numberAttribute)
                && element->getIntAttribute (numberAttribute) == number)
            {
                slot.setName (element->getStringAttribute (nameAttribute));
                manager.readPresetElement (slot, *element);
                takeValuesAsDefaults (slot);
                slot.used = true;
                slot.modified = false;
                takeStoredCopy (manager, current);
                break;
            }
        }
    });
}

//==============================================================================
WriteResult UserPresetFile::saveAsDefault (ParamManager& manager)
{
    PresetSlot candidate = manager.getSlot (0);
    manager.storeValuesInto (candidate);

    if (auto written = writeSlotElement (manager, 0, candidate); ! written)
        return written;

    manager.storeValuesInto (manager.getSlot (0));
    takeValuesAsDefaults (manager.getSlot (0));
    manager.storeCurrentValues();
    manager.applyPreset (manager.getSlot (0), false, true);
    manager.setCurrentPreset (0);
    manager.setPresetSelected();

    auto& slot = manager.getSlot (0);
    if (! slot.used)
        manager.markPresetListChanged();

    slot.used = true;
    slot.modified = false;
    takeStoredCopy (manager, 0);
    return WriteResult::written();
}

WriteResult UserPresetFile::revertDefaultToFactory (ParamManager& manager)
{
    if (auto marked = markPresetDeletedInFile (manager, 0); ! marked)
        return marked;

    manager.storeCurrentValues();
    manager.setCurrentPreset (0);
    manager.setPresetSelected();

    auto& slot = manager.getSlot (0);
    const auto oldName = slot.name;
    const bool wasUsed = slot.used;

    slot = factoryCopy (manager, 0);

    if (slot.name != oldName || wasUsed)
        manager.markPresetListChanged();

    manager.applyPreset (slot, false, true);
    return WriteResult::written();
}

WriteResult UserPresetFile::saveAsUserPreset (ParamManager& manager, int slotIndex, const juce::String& name)
{
    if (slotIndex < manager.getFactorySlotCount() || slotIndex >= manager.getNumSlots())
        return WriteResult::refused ("there is no user preset slot " + juce::String (slotIndex));

    PresetSlot candidate = manager.getSlot (slotIndex);
    manager.storeValuesInto (candidate);
    candidate.setName (name);

    if (auto written = writeSlotElement (manager, slotIndex, candidate); ! written)
        return written;

    auto& slot = manager.getSlot (slotIndex);
    manager.storeValuesInto (slot);
    takeValuesAsDefaults (slot);
    slot.setName (name);

    // The preset that was current loses its unsaved edits.
    if (manager.getCurrentPreset() >= manager.getFactorySlotCount())
        reloadCurrentPresetFromFile (manager);
    else
        revertCurrentToStored (manager);

    manager.selectPreset (slotIndex, false);

    // The new preset is now the current state of A and B (of the active one
    // once they are separate), so A/B reads in sync after the save.
    manager.storeCurrentValues();

    slot.used = true;
    slot.modified = false;
    manager.markPresetListChanged();
    takeStoredCopy (manager, slotIndex);
    return WriteResult::written();
}

//==============================================================================
const PresetSlot& UserPresetFile::getModifiedReference (const ParamManager& manager) const
{
    const int current = manager.getCurrentPreset();
    if (current < 0 || current >= (int) storedSlots.size())
        return manager.getSavedSlot (current);

    return storedSlots[(size_t) current];
}

bool UserPresetFile::isCurrentPresetModified (const ParamManager& manager) const
{
    const int current = manager.getCurrentPreset();
    if (current < 0 || current >= (int) storedSlots.size())
        return manager.isCurrentPresetModified();

    const auto& stored = storedSlots[(size_t) current];

    if (manager.getSlot (current).name != stored.name)
        return true;

    for (int i = 0; i < manager.size(); ++i)
        if (manager.getParameter (i)->getValue() != stored.getValue (i))
            return true;

    return manager.getCurrentExtraAttributes() != stored.extraAttributes;
}

void UserPresetFile::resetSlotsToStored (ParamManager& manager)
{
    ensureStoredCopies (manager);

    // Other instances may have stored or deleted presets since: the file decides.
    std::vector<PresetSlot> copies;
    if (readStoredCopies (manager, copies))
        storedSlots = std::move (copies);

    for (int i = 0; i < manager.getNumSlots(); ++i)
        manager.getSlot (i) = storedSlots[(size_t) i];

    manager.setCurrentPreset (0);
    manager.setStateBActive (false);
    manager.applyPreset (manager.getSlot (0), false, true);
    manager.getStateA() = manager.getSlot (0);
    manager.getStateB() = manager.getSlot (0);
    manager.setABLinked (true);
    manager.markPresetListChanged();
    manager.markPresetSelectionChanged();
}
