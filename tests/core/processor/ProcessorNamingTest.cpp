/*
 * Tests how test-product processors name themselves, write the settings defaults, run the
 * registered releases when the last one goes, and take their name, config file and state tag from
 * a product identity. Automatic names are "<product> (n)" with the smallest n no live instance
 * holds. A rename is checked against the other instances' names, and a host track name is used
 * only while the name is still automatic. ProductIdentity keeps the name as given for the config
 * file and drops every space for the state tag.
 */
#include <gtest/gtest.h>

#include "core/processor/InstanceRegistry.h"
#include "core/processor/LastInstanceRelease.h"
#include "core/settings/SettingsAccess.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

// First takes 1 and second takes 2. Freeing first lets third take 1 while 2 is still held, so
// fourth moves on to 3, and the registry then counts second, third and fourth.
TEST (ProcessorNaming, InstancesTakeTheSmallestFreeNumber)
{
    auto first = std::make_unique<TestProductProcessor>();
    auto second = std::make_unique<TestProductProcessor>();
    EXPECT_EQ (first->getInstanceName(), "KVL Brackwater (1)");
    EXPECT_EQ (second->getInstanceName(), "KVL Brackwater (2)");
    EXPECT_TRUE (first->isAutoName());

    first.reset();
    auto third = std::make_unique<TestProductProcessor>();
    EXPECT_EQ (third->getInstanceName(), "KVL Brackwater (1)");

    auto fourth = std::make_unique<TestProductProcessor>();
    EXPECT_EQ (fourth->getInstanceName(), "KVL Brackwater (3)");
    EXPECT_EQ (InstanceRegistry::size(), 3);
}

TEST (ProcessorNaming, RenameRules)
{
    TestProductProcessor a, b;

    struct Case
    {
        const char* otherName;  // what b carries
        const char* requested;  // what a asks for
        const char* expected;   // a's name afterwards
    };

    // A taken name that ends in a space and digits becomes its stem plus "(1)". A taken name with
    // no such ending, including digits with no space before them as in "Pad2", is refused, and a
    // keeps its old name.
    const Case cases[] = {
        { "Bass 2", "Bass 2", "Bass (1)" },          // taken, ends in a number: made unique
        { "Kick", "Kick", "Before" },                // taken, no trailing number: unchanged
        { "Snare 10", "Snare 10", "Snare (1)" },
        { "Other", "Lead", "Lead" },                 // free: taken as given
        { "Other", "", "" },                         // an empty name is taken too
        { "Pad", "Pad2", "Pad2" },
        { "Pad2", "Pad2", "Before" },                // trailing digit but no space
    };

    for (const auto& c : cases)
    {
        // a goes back to "Before" each round so that a refused request shows as "Before", and b
        // takes the other name first so that the request collides with b only.
        a.setInstanceName ("Before", false);
        b.setInstanceName (c.otherName, false);
        ASSERT_EQ (b.getInstanceName(), c.otherName);
        a.setInstanceName (c.requested, false);
        EXPECT_EQ (a.getInstanceName(), c.expected) << "requested " << c.requested;
    }

    // Asking for its own name keeps it and ends the automatic naming.
    TestProductProcessor c;
    const auto ownName = c.getInstanceName();
    ASSERT_TRUE (c.isAutoName());
    c.setInstanceName (ownName, false);
    EXPECT_EQ (c.getInstanceName(), ownName);
    EXPECT_FALSE (c.isAutoName());
}

TEST (ProcessorNaming, UniqueNamesSkipTakenSuffixes)
{
    TestProductProcessor a, b, c;
    a.setInstanceName ("Bus (1)", false);
    // No instance carries plain "Bus", yet with true the name is made unique anyway. "(1)" is held
    // by a, so b gets "(2)", and its name is no longer automatic.
    b.setInstanceName ("Bus", true);
    EXPECT_EQ (b.getInstanceName(), "Bus (2)");
    EXPECT_FALSE (b.isAutoName());

    // Track names from the host follow only while the name is automatic.
    c.updateTrackProperties ({ "Drums", {} });
    // The first track name gets a suffix like an automatic name but ends the automatic naming, so
    // the later "Vocals" leaves it as it is.
    EXPECT_EQ (c.getInstanceName(), "Drums (1)");
    EXPECT_FALSE (c.isAutoName());
    c.updateTrackProperties ({ "Vocals", {} });
    EXPECT_EQ (c.getInstanceName(), "Drums (1)");
}

