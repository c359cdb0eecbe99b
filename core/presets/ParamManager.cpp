/*
 * Keeps the preset slots, a saved copy of each as the baseline for revert and modified checks, and
 * two A/B states, moving values between them and the parameters of the list it extends. Selecting
 * a preset, switching A/B or copying first stores the live values back through storeCurrentValues,
 * then applies the target, so edits are kept. Preset XML is read case-insensitively and written as
 * a text attribute per stored parameter plus an optional exact numeric child. List and selection
 * changes are raised as flags that the take methods read and clear.
 */
#include "core/presets/ParamManager.h"

#include "core/params/NumberText.h"

#include <charconv>
#include <cmath>

namespace
{
// A plain value as JUCE writes a double into an attribute ("120.0" for whole
// numbers), with more digits where those would not read back exactly.
juce::String exactDoubleText (double value)
{
    // JUCE's own double text is kept when it reads back to the same value; otherwise std::to_chars
    // writes the shortest text that round-trips, and non-finite values keep JUCE's text.
    juce::XmlElement probe ("probe");
    probe.setAttribute ("v", value);
    auto text = probe.getStringAttribute ("v");

    if (! std::isfinite (value) || text.getDoubleValue() == value)
        return text;

    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

// Element names of the preset formats are matched without regard to case.
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& element, const char* name)
{
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

juce::XmlElement* findChildIgnoringCase (juce::XmlElement& element, const char* name)
{
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}
} // namespace

// A negative slot total gives no slots; savedSlots starts as a copy, and scratchSlot is what
// getSlot hands out for an invalid index.
ParamManager::ParamManager (int numParameters, int factorySlots, int userSlots)
    : ParamList (numParameters),
      slots ((size_t) juce::jmax (0, factorySlots + userSlots), PresetSlot (numParameters)),
      savedSlots (slots),
      factorySlotCount (factorySlots),
      userSlotCount (userSlots),
      stateA (numParameters),
      stateB (numParameters),
      scratchSlot (numParameters)
{
}

ParamManager::~ParamManager() = default;

//==============================================================================
PresetSlot& ParamManager::getSlot (int index)
{
    jassert (isValidSlot (index));
    // An invalid index asserts in debug builds and still yields a reference, to scratchSlot,
    // rather than indexing past the vector.
    return isValidSlot (index) ? slots[(size_t) index] : scratchSlot;
}

const PresetSlot& ParamManager::getSlot (int index) const
{
    jassert (isValidSlot (index));
    return isValidSlot (index) ? slots[(size_t) index] : scratchSlot;
}

const PresetSlot& ParamManager::getSavedSlot (int index) const
{
    jassert (isValidSlot (index));
    return isValidSlot (index) ? savedSlots[(size_t) index] : scratchSlot;
}

int ParamManager::programNumberOfSlot (int slotIndex) const noexcept
{
    // Factory slots count from 1 and user slots from firstUserProgramNumber; with 8 factory slots,
    // slot 3 is program 4 and slot 8 is firstUserProgramNumber.
    return slotIndex < factorySlotCount ? slotIndex + 1
                                        : slotIndex - factorySlotCount + firstUserProgramNumber;
}

int ParamManager::slotOfProgramNumber (int programNumber) const noexcept
{
    const int slot = programNumber >= firstUserProgramNumber ? programNumber - firstUserProgramNumber + factorySlotCount
                                                             : programNumber - 1;
    // -1 for a number that lands outside the slots.
    return isValidSlot (slot) ? slot : -1;
}

juce::String ParamManager::getPresetName (int slotIndex) const
{
    return isValidSlot (slotIndex) ? slots[(size_t) slotIndex].name : juce::String();
}

bool ParamManager::isUnusedUserSlot (int slotIndex) const
{
    return isUserSlot (slotIndex) && ! slots[(size_t) slotIndex].used;
}

void ParamManager::setCurrentPreset (int slotIndex)
{
    if (! isValidSlot (slotIndex) || slotIndex == currentPreset)
        return;

    currentPreset = slotIndex;
    presetSelectionChanged = true;
}

bool ParamManager::takePresetListChanged() noexcept
{
    const bool changed = presetListChanged;
    presetListChanged = false;
    return changed;
}

bool ParamManager::takePresetSelectionChanged() noexcept
{
    const bool changed = presetSelectionChanged;
    presetSelectionChanged = false;
    return changed;
}

//==============================================================================
bool ParamManager::isKept (int index) const
{
    return (getParameter (index)->getFlags() & (int) ParameterFlags::kept) != 0;
}

bool ParamManager::isStoredInPresets (int index) const
{
    return (getParameter (index)->getFlags() & (int) ParameterFlags::notStored) == 0;
}

double ParamManager::getCurrentValue (int index) const
{
    return getParameter (index)->getValue();
}

void ParamManager::storeValuesInto (PresetSlot& slot) const
{
    // Every parameter goes in, notStored ones too; only writePresetElement leaves those out.
    for (int i = 0; i < size(); ++i)
        slot.setValue (i, getCurrentValue (i), true);

    slot.extraAttributes = currentExtraAttributes;
}

void ParamManager::storeStateValues (PresetSlot& state) const
{
    storeValuesInto (state);

    // A state also keeps the defaults its values came with (those of the
    // preset they started from), so switching between A and B never moves a
    // parameter's default back to the Default preset's value.
    for (int i = 0; i < juce::jmin (size(), state.getCount()); ++i)
        state.defaults[(size_t) i] = getParameter (i)->getDefaultValue();
}

void ParamManager::storeCurrentValues()
{
    // While A and B are linked both states follow every store; otherwise only the active one does.
    storeValuesInto (slots[(size_t) currentPreset]);

    if (abLinked)
    {
        storeStateValues (stateA);
        storeStateValues (stateB);
    }
    else
    {
        storeStateValues (stateBActive ? stateB : stateA);
    }
}

void ParamManager::setParameterFromSlot (int index, const PresetSlot& slot, bool force)
{
    auto* p = getParameter (index);
    // Each slot carries its own defaults, so applying a preset also moves the default of every
    // parameter it applies.
    p->setValue (slot.getValue (index), force);
    p->setDefaultValue (slot.getDefault (index));
}

void ParamManager::applyPreset (const PresetSlot& slot, bool selective, bool force)
{
    if (selective && slot.partial)
    {
        // A partial preset applied selectively touches only the values it carries and merges its
        // extra attributes; kept parameters stay as they are.
        for (int i = 0; i < size(); ++i)
            if (slot.isValueSet (i) && ! isKept (i))
                setParameterFromSlot (i, slot, force);

        for (const auto& [name, text] : slot.extraAttributes)
            currentExtraAttributes[name] = text;

        return;
    }

    // A full apply replaces the extra attributes wholesale, and only a selective one spares kept
    // parameters, so A/B switching and revert restore those too.
    for (int i = 0; i < size(); ++i)
        if (! selective || ! isKept (i))
            setParameterFromSlot (i, slot, force);

    currentExtraAttributes = slot.extraAttributes;
}

void ParamManager::selectPreset (int slotIndex, bool selective)
{
    if (! isValidSlot (slotIndex))
        return;

    // Storing first writes the edits of the outgoing preset into its slot before the new one
    // loads.
    storeCurrentValues();
    applyPreset (slots[(size_t) slotIndex], selective, true);
    setCurrentPreset (slotIndex);
    // From now on renamePreset accepts the Default slot.
    presetSelected = true;
}

//==============================================================================
void ParamManager::switchAB (bool toB)
{
    storeCurrentValues();
    applyPreset (toB ? stateB : stateA, false, false);
    stateBActive = toB;
}

void ParamManager::copyAToB()
{
    storeCurrentValues();
    // Storing first puts the latest edits into A when A is active; the copy is applied only when B
    // is live, because otherwise the parameters already hold A's values.
    stateB = stateA;

    if (stateBActive)
        applyPreset (stateB, false, true);

    // Unlinked, later stores go only into the active state.
    abLinked = false;
}

void ParamManager::copyBToA()
{
    storeCurrentValues();
    stateA = stateB;

    if (! stateBActive)
        applyPreset (stateA, false, true);

    abLinked = false;
}

bool ParamManager::isABInSync() const
{
    // The live values stand for the active state, so only the other one is compared.
    const auto& other = stateBActive ? stateA : stateB;

    for (int i = 0; i < size(); ++i)
        if (getCurrentValue (i) != other.getValue (i))
            return false;

    return currentExtraAttributes == other.extraAttributes;
}

//==============================================================================
void ParamManager::revertCurrentPreset()
{
    auto& slot = slots[(size_t) currentPreset];
    const auto oldName = slot.name;

    // Restores the saved copy of the slot, name included; a changed name raises the list flag.
    slot = savedSlots[(size_t) currentPreset];

    if (slot.name != oldName)
        presetListChanged = true;

    applyPreset (slot, false, true);

    // The stored versions of the Default and of user presets live in the user
    // preset file and are read back from there.
    if (currentPreset == 0 || isUserSlot (currentPreset))
    {
        slot.modified = false;
        slot.used = false;
    }
}

bool ParamManager::renamePreset (int slotIndex, const juce::String& name)
{
    // The Default slot can be renamed only after a preset was selected through selectPreset.
    if (! isValidSlot (slotIndex) || (slotIndex == 0 && ! presetSelected))
        return false;

    if (! slots[(size_t) slotIndex].setName (name))
        return false;

    presetListChanged = true;
    return true;
}

bool ParamManager::isCurrentPresetModified() const
{
    // Compared with the saved copy, not the slot, since storeCurrentValues writes live values into
    // the slot.
    const auto& saved = savedSlots[(size_t) currentPreset];

    if (slots[(size_t) currentPreset].name != saved.name)
        return true;

    for (int i = 0; i < size(); ++i)
        if (getCurrentValue (i) != saved.getValue (i))
            return true;

    return currentExtraAttributes != saved.extraAttributes;
}

//==============================================================================
bool ParamManager::isSlotSelectable (int slotIndex) const
{
    if (! isValidSlot (slotIndex))
        return false;

    // Factory slots are always selectable, user slots only once they hold a preset.
    return slotIndex < factorySlotCount || slots[(size_t) slotIndex].used;
}

int ParamManager::selectableSlotBeside (int step) const
{
    // Walks from the current preset in the direction of step, skipping unused user slots, and
    // gives -1 past either end.
    for (int i = currentPreset + step; isValidSlot (i); i += step)
        if (isSlotSelectable (i))
            return i;

    return -1;
}

bool ParamManager::selectIfFound (int slotIndex)
{
    if (slotIndex < 0)
        return false;

    selectPreset (slotIndex, true);
    return true;
}

//==============================================================================
juce::String ParamManager::getExtraAttribute (const juce::String& name) const
{
    const auto it = currentExtraAttributes.find (name);
    return it != currentExtraAttributes.end() ? it->second : juce::String();
}

void ParamManager::mergeExtraAttributes (const AttributeMap& attributes)
{
    for (const auto& [name, text] : attributes)
        currentExtraAttributes[name] = text;
}

//==============================================================================
void ParamManager::initPresetSlots()
{
    // Snap values are set first; the extra attributes present now become the only names
    // readPresetElement looks for and the starting extras of full presets.
    initSnapValues();

    for (const auto& entry : currentExtraAttributes)
        extraAttributeNames.insert (entry.first);

    defaultExtraAttributes = currentExtraAttributes;

    for (int i = 0; i < getNumSlots(); ++i)
    {
        auto& slot = slots[(size_t) i];

        // Slot 5 of the factory range becomes "PRST005" and the first user slot "USER001".
        if (i == 0)
            slot.name = "Default";
        else if (i < factorySlotCount)
            slot.name = juce::String::formatted ("PRST%03d", i);
        else
            slot.name = juce::String::formatted ("USER%03d", i - factorySlotCount + 1);

        storeValuesInto (slot);
    }

    for (auto& slot : slots)
    {
        slot.modified = false;
        // Each slot's defaults become its own values and the result is the saved baseline; A and B
        // start from the Default slot.
        slot.defaults = slot.values;
    }

    savedSlots = slots;
    stateA = slots[0];
    stateB = slots[0];
}

void ParamManager::setFactoryPresets (const juce::XmlElement& presetsElement)
{
    // Slots that no preset element reaches keep their initial values.
    readPresetsElement (presetsElement);

    for (auto& slot : slots)
    {
        slot.modified = false;
        slot.defaults = slot.values;
    }

    savedSlots = slots;

    const auto& current = slots[(size_t) currentPreset];
    applyPreset (current, false, true);
    stateA = current;
    stateB = current;

    // applyPreset set the current slot's defaults; the parameters then take the Default slot's
    // values as their defaults instead.
    for (int i = 0; i < size(); ++i)
        getParameter (i)->setDefaultValue (slots[0].getDefault (i));
}

void ParamManager::resetFromSavedSlots()
{
    slots = savedSlots;
    // The selection flag rises only if slot 0 was not already current; the list flag always rises.
    setCurrentPreset (0);
    stateBActive = false;
    applyPreset (slots[0], false, true);
    stateA = slots[0];
    stateB = slots[0];
    abLinked = true;
    presetListChanged = true;
}

//==============================================================================
void ParamManager::readPresetsElement (const juce::XmlElement& presetsElement)
{
    // Presets without "_No_" are numbered by order, counting only non-deleted presets that reached
    // a slot, so the third such preset becomes program 3, slot 2.
    int counter = 1;

    for (auto* child : presetsElement.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("preset") || child->getBoolAttribute ("_Deleted_"))
            continue;

        const int number = child->hasAttribute ("_No_") ? child->getIntAttribute ("_No_") : counter;
        const int slotIndex = slotOfProgramNumber (number);

        if (slotIndex < 0)
            continue;

        auto& slot = slots[(size_t) slotIndex];

        if (slot.setName (child->getStringAttribute ("_Name_")))
            presetListChanged = true;

        // Values come from a child with this fixed tag when there is one, otherwise from the
        // preset element itself.
        const auto* valuesElement = findChildIgnoringCase (*child, "SableMoorLabs");
        readPresetElement (slot, valuesElement != nullptr ? *valuesElement : *child);

        ++counter;
    }
}

