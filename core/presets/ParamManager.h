#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

#include "core/params/ParamList.h"
#include "core/presets/PresetSlot.h"

/**
    The product's parameter list together with everything that concerns
    presets: the preset slots (the Default and the other factory presets,
    then the user presets), an untouched saved copy of every slot taken when the
    factory presets came in, the current slot, the two comparison states A and
    B, and the flags the editor polls to refresh its preset selector.

    It also reads and writes the preset values element, the XML form of one set
    of parameter values: one attribute per parameter id holding the value text,
    then the extra attributes, and optionally a child "logical" with the plain
    numbers (read when a text attribute is missing or does not parse).
    "_Partial_" marks a preset that sets only the parameters it names.

    No lock of its own: the parameter controller holds its lock around every call.
*/
class ParamManager : public ParamList
{
public:
    using AttributeMap = PresetSlot::AttributeMap;

    // Program numbers: factory slot i is i + 1, user slot i is
    // i - factorySlotCount + 1000.
    static constexpr int firstUserProgramNumber = 1000;

    ParamManager (int numParameters = 17, int factorySlotCount = 8, int userSlotCount = 30);
    ~ParamManager() override;

    //==============================================================================
    // Slots

    int getNumSlots() const noexcept { return (int) slots.size(); }
    int getFactorySlotCount() const noexcept { return factorySlotCount; }
    int getUserSlotCount() const noexcept { return userSlotCount; }
    bool isValidSlot (int index) const noexcept { return index >= 0 && index < getNumSlots(); }
    bool isUserSlot (int index) const noexcept { return index >= factorySlotCount && index < getNumSlots(); }
    // Holds a stored preset (a user preset, or the stored Default in slot 0); false for a bad index.
    bool isSlotUsed (int index) const noexcept { return isValidSlot (index) && slots[(size_t) index].used; }

    // The slot at an index; callers check with isValidSlot. A bad index reaches
    // a scratch slot that belongs to no preset rather than memory outside the list.
    PresetSlot& getSlot (int index);
    const PresetSlot& getSlot (int index) const;
    const PresetSlot& getSavedSlot (int index) const;

    int programNumberOfSlot (int slotIndex) const noexcept;
    int slotOfProgramNumber (int programNumber) const noexcept; // -1 when no slot has it

    juce::String getPresetName (int slotIndex) const;
    bool isUnusedUserSlot (int slotIndex) const;

    //==============================================================================
    // Current slot and flags

    int getCurrentPreset() const noexcept { return currentPreset; }
    // Makes the slot current; raises the selection flag when it changes.
    void setCurrentPreset (int slotIndex);

    bool isPresetSelected() const noexcept { return presetSelected; }
    void setPresetSelected() noexcept { presetSelected = true; }

    void markPresetListChanged() noexcept { presetListChanged = true; }
    void markPresetSelectionChanged() noexcept { presetSelectionChanged = true; }
    bool takePresetListChanged() noexcept;
    bool takePresetSelectionChanged() noexcept;

    //==============================================================================
    // A/B states

    PresetSlot& getStateA() noexcept { return stateA; }
    PresetSlot& getStateB() noexcept { return stateB; }
    const PresetSlot& getStateA() const noexcept { return stateA; }
    const PresetSlot& getStateB() const noexcept { return stateB; }
    bool isStateBActive() const noexcept { return stateBActive; }
    void setStateBActive (bool b) noexcept { stateBActive = b; }
    bool isABLinked() const noexcept { return abLinked; }
    void setABLinked (bool linked) noexcept { abLinked = linked; }

    void switchAB (bool toB);
    void copyAToB();
    void copyBToA();
    bool isABInSync() const;

    //==============================================================================
    // Values between parameters and slots

    // The current plain value of a parameter (clamped into its current range).
    double getCurrentValue (int index) const;

    void storeValuesInto (PresetSlot& slot) const;
    void storeCurrentValues();
    void applyPreset (const PresetSlot& slot, bool selective, bool force);
    void selectPreset (int slotIndex, bool selective = true);

    void revertCurrentPreset();
    bool renamePreset (int slotIndex, const juce::String& name);
    bool isCurrentPresetModified() const;

    //==============================================================================
    // Navigation: factory slots and used user slots are selectable.

    bool isSlotSelectable (int slotIndex) const;
    // The nearest selectable slot before / after the current one, -1 when none.
    int previousSelectableSlot() const { return selectableSlotBeside (-1); }
    int nextSelectableSlot() const { return selectableSlotBeside (1); }
    bool canSelectPrevious() const { return previousSelectableSlot() >= 0; }
    bool canSelectNext() const { return nextSelectableSlot() >= 0; }
    bool selectPrevious() { return selectIfFound (previousSelectableSlot()); }
    bool selectNext() { return selectIfFound (nextSelectableSlot()); }

    //==============================================================================
    // Extra attributes

    const std::set<juce::String>& getExtraAttributeNames() const noexcept { return extraAttributeNames; }
    const AttributeMap& getCurrentExtraAttributes() const noexcept { return currentExtraAttributes; }
    void setCurrentExtraAttributes (const AttributeMap& attributes) { currentExtraAttributes = attributes; }
    juce::String getExtraAttribute (const juce::String& name) const;
    void mergeExtraAttributes (const AttributeMap& attributes);

    //==============================================================================
    // Set-up

    // Names every slot and fills it with the current values; takes the saved copies.
    void initPresetSlots();
    // Takes in the factory presets document (root "presets"), takes the saved
    // copies for good and applies the current slot.
    void setFactoryPresets (const juce::XmlElement& presetsElement);
    // Restores every slot from its saved copy and returns to the Default with A and B linked.
    void resetFromSavedSlots();

    //==============================================================================
    // Preset values element

    void readPresetsElement (const juce::XmlElement& presetsElement);
    void readPresetElement (PresetSlot& slot, const juce::XmlElement& element);
    void writePresetElement (const PresetSlot& slot, juce::XmlElement& element, bool withLogical) const;
    // The current values as a preset values element, never with "logical".
    void writeStateXml (juce::XmlElement& element) const;

private:
    // Walks from the current slot in steps of step to the first selectable slot.
    int selectableSlotBeside (int step) const;
    // Selects slotIndex unless it is -1 (none found); true when it selected.
    bool selectIfFound (int slotIndex);
    bool isKept (int index) const;
    void storeStateValues (PresetSlot& state) const;
    bool isStoredInPresets (int index) const;
    void setParameterFromSlot (int index, const PresetSlot& slot, bool force);
    bool findValueInElement (const Parameter& p, const juce::String& attributeName,
                             const juce::XmlElement& element, const juce::XmlElement* logical, double& out) const;

    std::set<juce::String> extraAttributeNames;
    AttributeMap currentExtraAttributes;
    AttributeMap defaultExtraAttributes;
    std::vector<PresetSlot> slots;
    std::vector<PresetSlot> savedSlots;
    int factorySlotCount;
    int userSlotCount;
    int currentPreset = 0;
    bool presetSelected = false;
    PresetSlot stateA, stateB;
    PresetSlot scratchSlot;
    bool stateBActive = false;
    bool abLinked = true;
    bool presetListChanged = false;
    bool presetSelectionChanged = true;
};
