#include <benchmark/benchmark.h>

#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataImport.h"
#include "services/localdata/LocalDataManager.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

// Importing a local data package of many small files (the most the checks
// allow, 10,000 entries), two ways:
//   way:0  in one call on the message thread, as the settings page did: the
//          host's message thread waits for the whole import;
//   way:1  as the settings page does it now (LocalDataImport): the message
//          thread starts the import and then looks at its progress 20 times a
//          second, as the page's timer does, until the outcome is there.
// Figures: the time per iteration is the import's, from the click to the
// outcome; longest_wait_ms is the longest the message thread waited in one
// go (the call, or the start or one look), the worst of all iterations.
//   ImportManySmallFiles/data_folder:0 a plain data folder on the local disk;
//                        data_folder:1 a data folder that is a link to a
//                                      folder on the same file system (a
//                                      synced folder);
//                        data_folder:2 a link to a folder on another file
//                                      system (/dev/shm), where nothing can
//                                      be renamed into place;
//   held:2      the data folder held two files before each import;
//   held:10000  it held the same 10,000 files (the import over itself).
// The backup an import replaces is removed off the message thread; the
// benchmark lets that end between iterations, outside the timing, as a user
// who imports again seconds later finds it done.

namespace
{
constexpr int manyEntries = 10000;

juce::File benchRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brackwater-import-bench");
}

// On a file system of its own, or none when there is no such place here.
std::optional<juce::File> elsewhereRoot()
{
    const juce::File shm ("/dev/shm");
    struct stat a {}, b {};

    if (! shm.isDirectory() || ::stat (shm.getFullPathName().toRawUTF8(), &a) != 0
        || ::stat (benchRoot().getParentDirectory().getFullPathName().toRawUTF8(), &b) != 0 || a.st_dev == b.st_dev)
        return std::nullopt;

    return shm.getChildFile ("brackwater-import-bench");
}

juce::File makePackage (const juce::File& where)
{
    juce::ZipFile::Builder builder;
    const juce::String global ("<SableMoorLabs><sliderMode>linear</sliderMode></SableMoorLabs>");
    builder.addEntry (new juce::MemoryInputStream (global.toRawUTF8(), global.getNumBytesAsUTF8(), true), 0,
                      "global.conf", juce::Time::getCurrentTime());

    for (int i = 1; i < manyEntries; ++i)
    {
        const auto text = "entry " + juce::String (i) + " of a package of many small files\n";
        builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true), 0,
                          "items/" + juce::String (i % 100) + "/item" + juce::String (i) + ".dat",
                          juce::Time::getCurrentTime());
    }

    const auto package = where.getChildFile ("many.zip");
    package.deleteFile();
    juce::FileOutputStream out (package);
    builder.writeToStream (out, nullptr);
    return package;
}

// Two files, as a first session leaves them.
void resetContent (const juce::File& content)
{
    content.deleteRecursively();
    content.createDirectory();
    content.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>");
    content.getChildFile ("KVL Brackwater.conf").replaceWithText ("<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>");
}

// What one import keeps the message thread waiting for, at most in one go.
std::chrono::duration<double, std::milli> importOnce (const LocalDataManager& manager, const juce::File& package,
                                                      bool offTheMessageThread, benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [] (auto&& work)
    {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double, std::milli> (Clock::now() - start);
    };

    if (! offTheMessageThread)
    {
        LocalDataManager::ImportResult result {};
        const auto wait = timed ([&] { result = manager.importFrom (package).result; });

        if (result != LocalDataManager::ImportResult::done)
            state.SkipWithError ("the import failed");

        return wait;
    }

    std::variant<std::shared_ptr<LocalDataImport>, juce::String> started;
    auto longest = timed ([&] { started = LocalDataImport::start (manager, package, nullptr); });

    if (! std::holds_alternative<std::shared_ptr<LocalDataImport>> (started))
    {
        state.SkipWithError ("the import did not start");
        return longest;
    }

    auto& job = *std::get<std::shared_ptr<LocalDataImport>> (started);
    std::optional<LocalDataManager::ImportOutcome> outcome;

    while (! outcome.has_value())
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        longest = std::max (longest, timed ([&] {
                                benchmark::DoNotOptimize (job.look());
                                outcome = job.takeOutcome();
                            }));
    }

    if (outcome->result != LocalDataManager::ImportResult::done)
        state.SkipWithError ("the import failed");

    return longest;
}

void ImportManySmallFiles (benchmark::State& state)
{
    const auto kind = state.range (0);
    const bool heldMany = state.range (1) > 2;
    const bool offTheMessageThread = state.range (2) != 0;
    std::chrono::duration<double, std::milli> longestWait {};
    const auto root = benchRoot();
    root.deleteRecursively();
    root.createDirectory();
    const auto package = makePackage (root);
    const auto data = root.getChildFile ("Sable Moor Labs");
    auto content = data;

    if (kind != 0)
    {
        const auto elsewhere = kind == 1 ? std::optional<juce::File> (root.getChildFile ("Synced"))
                                         : elsewhereRoot();

        if (! elsewhere.has_value())
        {
            state.SkipWithError ("no second file system here");
            return;
        }

        elsewhere->deleteRecursively();
        content = elsewhere->getChildFile ("Sable Moor Labs");
        content.getParentDirectory().createDirectory();
        ::symlink (content.getFullPathName().toRawUTF8(), data.getFullPathName().toRawUTF8());
    }

    const LocalDataManager manager (data);
    resetContent (content);

    if (heldMany && manager.importFrom (package).result != LocalDataManager::ImportResult::done)
        state.SkipWithError ("the first import failed");

    for (auto _ : state)
    {
        state.PauseTiming();

        if (! heldMany)
            resetContent (content);

        FolderRemoval::finish();
        ::sync();
        state.ResumeTiming();

        longestWait = std::max (longestWait, importOnce (manager, package, offTheMessageThread, state));
    }

    state.counters["longest_wait_ms"] = longestWait.count();
    LocalDataImport::finish();

    if (content != data)
        content.getParentDirectory().deleteRecursively();

    root.deleteRecursively();
}
} // namespace

BENCHMARK (ImportManySmallFiles)
    ->ArgNames ({ "data_folder", "held", "way" })
    ->ArgsProduct ({ { 0, 1, 2 }, { 2, manyEntries }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (3);
