// Two processes import into one data folder at once, the second started at
// several moments of the first's work (together, a moment later, while the
// first unpacks, while it swaps, after it has ended), with a second package
// that imports and with one the checks refuse. Each import is done whole or
// refused with its reason at once; none is "done" with a part of its
// package in place, none judges its package by what the other changed, and
// the data folder ends up holding exactly one whole set, with the set before
// it whole in the backup.
//
// BRACKWATER_TWO_IMPORTS_RUNS sets how many more runs at random moments
// (the record's: 20) are added to the table, the suite adding none, and
// BRACKWATER_TWO_IMPORTS_FILES the files of each set (1,000 in the suite).

#include "core/settings/DataFolder.h"
#include "core/settings/FolderClaimFile.h"
#include "core/settings/ImportJournal.h"
#include "core/settings/PathBytes.h"
#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/ImportInChild.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace
{
using Files = std::map<juce::String, juce::MemoryBlock>;
using Result = LocalDataManager::ImportResult;

const int filesPerSet = []
{
    const char* text = std::getenv ("BRACKWATER_TWO_IMPORTS_FILES");
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : 1000;
}();

Files setOf (const juce::String& who)
{
    Files files;
    files["global.conf"] = HostilePackages::bytesOf ("<SableMoorLabs><global owner=\"" + who + "\"/></SableMoorLabs>");

    // With "global.conf", filesPerSet in all (10,000 is the most a package holds).
    for (int i = 1; i < filesPerSet; ++i)
        files[who + "/" + juce::String (i % 20) + "/file " + juce::String (i) + ".dat"] = HostilePackages::bytesOf (who + " " + juce::String (i));

    return files;
}

HostilePackages::Entries entriesOf (const Files& files)
{
    return { files.begin(), files.end() };
}

// When the second import starts, by what the first one is doing.
struct Moment
{
    const char* what;
    // Waits until the moment has come (what the first one shows of itself), or
    // the first one has ended.
    std::function<void (const std::string& dataFolder, const juce::File& firstsOutcome)> waitFor;
};

void waitUntil (const std::function<bool()>& hasCome, const juce::File& firstsOutcome)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang();

    while (! hasCome() && ! firstsOutcome.exists() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (std::chrono::microseconds (50));
}

std::vector<Moment> moments()
{
    return {
        { "together", [] (const std::string&, const juce::File&) {} },
        { "5 ms later", [] (const std::string&, const juce::File&) { std::this_thread::sleep_for (std::chrono::milliseconds (5)); } },
        { "while the first one unpacks",
          [] (const std::string& data, const juce::File& outcome)
          { waitUntil ([&] { return FolderClaimFile::isImportUnderWay (data) && ! ImportJournal::exists (data); }, outcome); } },
        { "while the first one swaps",
          [] (const std::string& data, const juce::File& outcome) { waitUntil ([&] { return ImportJournal::exists (data); }, outcome); } },
        { "once the first one has ended",
          [] (const std::string&, const juce::File& outcome) { waitUntil ([] { return false; }, outcome); } },
    };
}

class ImportsOfTwoProcesses : public ::testing::Test
{
protected:
    void TearDown() override
    {
        LocalDataImport::finish();
        FolderRemoval::finish();
    }

    struct Run
    {
        std::optional<ImportInChild::Outcome> first, second;
        Files data, backup;
    };

    // The old set in a fresh data folder, two packages, two children.
    Run importTwice (const Moment& moment, bool secondRefused)
    {
        home = juce::File (TestDataFolder::makeFresh());
        const auto data = DataFolder::getFolder();

        for (const auto& [name, bytes] : sets().old)
        {
            EXPECT_TRUE (data.getChildFile (name).getParentDirectory().createDirectory());
            EXPECT_TRUE (HostilePackages::writePackage (data.getChildFile (name), bytes));
        }

        auto second = sets().second;

        // No "global.conf": the checks turn it away once it is unpacked.
        if (secondRefused)
            second.erase ("global.conf");

        EXPECT_TRUE (HostilePackages::writePackage (home.getChildFile ("first.zip"), HostilePackages::zipOf (entriesOf (sets().first))));
        EXPECT_TRUE (HostilePackages::writePackage (home.getChildFile ("second.zip"), HostilePackages::zipOf (entriesOf (second))));

        const auto requestOf = [this] (const char* who)
        {
            return ImportInChild::requestOfThisTest (home, home.getChildFile (juce::String (who) + ".zip"),
                                                     home.getChildFile (juce::String (who) + ".outcome"));
        };

        const auto first = requestOf ("first");
        const auto secondRequest = requestOf ("second");
        auto firstChild = ImportInChild::start (first);
        moment.waitFor (PathBytes::of (data), juce::File (first.outcomeFile));
        auto secondChild = ImportInChild::start (secondRequest);

        EXPECT_TRUE (firstChild.has_value() && secondChild.has_value()) << "both children started";
        EXPECT_EQ (firstChild.has_value() ? ImportInChild::waitFor (*firstChild) : -1, 0);
        EXPECT_EQ (secondChild.has_value() ? ImportInChild::waitFor (*secondChild) : -1, 0);

        const LocalDataManager manager (data);
        return { ImportInChild::outcomeOf (first), ImportInChild::outcomeOf (secondRequest),
                 HostilePackages::snapshot (data), HostilePackages::snapshot (manager.getBackupFolder()) };
    }

    // Done whole, or refused with its reason; true when done.
    static bool expectDoneOrRefused (const std::optional<ImportInChild::Outcome>& outcome, bool packageRefused,
                                     const char* who)
    {
        SCOPED_TRACE (who);
        EXPECT_TRUE (outcome.has_value());

        if (! outcome.has_value())
            return false;

        const auto result = (Result) outcome->result;

        // Turned away for what holds the folder, or (its own package) for the package.
        if (result == Result::unavailable)
            EXPECT_EQ (outcome->reason, LocalDataManager::importUnderWay);
        else if (packageRefused)
            EXPECT_EQ (result, Result::invalidPackage) << outcome->reason;
        else
            EXPECT_EQ (result, Result::done) << outcome->reason;

        return result == Result::done;
    }

    void runAndCheck (const Moment& moment, bool secondRefused)
    {
        SCOPED_TRACE (juce::String ("the second import started ") + moment.what
                      + (secondRefused ? ", its package refused" : ""));
        const auto run = importTwice (moment, secondRefused);
        const bool firstDone = expectDoneOrRefused (run.first, false, "the first import");
        const bool secondDone = expectDoneOrRefused (run.second, secondRefused, "the second import");
        const auto& s = sets();

        // One whole set in the data folder, the one before it whole in the backup.
        if (firstDone && secondDone)
            EXPECT_TRUE ((run.data == s.second && run.backup == s.first) || (run.data == s.first && run.backup == s.second))
                << "the later import's set, the earlier's in the backup";
        else if (firstDone)
            EXPECT_TRUE (run.data == s.first && run.backup == s.old);
        else if (secondDone)
            EXPECT_TRUE (run.data == s.second && run.backup == s.old);
        else
            EXPECT_EQ (run.data, s.old);

        std::printf ("[ imports  ] second %s%s: first %s, second %s\n", moment.what, secondRefused ? " (refused package)" : "",
                     firstDone ? "done" : "refused", secondDone ? "done" : "refused");
        std::fflush (stdout);
    }

    struct Sets
    {
        Files old, first, second;
    };

    static const Sets& sets()
    {
        static const Sets made { setOf ("old"), setOf ("first"), setOf ("second") };
        return made;
    }

    juce::File home;
};
} // namespace

TEST_F (ImportsOfTwoProcesses, EachIsDoneWholeOrRefusedWithItsReason)
{
    ImportInChild::runIfChild();

    for (const bool secondRefused : { false, true })
        for (const auto& moment : moments())
            runAndCheck (moment, secondRefused);

    // More, at random moments, when asked for.
    const char* text = std::getenv ("BRACKWATER_TWO_IMPORTS_RUNS");
    const int runs = text != nullptr ? std::atoi (text) : 0;
    std::mt19937 random (std::random_device {}());

    for (int run = 0; run < runs; ++run)
    {
        const auto delay = std::chrono::microseconds (std::uniform_int_distribution<int> (0, 400000) (random));
        const auto label = "at random, " + std::to_string (delay.count()) + " us later";
        const Moment moment { label.c_str(), [delay] (const std::string&, const juce::File&) { std::this_thread::sleep_for (delay); } };
        runAndCheck (moment, run % 2 == 1);
    }
}
