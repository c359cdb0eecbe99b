#include "widgets/base/Scalable.h"

#include <gtest/gtest.h>

TEST (Scalable, PixelConstantsRoundHalfUpAtEveryUiScale)
{
    struct Case { double n, scale; int scaled, rounded; };
    // scaledPixels(n) = trunc((n + 0.5) * s); roundScaled(x) = trunc(x * s + 0.5)
    const Case cases[] = {
        { 8, 1.0, 8, 8 },    { 8, 1.25, 10, 10 }, { 8, 1.5, 12, 12 },
        { 18, 1.25, 23, 23 }, { 64, 1.5, 96, 96 }, { 7, 1.5, 11, 11 },
        { 5, 1.25, 6, 6 },   { 100, 0.59, 59, 59 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (scaledPixels (c.n, c.scale), c.scaled) << c.n << " at " << c.scale;
        EXPECT_EQ (roundScaled (c.n, c.scale), c.rounded) << c.n << " at " << c.scale;
    }
}

TEST (Scalable, BasesStartAtScaleOneAndScalableCompLaysOutOnlyOnChangeOrForce)
{
    looks::ScalableLookAndFeel lookAndFeel;
    ScalableComponent component;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    EXPECT_EQ (component.scale, 1.0f);

    struct Counting : ScalableComp
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } comp;

    EXPECT_EQ (comp.scale, 1.0f);
    EXPECT_FALSE (comp.scaleChanged);

    comp.setScale (1.0f, false);
    EXPECT_EQ (comp.layouts, 0);
    EXPECT_FALSE (comp.scaleChanged);

    comp.setScale (1.5f, false);
    EXPECT_EQ (comp.layouts, 1);
    EXPECT_EQ (comp.scale, 1.5f);
    EXPECT_TRUE (comp.scaleChanged);

    comp.setScale (1.5f, true);
    EXPECT_EQ (comp.layouts, 2);
}

TEST (Scalable, ScalingWithPartsTakesTheScaleItselfByDefault)
{
    struct Counting : ScalableComp
    {
        void resized() override { ++layouts; }
        int layouts = 0;
    } comp;

    comp.setScaleWithParts (1.25f);
    EXPECT_EQ (comp.scale, 1.25f);
    EXPECT_TRUE (comp.scaleChanged);
    EXPECT_EQ (comp.layouts, 1);

    comp.setScaleWithParts (1.25f);
    EXPECT_EQ (comp.layouts, 1) << "an unchanged scale lays nothing out";
}
