/*
 * Tests the scalable bases: pixel rounding at several scales, and that a scale set on a root
 * reaches every registered look and part before any of them reacts, once per change or force. It
 * also checks that a look registered late picks up the current scale. CountingPart records what it
 * saw when scaleChanged runs, and CountingTree wires four of them as a root, two children and a
 * grandchild.
 */
#include "widgets/base/Scalable.h"

#include <gtest/gtest.h>

#include <type_traits>

static_assert (std::is_same_v<juce::ScalableLookAndFeel, looks::ScalableLookAndFeel>,
               "the base's full name in the framework's namespace names our class");

TEST (Scalable, PixelConstantsRoundHalfUpAtEveryUiScale)
{
    struct Case { double n, scale; int scaled, rounded; };
    // scaledPixels(n) = trunc((n + 0.5) * s); roundScaled(x) = trunc(x * s + 0.5)
    const Case cases[] = {
        { 8, 1.0, 8, 8 },    { 8, 1.25, 10, 10 }, { 8, 1.5, 12, 12 },
        { 18, 1.25, 23, 23 }, { 64, 1.5, 96, 96 }, { 7, 1.5, 11, 11 },
        { 5, 1.25, 6, 6 },   { 100, 0.59, 59, 59 },
    };

    // E.g. 100 at 0.59: trunc (100.5 * 0.59) = trunc (59.295) = 59 and trunc (59.0 + 0.5) = 59.
    for (const auto& c : cases)
    {
        EXPECT_EQ (scaledPixels (c.n, c.scale), c.scaled) << c.n << " at " << c.scale;
        EXPECT_EQ (roundScaled (c.n, c.scale), c.rounded) << c.n << " at " << c.scale;
    }
}

namespace
{
// A scalable part that counts its reactions and records which scale its
// look carried when it reacted.
struct CountingPart : ScalableComponent
{
    CountingPart() { scaleLook (look); }

    void addPart (CountingPart& part) { scalePart (part); }

    void scaleChanged() override
    {
        ++reactions;
        lookScaleSeen = look.scale;
        partScalesSeen.clear();

        for (auto* part : parts)
            partScalesSeen.push_back (part->getScale());
    }

    looks::ScalableLookAndFeel look;
    std::vector<CountingPart*> parts;
    int reactions = 0;
    float lookScaleSeen = 0.0f;
    std::vector<float> partScalesSeen;
};

struct CountingTree
{
    CountingTree()
    {
        for (auto* part : { &left, &right })
        {
            root.addPart (*part);
            // The parts vector repeats each registration so that scaleChanged can read the
            // children's scales at the moment it reacts.
            root.parts.push_back (part);
        }

        right.addPart (leaf);
        right.parts.push_back (&leaf);
    }

    std::vector<CountingPart*> all() { return { &root, &left, &right, &leaf }; }

    CountingPart root, left, right, leaf;
};
} // namespace

TEST (Scalable, BasesStartAtScaleOne)
{
    looks::ScalableLookAndFeel lookAndFeel;
    ScalableComponent component;
    struct Button : ScalableButton
    {
        void paintButton (juce::Graphics&, bool, bool) override {}
    } button;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_EQ (component.getScale(), 1.0f);
    EXPECT_EQ (button.getScale(), 1.0f);
}

TEST (Scalable, AScaleReachesEveryLookAndPartOnceBeforeEachReacts)
{
    CountingTree tree;
    int expectedReactions = 0;

    // The first 1.0 equals the starting scale and the second 1.5 repeats the one before, so the
    // expected reactions run 0, 1, 2, 2, 3 across the five steps.
    for (const float scale : { 1.0f, 1.25f, 1.5f, 1.5f, 1.0f })
    {
        const bool changed = scale != tree.root.getScale();
        expectedReactions += changed ? 1 : 0;
        tree.root.setScale (scale);

        for (auto* part : tree.all())
        {
            EXPECT_EQ (part->getScale(), scale) << "at " << scale;
            EXPECT_EQ (part->look.scale, scale) << "at " << scale;
            EXPECT_EQ (part->reactions, expectedReactions) << "at " << scale << ": once per change, never twice";

            if (changed)
            {
                // Only a change refreshes the recorded values, so they are checked only then.
                EXPECT_EQ (part->lookScaleSeen, scale) << "the look has the scale when its owner lays out";

                for (const float seen : part->partScalesSeen)
                    EXPECT_EQ (seen, scale) << "the parts have the scale when their owner lays out";
            }
        }
    }
}

TEST (Scalable, ForceReactsAgainDownTheWholeTree)
{
    CountingTree tree;
    tree.root.setScale (1.25f);
    // The first call changes the scale and the forced repeat of the same value reacts again, so
    // every part in the tree ends with two reactions.
    tree.root.setScale (1.25f, true);

    for (auto* part : tree.all())
        EXPECT_EQ (part->reactions, 2);
}

TEST (Scalable, ALookRegisteredLateTakesTheCurrentScale)
{
    struct Late : ScalableComponent
    {
        void add (looks::ScalableLookAndFeel& look) { scaleLook (look); }
    } component;

    component.setScale (1.5f);
    looks::ScalableLookAndFeel look;
    component.add (look);
    EXPECT_EQ (look.scale, 1.5f);

    // Registering the same look a second time must not stop the next scale change from reaching
    // it.
    component.add (look);
    component.setScale (1.25f);
    EXPECT_EQ (look.scale, 1.25f) << "registered twice, still written";
}

TEST (Scalable, ComponentsLayOutOnlyOnChangeOrForce)
{
    struct Counting : ScalableComp
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } comp;

    // 1.0 is the starting scale, so nothing is laid out.
    comp.setScale (1.0f);
    EXPECT_EQ (comp.layouts, 0);

    comp.setScale (1.5f);
    EXPECT_EQ (comp.layouts, 1);
    EXPECT_EQ (comp.getScale(), 1.5f);

    comp.setScale (1.5f, true);
    EXPECT_EQ (comp.layouts, 2);

    comp.setScale (1.5f);
    EXPECT_EQ (comp.layouts, 2) << "an unchanged scale lays nothing out";
}