bool ParamManager::findValueInElement (const Parameter& p, const juce::String& attributeName,
                                       const juce::XmlElement& element, const juce::XmlElement* logical,
                                       double& out) const
{
    if (element.hasAttribute (attributeName))
    {
        // Starting from out means a text that fails to parse leaves the caller's value untouched.
        double parsed = out;

        if (p.textToValue (element.getStringAttribute (attributeName), parsed))
        {
            out = parsed;
            return true;
        }
    }

    // A hand-edited or damaged file may hold "nan" or "inf" there; such a
    // number never enters a slot (it would reach the signal path).
    if (logical != nullptr && logical->hasAttribute (attributeName))
    {
        double number = 0.0;

        if (NumberText::readNumberPrefix (logical->getStringAttribute (attributeName), number))
        {
            out = number;
            return true;
        }
    }

    return false;
}

void ParamManager::readPresetElement (PresetSlot& slot, const juce::XmlElement& element)
{
    const auto* logical = findChildIgnoringCase (element, "logical");
    slot.partial = element.getBoolAttribute ("_Partial_", false);

    for (int i = 0; i < size(); ++i)
    {
        const auto& p = *getParameter (i);
        // A value found in neither attribute keeps the one already in the slot.
        double value = slot.getValue (i);

        bool found = findValueInElement (p, p.getId(), element, logical, value);

        if (! found && p.hasAliasId())
            found = findValueInElement (p, p.getAliasId(), element, logical, value);

        // A full preset passes true for every value even when absent; a partial one only for the
        // values it holds.
        slot.setValue (i, value, found || ! slot.partial);
    }

    // Partial presets carry only the extras they list; full ones start from the extras recorded at
    // initPresetSlots.
    if (slot.partial)
        slot.extraAttributes.clear();
    else
        slot.extraAttributes = defaultExtraAttributes;

    for (const auto& name : extraAttributeNames)
        if (element.hasAttribute (name))
            slot.extraAttributes[name] = element.getStringAttribute (name);

    slot.used = true;
}

