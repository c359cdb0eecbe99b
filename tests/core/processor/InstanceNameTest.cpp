#include <gtest/gtest.h>

#include "core/processor/InstanceName.h"

#include <set>

namespace
{
// An instance name among others whose names the test sets.
struct NameAmongOthers
{
    std::set<juce::String> others;
    InstanceName name { "Product", [this] (const juce::String& candidate) { return others.count (candidate) > 0; } };
};
} // namespace

TEST (InstanceName, AFreshNameTakesTheFirstFreeNumberAndStaysAutomatic)
{
    NameAmongOthers n;
    n.others = { "Product (1)", "Product (2)", "Product (4)" };
    n.name.set ({}, true);
    EXPECT_EQ (n.name.get(), "Product (3)");
    EXPECT_TRUE (n.name.isAutomatic());

    n.name.set ("Bus", true);
    EXPECT_EQ (n.name.get(), "Bus (1)");
    EXPECT_FALSE (n.name.isAutomatic());
}

TEST (InstanceName, WhenEveryNumberIsTakenTheNameStays)
{
    NameAmongOthers n;
    n.name.set ({}, true);
    ASSERT_EQ (n.name.get(), "Product (1)");

    for (int i = 1; i <= InstanceName::maxSuffix; ++i)
        n.others.insert ("Full (" + juce::String (i) + ")");

    n.name.set ("Full", true);
    EXPECT_EQ (n.name.get(), "Product (1)");
    EXPECT_TRUE (n.name.isAutomatic());
}

TEST (InstanceName, ARenameKeepsTheGivenNameOrFallsBackAsTheRulesSay)
{
    struct Case
    {
        const char* taken;     // another instance's name
        const char* requested;
        const char* expected;
    };

    const Case cases[] = {
        { "Bass 2", "Bass 2", "Bass (1)" },   // taken, a space and a number: made unique
        { "Kick", "Kick", "Before" },         // taken, no number: unchanged
        { "Pad2", "Pad2", "Before" },         // a number but no space: unchanged
        { "Other", "Lead", "Lead" },          // free: as given
        { "Other", "", "" },                  // an empty name too
    };

    for (const auto& c : cases)
    {
        NameAmongOthers n;
        n.name.set ("Before", false);
        n.others = { c.taken };
        n.name.set (c.requested, false);
        EXPECT_EQ (n.name.get(), c.expected) << "requested " << c.requested;
        EXPECT_FALSE (n.name.isAutomatic());
    }
}

TEST (InstanceName, OnlyTheFirstHostNameIsFollowed)
{
    NameAmongOthers n;
    n.name.set ({}, true);

    n.name.followHost ({}); // nothing given: nothing changes
    EXPECT_TRUE (n.name.isAutomatic());

    n.others = { "Drums (1)" };
    n.name.followHost ("Drums");
    EXPECT_EQ (n.name.get(), "Drums (2)");
    EXPECT_FALSE (n.name.isAutomatic());

    n.name.followHost ("Vocals");
    EXPECT_EQ (n.name.get(), "Drums (2)");

    // A name the user chose is never replaced by the host's.
    NameAmongOthers chosen;
    chosen.name.set ("Mine", false);
    chosen.name.followHost ("Drums");
    EXPECT_EQ (chosen.name.get(), "Mine");
}
