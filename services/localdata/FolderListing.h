#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <variant>

// What a folder of the user's data holds, for packing, copying and checking
// it: looked at entry by entry on the bytes of the names (FolderMoves::namesIn,
// PathBytes), so that a folder whose path is no UTF-8 is listed as itself.
// Links are neither followed nor listed, and named pipes, devices and sockets
// hold nothing to pack or copy (reading one could wait for ever). What the
// plug-in's writers and imports make for a while at the top of the data's
// folder is none of the user's data and is left out there, as the one rule
// for the plug-in's own tells it (TemporaryNames::ownEntry); every other
// entry is the user's, whatever its name and wherever it lies. juce::File
// lists a folder it may not read as an empty one, and leaves out a child it
// may not look at: either would leave what they hold out of a package or a
// backup without a word, so here both fail the listing.
//
// Any thread but the audio thread (file I/O).
namespace FolderListing
{
struct Children
{
    // Names, each the bytes it is (PathBytes::asString).
    juce::StringArray files, folders;
};

// The folder listed is the data's own (the folder the data folder is, or
// leads to): the plug-in's own entries at its top, told by the data
// folder's name, are left out. Any other folder (a package unpacked, a
// folder below the data's top) is listed whole.
struct DataFolderTop
{
    std::string dataFolderName; // its bytes
};

// The regular files and the folders directly in folder, or why it cannot be listed whole.
[[nodiscard]] std::variant<Children, juce::String> childrenOf (const juce::File& folder,
                                                               const std::optional<DataFolderTop>& top);

// Every regular file at any depth below folder, or why some part cannot be listed.
[[nodiscard]] std::variant<juce::Array<juce::File>, juce::String> filesBelow (const juce::File& folder,
                                                                              const std::optional<DataFolderTop>& top);
} // namespace FolderListing
