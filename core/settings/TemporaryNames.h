#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The names of what the plug-in makes for a while beside the user's files and
// removes again: the new file of a write (VerifiedFileWriter), an import's
// own folders inside the data folder, the backup an import replaced. Each
// carries a marker no file of the user's has ("sml-" and a kind, then 16
// hexadecimal digits), so that the clean-up at the next start removes
// nothing but these, and export, backup and import take every other file
// for the user's, whatever it is called (".notes.2024.tmp" included).
//
// The previous release named the new file of a write "." + name + "." + 1
// to 16 hex digits + ".tmp", a shape that user files have too; such a name
// counts as the user's unless it is the new file of one of the two settings
// files that release wrote, standing beside it (previousWriterTarget).
//
// A marker alone proves nothing where the user may name files as they like:
// the clean-up takes the new file of a write for the writer's only when it
// is that of a settings file (writeTarget), the only files the plug-ins
// write at the data folder's top, and an import's own folder only when it
// carries the data folder's name (isMadeFor).
//
// Names are the bytes they are (PathBytes); a name that is no UTF-8 is no
// name of these. Functions only; any thread.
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

// True for a name made by make (of any kind, or of the kind given).
[[nodiscard]] bool isOurs (const std::string& name);
[[nodiscard]] bool isOurs (const juce::String& name);
[[nodiscard]] bool isOfKind (const std::string& name, Kind kind);

// True for a name make (owner, kind) makes: the kind's marker on owner's name.
[[nodiscard]] bool isMadeFor (const std::string& name, const std::string& owner, Kind kind);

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
