#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

// The names of what the plug-in makes for a while beside the user's files and
// removes again: the new file of a write (VerifiedFileWriter), an import's
// own folders inside the data folder, the backup an import replaced. Each
// carries a marker ("sml-" and a kind, then 16 hexadecimal digits), so that
// the clean-up at the next start removes nothing but these (where ownEntry
// below takes them for the plug-in's), and export, backup and import take
// every other file for the user's, whatever it is called (".notes.2024.tmp"
// included).
//
// The previous release named the new file of a write "." + name + "." + 1
// to 16 hex digits + ".tmp", a shape that user files have too; such a name
// counts as the user's unless it is the new file of one of the two settings
// files that release wrote, standing beside it (previousWriterTarget).
//
// A marker alone proves nothing where the user may name files as they like.
// Inside the data folder the plug-ins make these only at its top: the new
// files of their settings and preset files (".conf" files, the only files
// they write there; nothing below the top), and an import's own folders,
// named after the data folder. ownEntry is the one rule that tells them
// from the user's files, for the clean-up at the start and for export,
// backup and import alike: what it takes for the plug-in's own is neither
// packed, nor copied, nor unpacked, and only that is ever removed as such.
// Everything else is the user's, whatever it is called and wherever it is
// (".notes.txt.sml-write-<hex>.tmp", "presets/.x.conf.sml-write-<hex>.tmp",
// a folder ".Photos.sml-aside-<hex>.tmp").
//
// Names are the bytes they are (PathBytes); a name that is no UTF-8 is no
// name of these. Functions only; any thread (ownEntryIn: any but the audio
// thread, it looks at the disk).
namespace TemporaryNames
{
enum class Kind
{
    write,    // the new file of a write: "." + name + ".sml-write-<hex>.tmp"
    incoming, // a package put inside the data folder: "." + data folder + ".sml-incoming-<hex>.tmp"
    aside     // the data's entries put aside inside it: "." + data folder + ".sml-aside-<hex>.tmp"
};

// A new name of that kind for name (a file's name, or the data folder's).
[[nodiscard]] std::string make (const std::string& name, Kind kind);

// True for a name of the shape make makes (of any kind, or of the kind
// given). A shape proves nothing on its own: whether an entry is the
// plug-in's is ownEntry's to say.
[[nodiscard]] bool isOurs (const std::string& name);
[[nodiscard]] bool isOurs (const juce::String& name);
[[nodiscard]] bool isOfKind (const std::string& name, Kind kind);

// True for a name make (owner, kind) makes: the kind's marker on owner's name.
[[nodiscard]] bool isMadeFor (const std::string& name, const std::string& owner, Kind kind);

// What stands at a name, as far as ownEntry asks: the plug-ins make regular
// files and folders of their own, and never anything else (a link, a named
// pipe) of these names.
enum class Entry
{
    file,
    folder,
    other
};

// Of what kind an entry directly in the data's folder (the folder the data
// folder named dataFolderName is, or leads to) is the plug-in's own, or
// nothing when it is the user's. The plug-in's own are:
// - a regular file ".<x>.conf.sml-write-<hex>.tmp": the new file of a write
//   of a settings file (Kind::write);
// - a regular file of the previous release's writer that is the new file of
//   one of its two settings files, when settingsFileBeside says a regular
//   file of that name stands beside it (previousWriterTarget; Kind::write);
// - a folder ".<dataFolderName>.sml-incoming-<hex>.tmp" or "...-aside-...":
//   an import's own folder (Kind::incoming, Kind::aside).
// Nothing below the data's top is the plug-in's own: callers ask for the
// entries at the top alone.
[[nodiscard]] std::optional<Kind> ownEntry (const std::string& name, Entry entry, const std::string& dataFolderName,
                                            const std::function<bool (const std::string&)>& settingsFileBeside);

// The same for the entry named name in the data's folder content on the
// disk: looked at without following a link, its settings file through links.
[[nodiscard]] std::optional<Kind> ownEntryIn (const std::string& content, const std::string& name,
                                              const std::string& dataFolderName);

// The name of the file whose new file a name of the write kind is
// ("." + target + ".sml-write-<hex>.tmp"), or nothing for any other name.
[[nodiscard]] std::optional<std::string> writeTarget (const std::string& name);

// True for a name of the previous release's writer that is the new file of
// one of the two settings files it wrote ("." + target + "." + 1 to 16 hex
// digits + ".tmp", target "KVL Brackwater.conf" or "global.conf"): the
// caller checks that the file is there. That file's name, or nothing.
[[nodiscard]] std::optional<std::string> previousWriterTarget (const std::string& name);

// The name of a backup an import replaced, beside the backup folder named
// backupName, until it is removed: backupName + ".sml-replaced-<hex>".
[[nodiscard]] std::string replacedBackup (const std::string& backupName);

// True for such a name, and for the previous release's
// (backupName + ".replaced." + hex).
[[nodiscard]] bool isReplacedBackup (const std::string& name, const std::string& backupName);
} // namespace TemporaryNames
