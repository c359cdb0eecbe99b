/*
 * Lists folders for an import's copy and count. childrenOf sorts a folder's names by lstat into
 * files and folders, dropping entries gone since the listing and, when top is given, the plug-in's
 * own entries named at the data folder's top. Links, pipes, devices and sockets land in neither
 * list. filesBelow walks breadth-first from folder, passing top only to the first listing, and
 * stops at the first problem, returning its text.
 */
#include "services/localdata/FolderListing.h"

#include "core/settings/FolderMoves.h"
#include "core/settings/PathBytes.h"
#include "core/settings/TemporaryNames.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace FolderListing
{
std::variant<Children, juce::String> childrenOf (const juce::File& folder, const std::optional<DataFolderTop>& top)
{
    const auto listed = FolderMoves::namesIn (folder);

    if (const auto* problem = std::get_if<juce::String> (&listed))
        return *problem;

    Children children;
    const auto path = PathBytes::of (folder);

    for (const auto& name : std::get<juce::StringArray> (listed))
    {
        // Own entries are recognised by name alone, before any lstat, so one that cannot be read
        // is still skipped.
        if (top.has_value() && TemporaryNames::ownEntryIn (path, name.toRawUTF8(), top->dataFolderName).has_value())
            continue;

        const auto child = PathBytes::childOf (folder, name.toRawUTF8());
        struct stat info {};

        // lstat rather than stat: a link is judged as itself, so it is left out, never followed.
        if (::lstat (PathBytes::of (child).c_str(), &info) != 0)
        {
            // Gone since the folder was listed: nothing of it to take.
            if (errno == ENOENT)
                continue;

            return "\"" + PathBytes::readable (child) + "\" cannot be read ("
                   + juce::String::fromUTF8 (std::strerror (errno)) + ")";
        }

        if (S_ISDIR (info.st_mode))
            children.folders.add (name);
        else if (S_ISREG (info.st_mode))
            children.files.add (name);
    }

    return children;
}

std::variant<juce::Array<juce::File>, juce::String> filesBelow (const juce::File& folder,
                                                                const std::optional<DataFolderTop>& top)
{
    juce::Array<juce::File> files;
    juce::Array<juce::File> pending { folder };
    bool atTop = true;

    while (! pending.isEmpty())
    {
        // Taking from the front and adding at the back makes pending a queue: a folder's files
        // come before its subfolders' files.
        const auto next = pending.removeAndReturn (0);
        // Nothing below the data's top is the plug-in's own.
        const auto listed = childrenOf (next, atTop ? top : std::nullopt);
        atTop = false;

        if (const auto* problem = std::get_if<juce::String> (&listed))
            return *problem;

        const auto& children = std::get<Children> (listed);

        for (const auto& name : children.files)
            files.add (PathBytes::childOf (next, name.toRawUTF8()));

        for (const auto& name : children.folders)
            pending.add (PathBytes::childOf (next, name.toRawUTF8()));
    }

    return files;
}
} // namespace FolderListing
