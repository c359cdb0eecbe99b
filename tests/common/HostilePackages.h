#pragma once

#include "services/localdata/LocalDataManager.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

// Local data packages as a damaged disk, a careless hand or an attacker
// leaves them, built in memory for the import tests (no binary fixtures).
namespace HostilePackages
{
using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

// A zip of the entries, stored (level 0) or deflated (level 1 to 9).
juce::MemoryBlock zipOf (const Entries& entries, int compressionLevel = 0);

// The bytes of a text.
juce::MemoryBlock bytesOf (const juce::String& text);
juce::MemoryBlock documentBytes (const std::string& text);

// A settings file the plug-in loads: "<SableMoorLabs>" with one child.
juce::String validSettingsText();

// A package that imports: "global.conf", "KVL Brackwater.conf" and a file in a subfolder.
Entries validEntries();

// The package's bytes with the uncompressed size of every entry named name
// rewritten to declaredSize, in the local header and in the directory.
juce::MemoryBlock withDeclaredSize (juce::MemoryBlock zip, const juce::String& name, juce::uint32 declaredSize);

struct Case
{
    const char* what;
    std::function<juce::MemoryBlock()> makePackage;
    LocalDataManager::ImportResult expected;
    // Words the reason given to the user holds.
    const char* because;
};

// Every hostile package the import must turn away.
std::vector<Case> cases();

// Writes the bytes as the file's whole content; no bytes leave an empty file
// (juce::File::replaceWithData would remove it). Whether it was written.
[[nodiscard]] bool writePackage (const juce::File& file, const juce::MemoryBlock& bytes);

// Every regular file below folder by relative path, with its bytes (links
// neither followed nor listed, nor named pipes, devices and sockets).
std::map<juce::String, juce::MemoryBlock> snapshot (const juce::File& folder);
} // namespace HostilePackages
