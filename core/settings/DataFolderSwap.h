#pragma once

#include "core/settings/ImportJournal.h"
#include "core/settings/WriteResult.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// An import's swap of the data folder's entries, step by step as its record
// (ImportJournal) names them: the backup that was there set aside and a new
// backup folder made; the old entries moved out (into the backup, or aside
// inside the data's folder when the backup is a copy); the package's entries
// moved in; or all of it moved back. Every step is a rename of one entry
// (FolderMoves), and every step looks at the folders first and does only
// what is not done yet, so the same steps finish or undo a swap that was cut
// short anywhere (ImportRecovery), as often as they must be taken.
//
// An earlier backup is set aside by one rename before the backup folder is
// made and comes back by one rename once the undone swap has emptied and
// removed it, so the folders themselves tell which of the two the backup
// folder's name holds: the import's own while the earlier one is aside. An
// undo moves nothing out of a backup folder that is not the import's own,
// so an undo cut short after the earlier backup came back, taken again,
// never moves that backup's entries over the user's; a record of an earlier
// release is read and undone the same way.
//
// Nothing of the user's is removed by a step. Something that stands where an
// entry is to go and is none of the swap's (another program wrote it into
// the data's folder meanwhile) is kept beside it under a dated name
// ("<name>.<date>_<time>.bak"). Only a backup that is a copy, once the data
// is whole again, the package's own folder, and a replaced backup none of
// whose files is missing from the data and the new backup are removed.
//
// Any thread but the audio thread; the caller holds the data folder's claim
// (FolderClaimFile) with its writes closed.
class DataFolderSwap
{
public:
    explicit DataFolderSwap (ImportJournal plan) : journal (std::move (plan)) {}

    [[nodiscard]] const ImportJournal& getPlan() const noexcept { return journal; }

    // The record written and synced as it stands: before anything moves, and
    // after each change below.
    [[nodiscard]] WriteResult record() const { return journal.write(); }

    // A change of phase, recorded.
    [[nodiscard]] WriteResult changeTo (ImportJournal::Phase phase);

    // The backup becomes a copy (the old entries cannot leave their file
    // system): the package waits in incomingWithin and the old entries go
    // aside to asideWithin, both inside the data's folder; recorded, in the
    // copying phase.
    [[nodiscard]] WriteResult copyInstead (const std::string& incomingWithin, const std::string& asideWithin);

    // The backup that was there set aside, and the new backup folder made,
    // for this user alone (each once).
    [[nodiscard]] WriteResult makeBackupFolder();

    struct Moved
    {
        WriteResult result;
        int moved; // entries this call moved
    };

    // Every old entry still in the data's folder moved out.
    [[nodiscard]] Moved moveOldOut();

    // Every package entry still waiting moved in, the file systems synced,
    // and every entry of the package checked in place.
    [[nodiscard]] WriteResult moveNewIn();

    // Every package entry moved back to where it waited, every old entry back
    // into the data's folder (synced), the new backup folder removed and the
    // replaced one back in its place, the package's folder removed: the data
    // and the backup as they were before the import.
    [[nodiscard]] WriteResult moveBack();

    // The record removed: the swap is over, one way or the other.
    [[nodiscard]] WriteResult settle();

    // The same, with the record kept at path as the notice of how the swap
    // ended (ImportNoticeFile::pathOfRecord), for a disk with no room to
    // write that notice.
    [[nodiscard]] WriteResult settleInto (const std::string& path);

    // What a finished swap no longer needs: the package's emptied folder, the
    // old entries put aside inside the data's folder (a checked copy of them
    // is the backup), and the replaced backup, unless it holds files that
    // neither the data nor the new backup holds: it is then kept beside the
    // backup under a dated name (keptBackup), which the user must be told.
    struct Leftovers
    {
        std::vector<juce::File> toRemove;
        std::optional<juce::File> keptBackup;
    };

    [[nodiscard]] Leftovers leftovers() const;

    // A replaced backup (one an import set aside, or one a previous release
    // left beside the backup) that is no longer needed: nothing when every
    // file it holds is in content or backupFolder as well (remove it), else
    // the dated name it is kept under now beside the backup (or where it was,
    // when it could not be renamed).
    [[nodiscard]] static std::optional<juce::File> keepIfNeeded (const juce::File& replaced, const juce::File& backupFolder,
                                                                 const juce::File& content);

private:
    // Whether the backup folder's name is the import's own folder now (and
    // not the backup that was there before it), and whether where the old
    // entries go is. An undo moves nothing back from elsewhere, so that taken
    // again after a cut anywhere it moves nothing it has already put back.
    [[nodiscard]] bool backupHoldsTheSwaps() const;
    [[nodiscard]] bool asideHoldsTheSwaps() const;

    ImportJournal journal;
};