void ParamManager::writePresetElement (const PresetSlot& slot, juce::XmlElement& element, bool withLogical) const
{
    for (int i = 0; i < size(); ++i)
    {
        // notStored parameters are left out of both the text attributes and the logical child.
        if (! isStoredInPresets (i))
            continue;

        const auto* p = getParameter (i);
        element.setAttribute (p->getId(), p->valueToText (slot.getValue (i)));
    }

    for (const auto& [name, text] : slot.extraAttributes)
        element.setAttribute (name, text);

    if (! withLogical)
        return;

    // An existing logical child is reused, so writing into the same element twice does not add a
    // second one.
    auto* logical = findChildIgnoringCase (element, "logical");

    if (logical == nullptr)
        logical = element.createNewChildElement ("logical");

    // The logical child holds values that read back exactly, which findValueInElement falls back
    // to when a text attribute fails to parse.
    for (int i = 0; i < size(); ++i)
        if (isStoredInPresets (i))
            logical->setAttribute (getParameter (i)->getId(), exactDoubleText (slot.getValue (i)));
}

void ParamManager::writeStateXml (juce::XmlElement& element) const
{
    // A throwaway slot snapshots the live values and extras; the state carries no logical child.
    PresetSlot current (size());
    storeValuesInto (current);
    writePresetElement (current, element, false);
}
