#include <benchmark/benchmark.h>

#include "services/localdata/FolderRemoval.h"
#include "services/localdata/LocalDataManager.h"

#include <juce_core/juce_core.h>

// Importing a local data package as the settings page does it, on the
// message thread: a package of many small files (the most the checks allow,
// 10,000 entries) into a data folder on the local disk. Figures: the time
// per iteration is what the host's message thread waits for one import.
//   ImportManySmallFiles/into_small:  the data folder held three files;
//   ImportManySmallFiles/over_itself: it held the same 10,000 files (a second
//                                     import): the data folder becomes the
//                                     backup and the backup it replaces is
//                                     removed off the message thread.

namespace
{
constexpr int manyEntries = 10000;

juce::File benchRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brackwater-import-bench");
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

void resetDataFolder (const juce::File& data)
{
    data.deleteRecursively();
    data.createDirectory();
    data.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>");
    data.getChildFile ("KVL Brackwater.conf").replaceWithText ("<SableMoorLabs><ui_scale scale=\"1.25\"/></SableMoorLabs>");
    data.getChildFile ("other.conf").replaceWithText ("<SableMoorLabs/>");
}

void ImportManySmallFiles (benchmark::State& state)
{
    const bool overItself = state.range (0) != 0;
    const auto root = benchRoot();
    root.deleteRecursively();
    root.createDirectory();
    const auto package = makePackage (root);
    const auto data = root.getChildFile ("Sable Moor Labs");
    const LocalDataManager manager (data);
    resetDataFolder (data);

    if (overItself && manager.importFrom (package).result != LocalDataManager::ImportResult::done)
        state.SkipWithError ("the first import failed");

    for (auto _ : state)
    {
        if (! overItself)
        {
            state.PauseTiming();
            resetDataFolder (data);
            state.ResumeTiming();
        }

        if (manager.importFrom (package).result != LocalDataManager::ImportResult::done)
            state.SkipWithError ("the import failed");
    }

    // The replaced backups' removal, which the message thread does not wait for.
    FolderRemoval::finish();
    root.deleteRecursively();
}
} // namespace

BENCHMARK (ImportManySmallFiles)->ArgName ("over_itself")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)
    ->Iterations (3);