TEST (ProcessorConstruction, WritesTheSettingsDefaults)
{
    // A fresh data folder means the settings file holds only what construction writes.
    TestDataFolder::makeFresh();
    {
        TestProductProcessor processor;
        EXPECT_FALSE (processor.getAlwaysHighestQuality());
    }

    SettingsAccess settings;
    juce::String value;
    ASSERT_TRUE (settings.getSetting ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "no");
    ASSERT_TRUE (settings.getSetting ("on_load", "AAX_stepped_force_old_behavior", value));
    EXPECT_EQ (value, "0");
    ASSERT_TRUE (settings.getSetting ("on_load", "AAX_useLegacyPluginID", value));
    EXPECT_EQ (value, "0");

    // A stored "yes" is read at construction and again at prepareToPlay.
    settings.setSetting ("rendering", "always_highest_quality", "yes");
    TestProductProcessor processor;
    EXPECT_TRUE (processor.getAlwaysHighestQuality());
    settings.setSetting ("rendering", "always_highest_quality", "no");
    processor.prepare (48000.0, 256);
    EXPECT_FALSE (processor.getAlwaysHighestQuality());

    // Construction also leaves the global parameter file on disk.
    EXPECT_TRUE (juce::File (processor.getGlobalParams().getFilePath()).existsAsFile());
}

namespace
{
int releaseCalls = 0;
// A plain function pointer is registered so the same address can be added twice; the counts below
// show it still runs once per last-instance destruction.
void countRelease() { ++releaseCalls; }
} // namespace

TEST (ProcessorLifecycle, OnlyTheLastInstanceRunsTheRegisteredReleases)
{
    auto first = std::make_unique<TestProductProcessor>();
    auto second = std::make_unique<TestProductProcessor>();

    releaseCalls = 0;
    LastInstanceRelease::add (&countRelease);
    LastInstanceRelease::add (&countRelease); // registered once only

    // Destroying first leaves second alive, so nothing is released yet.
    first.reset();
    EXPECT_EQ (releaseCalls, 0) << "another instance still lives";

    second.reset();
    EXPECT_EQ (releaseCalls, 1);

    // Registrations stay: the next last instance releases again.
    {
        TestProductProcessor third;
    }
    EXPECT_EQ (releaseCalls, 2);
}

TEST (ProductIdentity, ConfigFileAndStateTagFollowTheName)
{
    struct Case
    {
        const char* name;
        const char* configFile;
        const char* stateTag;
    };

    // " Two  Spaces " keeps every space in the config file name, while the tag drops all of them.
    const Case cases[] = {
        { "KVL Brackwater", "KVL Brackwater.conf", "KVLBrackwater" },
        { "Mono", "Mono.conf", "Mono" },
        { " Two  Spaces ", " Two  Spaces .conf", "TwoSpaces" },
    };

    for (const auto& c : cases)
    {
        const auto identity = ProductIdentity::forName (c.name, "2.0.1");
        EXPECT_EQ (identity.name, c.name);
        EXPECT_EQ (identity.configFileName, c.configFile);
        EXPECT_EQ (identity.stateTag, c.stateTag);
        EXPECT_EQ (identity.version, "2.0.1");
    }
}

TEST (ProductIdentity, TheBaseNamesAndTagsAfterTheProduct)
{
    struct OtherProduct : TestProductProcessor
    {
        // Handing its own identity to the base makes the name, the instance numbering, the version
        // text, the config file and the state's XML tag all follow "Other Thing".
        OtherProduct() : TestProductProcessor (ProductIdentity::forName ("Other Thing", "3.2.1")) {}
    };

    OtherProduct processor;
    EXPECT_EQ (processor.getName(), "Other Thing");
    EXPECT_EQ (processor.getInstanceName(), "Other Thing (1)");
    EXPECT_EQ (processor.getVersionText(), "3.2.1");
    EXPECT_EQ (processor.getParamController().getFileName(), "Other Thing.conf");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "OtherThing");
}
