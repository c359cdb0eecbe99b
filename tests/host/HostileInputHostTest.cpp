// The built deliverables, loaded as a host loads them, with hostile input
// from outside: settings files nested 200,000 levels deep in the data folder
// (as a bad import or a damaged disk leaves them), named pipes, devices and
// the like in their place, and state chunks in a session file that are
// nested too deep, too large, cut, binary or empty.

#include "tests/common/HostileDocuments.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/host/ExpectedPlugin.h"
#include "tests/host/HostedDeliverable.h"

#include <gtest/gtest.h>

namespace
{
using Format = HostedDeliverable::Format;
namespace Expected = ExpectedPlugin;

juce::File dataFolder()
{
    return juce::File (TestDataFolder::current()).getChildFile ("Sable Moor Labs");
}

void writeDataFile (const juce::String& name, const std::string& bytes)
{
    ASSERT_TRUE (dataFolder().createDirectory());
    ASSERT_TRUE (dataFolder().getChildFile (name).replaceWithData (bytes.data(), bytes.size()));
}

class HostileInputThroughHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { TestDataFolder::makeFresh(); }

    std::unique_ptr<HostedDeliverable> load()
    {
        juce::String error;
        auto deliverable = HostedDeliverable::load (GetParam(), error);
        EXPECT_NE (deliverable, nullptr) << error;
        return deliverable;
    }

    static std::vector<float> parameters (HostedDeliverable& plugin)
    {
        std::vector<float> values;
        for (int i = 0; i < plugin.getNumParameters(); ++i)
            values.push_back (plugin.getParameter (i));
        return values;
    }
};

std::string hostileCaseFormatName (const ::testing::TestParamInfo<Format>& info)
{
    return HostedDeliverable::formatName (info.param).toStdString();
}
} // namespace

TEST_P (HostileInputThroughHost, DeepSettingsFilesDoNotStopThePlugInLoading)
{
    const auto deep = HostileDocuments::nested ("SableMoorLabs", 200000);
    writeDataFile ("KVL Brackwater.conf", deep);
    writeDataFile ("global.conf", deep);

    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getNumParameters(), Expected::numParameters);
        EXPECT_EQ (plugin->getProgram(), 0);
        EXPECT_EQ (plugin->getProgramName (8), "USER001");
    }

    // The bad bytes stay on disk: the product config file moved aside under a
    // dated name, "global.conf" untouched until a setting in it is saved.
    const auto aside = dataFolder().findChildFiles (juce::File::findFiles, false, "KVL Brackwater.conf.*.bak");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (HostileDocuments::fileBytes (aside[0]) == deep);
    EXPECT_TRUE (HostileDocuments::fileBytes (dataFolder().getChildFile ("global.conf")) == deep);

    // Every later load comes up too.
    auto again = load();
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (dataFolder().findChildFiles (juce::File::findFiles, false, "KVL Brackwater.conf.*.bak").size(), 1);
}

TEST_P (HostileInputThroughHost, ARefusedStateChunkLeavesEveryValue)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->setParameter (Expected::freq, Expected::normalisedFrequency (85.0));
    plugin->setParameter (Expected::mix, 0.3f);
    plugin->setParameter (Expected::reflect, 1.0f);
    const auto before = parameters (*plugin);

    juce::XmlElement state (Expected::stateElement);
    state.setAttribute ("freq", "300.0");
    const auto valid = state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();

    for (const auto& c : HostileDocuments::spoiled (Expected::stateElement, valid, 4 << 20))
    {
        if (c.what == "wrong root")
            continue;

        SCOPED_TRACE (c.what);
        const auto chunk = HostileDocuments::stateChunk (c.bytes);
        plugin->setProcessorChunk (juce::MemoryBlock (chunk.data(), chunk.size()));
        EXPECT_EQ (parameters (*plugin), before);
    }

    // The plug-in still takes a good state afterwards.
    const auto chunk = HostileDocuments::stateChunk (valid);
    plugin->setProcessorChunk (juce::MemoryBlock (chunk.data(), chunk.size()));
    EXPECT_EQ (plugin->getParameterText (Expected::freq), "300.0");
}

TEST_P (HostileInputThroughHost, ThingsInPlaceOfTheSettingsFilesDoNotStopThePlugInLoading)
{
    // A named pipe hung the plug-in's construction, and with it the host's
    // scan, for ever, while it held the lock every other instance waits on.
    for (const juce::String name : { "KVL Brackwater.conf", "global.conf" })
    {
        for (const auto& c : SpecialFiles::cases())
        {
            SCOPED_TRACE (name + ": " + c.what);
            TestDataFolder::makeFresh();
            ASSERT_TRUE (dataFolder().createDirectory());
            const auto path = dataFolder().getChildFile (name);
            ASSERT_TRUE (c.make (path, dataFolder().getSiblingFile ("elsewhere")));
            const auto before = SpecialFiles::describe (path);

            {
                const SpecialFiles::HangWatch watch ("Loading the plug-in over a " + c.what + " as " + name.toStdString());
                auto plugin = load();
                ASSERT_NE (plugin, nullptr);
                EXPECT_EQ (plugin->getNumParameters(), Expected::numParameters);
                EXPECT_EQ (plugin->getProgram(), 0);
            }

            // Still there, or kept beside it under a dated name.
            const auto aside = dataFolder().findChildFiles (juce::File::findFilesAndDirectories, false, name + ".*.bak",
                                                           juce::File::FollowSymlinks::no);
            const auto kept = SpecialFiles::describe (path) == before
                              || (aside.size() == 1 && SpecialFiles::describe (aside[0]) == before);
            EXPECT_TRUE (kept) << SpecialFiles::describe (path);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Deliverables, HostileInputThroughHost, ::testing::Values (Format::vst3, Format::vst2), hostileCaseFormatName);
