#pragma once

#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <vector>

class ParamManager;
class PresetSlot;

// The "presets" branch of the product config file: the user presets (program
// numbers 1000 to 1029) and the stored Default (program number 1), each a
// "preset" element with "_No_", "_Name_", one attribute per parameter id, an
// optional "_Deleted_" mark and a "logical" child with the plain values.
//
// Every operation parses the whole file anew and, when it writes, replaces the
// whole file (XmlFileFormat::writeWhole: verified, and never with more than
// the readers take); it shares no parsed tree with the settings store. The
// writing operations say why nothing was written, and change nothing in
// memory then. The caller holds the controller lock and the process-wide
// preset-file lock.
//
// Besides the file, this class keeps the stored copy of every slot: the slot
// as it was last read from or written to the file (for factory slots and a
// Default without a stored version, the factory copy). The factory copy itself
// stays with the ParamManager, frozen at the factory intake. "Modified" and
// the reloading of a stored preset compare against the stored copy; reverting
// to factory, deleting and the reset of the factory slots use the factory copy.
class UserPresetFile
{
public:
    explicit UserPresetFile (const juce::String& fileName);
    ~UserPresetFile();

    // The data folder joined with the file name (looked up on each call).
    juce::File getFile() const;

    // Start-up: reads the live stored presets into their slots (an element
    // without "_No_" belongs to no slot), applies a stored Default when slot 0
    // is current and takes the stored copies.
    void loadStoredPresets (ParamManager& manager);

    // The lowest user slot whose program number no live element of the file
    // uses; -1 when every user slot is taken or when the file cannot be parsed
    // (nothing could be saved into it).
    int findFreeUserSlot (const ParamManager& manager) const;

    // The file exists but cannot be parsed (or read): nothing can be stored in it.
    bool isUnreadable() const;

    // The user slot's program number is not live in the file (a file that
    // cannot be parsed has no free slot).
    bool isUserSlotFree (const ParamManager& manager, int slotIndex) const;

    // Sets "_Deleted_" to 1 on the first element of the slot and rewrites the
    // file. Fails when the file exists but cannot be parsed or written.
    WriteResult markPresetDeletedInFile (const ParamManager& manager, int slotIndex);

    // Writes the current slot into the file (element created or updated).
    // Marks the slot used and takes its stored copy only when the write worked.
    WriteResult saveCurrentPresetToFile (ParamManager& manager);

    // Returns the current slot to its stored copy, reads its live element back
    // and applies it.
    void reloadCurrentPresetFromFile (ParamManager& manager);

    WriteResult saveAsDefault (ParamManager& manager);
    WriteResult revertDefaultToFactory (ParamManager& manager);

    // Writes first and changes the slots only when the write worked: a failed
    // save leaves the current preset and the target slot as they were.
    WriteResult saveAsUserPreset (ParamManager& manager, int slotIndex, const juce::String& name);

    // The stored copy of a slot.
    const PresetSlot& getStoredSlot (int slotIndex) const;
    bool hasStoredCopies() const noexcept { return ! storedSlots.empty(); }

    // The current state differs from the stored copy of the current slot.
    bool isCurrentPresetModified (const ParamManager& manager) const;
    // What "modified" compares the current state with: the stored copy of the
    // current slot (its saved copy before any stored copy is taken).
    const PresetSlot& getModifiedReference (const ParamManager& manager) const;

    // The current slot takes its stored copy again and is applied.
    void revertCurrentToStored (ParamManager& manager);

    // Restoring a host state: the stored copies are read again from the file
    // (kept as they are when it cannot be parsed), then every slot returns to
    // its stored copy (factory slots to the factory copy, slot 0 to the stored
    // Default when there is one, user slots to the presets stored by any
    // instance), slot 0 becomes current and is applied, A and B are linked.
    void resetSlotsToStored (ParamManager& manager);

private:
    struct ParsedFile;
    bool readFile (ParsedFile& parsed) const;
    // The factory copy of every slot overlaid with the live stored elements;
    // false when the file exists but cannot be parsed.
    bool readStoredCopies (ParamManager& manager, std::vector<PresetSlot>& copies) const;
    WriteResult writeDocument (const juce::XmlElement& root) const;
    WriteResult writeSlotElement (const ParamManager& manager, int slotIndex, const PresetSlot& slot) const;
    void takeStoredCopy (const ParamManager& manager, int slotIndex);
    void resetStoredCopyToFactory (const ParamManager& manager, int slotIndex);
    void ensureStoredCopies (const ParamManager& manager);
    static PresetSlot factoryCopy (const ParamManager& manager, int slotIndex);

    juce::String fileName;
    std::vector<PresetSlot> storedSlots;
};
