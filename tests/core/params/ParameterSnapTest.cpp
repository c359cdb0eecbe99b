/*
 * Checks how a Parameter turns a snap definition string into its list of snap values, and how
 * snapping then maps a normalised position onto that list. Comma lists, colon range rules with
 * their optional L and S suffixes, the default list, the niceDivisionCount helper and definitions
 * that must be rejected or bounded each get their own test. Every case calls setSnapValues and
 * then reads getSnapValues back. Each call replaces the list left by the one before, so the
 * parameters are reused across cases.
 */
#include <gtest/gtest.h>

#include "core/params/DecibelParameter.h"
#include "core/params/FrequencyParameter.h"
#include "core/params/LowFrequencyParameter.h"
#include "core/params/Parameter.h"

#include <cmath>
#include <vector>

namespace
{
    // Copies the snap values into a std::vector so the helper below can index them and compare
    // sizes.
    std::vector<double> snapsOf (const Parameter& p)
    {
        return { p.getSnapValues().begin(), p.getSnapValues().end() };
    }

    // definition is streamed into every failure message so a failing table row can be found by its
    // text.
    void expectSnaps (const Parameter& p, const std::vector<double>& expected, double tolerance, const char* definition)
    {
        const auto actual = snapsOf (p);
        // ASSERT_EQ returns from this helper on a size mismatch, which keeps actual[i] inside the
        // vector in the loop below.
        ASSERT_EQ (actual.size(), expected.size()) << definition;

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], tolerance) << definition << " entry " << i;
    }
}

//==============================================================================
TEST (ParameterSnapValues, CommaListsAddTheEndsOfTheRange)
{
    // The two ranges differ only in their minimum, so the same list shows when the minimum is put
    // in front: "40,50,65" starts at 40 on from40 and gets no extra entry, but on from20 it gets
    // 20 in front. The maximum 500 is added at the end unless the last entry is already 500, as in
    // "50,x,65,500".
    Parameter from40 ("f40", "", "Hz", 40.0, 500.0, 160.0, 0);
    Parameter from20 ("f20", "", "Hz", 20.0, 500.0, 160.0, 0);

    // Case holds a reference so from40 is redefined row after row; the final "" row leaves only
    // the maximum {500}.
    struct Case { Parameter& p; const char* definition; std::vector<double> expected; };
    const Case cases[] = {
        { from40, "40,50,65",          { 40, 50, 65, 500 } },
        { from20, "40,50,65",          { 20, 40, 50, 65, 500 } },
        { from40, "50,x,65,500",       { 40, 50, 65, 500 } },      // unparsable tokens are skipped
        { from40, "x,50",              { 50, 500 } },              // an unparsable first token inserts nothing
        { from40, "300,100",           { 40, 300, 100, 500 } },    // neither sorted nor clamped
        { from40, "30",                { 40, 30, 500 } },
        { from40, "",                  { 500 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.p.setSnapValues (c.definition)) << c.definition;
        // A tolerance of 0 is enough because comma entries are parsed numbers and are compared
        // exactly.
        expectSnaps (c.p, c.expected, 0.0, c.definition);
    }

    ASSERT_TRUE (from40.setSnapValues ("40,50,65,85,110,140,180,220,300,400,500"));
    // A comma list that already holds both ends is given back exactly as written.
    EXPECT_EQ (from40.getSnapValuesText(), "40,50,65,85,110,140,180,220,300,400,500");
}

TEST (ParameterSnapValues, RangeRulesStepLinearlyInPositionOrByCount)
{
    // Three scales are used: a linear percent with one decimal, a decibel range and a frequency
    // range. The frequency results below show that its position is not linear in Hz.
    Parameter percent ("mix", "", "%", 0.0, 100.0, 100.0, 1);
    DecibelParameter level ("lvl", "", "dB", -12.0, 12.0, 0.0, 0, "");
    FrequencyParameter freq ("f", "", 20.0, 20000.0, 1000.0, 0);

    struct Case { Parameter& p; const char* definition; std::vector<double> expected; double tolerance; };
    const Case cases[] = {
        { percent, ":0:100:10",   { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }, 1e-9 },
        { percent, ":3:24:3",     { 3, 6, 9, 12, 15, 18, 21, 24 }, 1e-9 },
        { percent, ":::25",       { 0, 25, 50, 75, 100 }, 1e-9 },         // empty bounds: the current range
        { percent, "::25",        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 }, 1e-9 },
        { percent, ":x:50:25",    { 0, 25, 50 }, 1e-9 },                  // unparsable bound: the current range
        { percent, ":90",         { 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100 }, 1e-9 }, // step 1
        { percent, ":0:100:4S",   { 0, 25, 50, 75, 100 }, 1e-4 },
        { percent, ":60:40:10",   { }, 0.0 },
        { level,   ":-12:12:6",   { -12, -6, 0, 6, 12 }, 1e-5 },
        { freq,    ":20:200:10",  { 20, 30, 45, 67.5, 101.25, 151.875 }, 1e-3 }, // equal steps in position
        { freq,    ":20:60:10L",  { 20, 30, 40, 50, 60 }, 1e-9 },
    };

    // Row ":20:200:10" on freq: the first step 20 to 30 fixes a position increment, and repeating
    // it multiplies by 1.5 each time: 20, 30, 45, 67.5, 101.25, 151.875. The next value, 227.8,
    // lies beyond 200 and ends the list. With the L suffix the step of 10 is taken in Hz instead.
    // ":60:40:10" runs downwards and gives an empty list.
    for (const auto& c : cases)
    {
        EXPECT_TRUE (c.p.setSnapValues (c.definition)) << c.definition;
        expectSnaps (c.p, c.expected, c.tolerance, c.definition);
    }

    // a step that reads as 0 becomes 1
    ASSERT_TRUE (percent.setSnapValues (":0:5:0"));
    // The step of 0 is read as 1, so 0 to 5 yields six entries.
    expectSnaps (percent, { 0, 1, 2, 3, 4, 5 }, 1e-9, ":0:5:0");
}

TEST (ParameterSnapValues, DefaultListUsesNiceDivisions)
{
    Parameter percent ("mix", "", "%", 0.0, 100.0, 100.0, 1);
    // For 0..100 with one decimal the default list has eleven entries ten apart. Its text writes
    // each entry with the parameter's one decimal.
    percent.setDefaultSnapValues();
    expectSnaps (percent, { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 }, 1e-9, "default");
    EXPECT_EQ (percent.getSnapValuesText(), "0.0,10.0,20.0,30.0,40.0,50.0,60.0,70.0,80.0,90.0,100.0");

    // This full-range interval is checked before the current range is narrowed. The wheel step on
    // the full range, checked further down, is still 0.02 afterwards.
    EXPECT_FLOAT_EQ (percent.getNormalisedInterval (false), 0.02f);
    percent.setCurrentRange (0.0, 50.0, 100.0, 1);
    // 0..50 with one decimal: steps of 1, i.e. 1/50 of the current range, scaled by 50/100
    EXPECT_FLOAT_EQ (percent.getNormalisedInterval (true), 0.01f);
    EXPECT_FLOAT_EQ (percent.getNormalisedWheelStep (false), 0.02f);
}

TEST (ParameterSnapValues, NiceDivisionCount)
{
    // expected equals (high - low) divided by a step chosen under limit, so it need not be whole.
    // For example, 0..123 with steps of 20 gives 6.15, and 0..100 with a limit of 90 gives 50,
    // that is, steps of 2.
    struct Case { double units, low, high, limit, expected; };
    const Case cases[] = {
        { 1000, 0, 100, 15, 10 },
        { 1000, 0, 100, 90, 50 },
        { 10,   0, 1, 15, 10 },
        { 460,  40, 500, 15, 23 },       // steps of 20
        { 1000, 0, 123, 15, 6.15 },      // steps of 20: not whole
        { 100,  100, 0, 15, -10 },       // a reversed range counts downwards
        // degenerate input gives one division instead of hanging or dividing by zero
        { 1000, 5, 5, 15, 1 },
        { INFINITY, 0, 1, 15, 1 },
        { NAN, 0, 1, 15, 1 },
        { 1000, 0, 100, -1, 1 },
        { 1000, 0, 100, 0, 1 },
        { 1000, 0, INFINITY, 15, 1 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (niceDivisionCount (c.units, c.low, c.high, c.limit), c.expected, 1e-9)
            << c.units << " " << c.low << " " << c.high << " " << c.limit;
}

TEST (ParameterSnapValues, SnapNormalisedPicksTheNearestCandidate)
{
    // With no snap values, snapNormalised still snaps to the ends 0 and 1, while getSnapIndex
    // reports -1.
    Parameter p ("p", "", "", 0.0, 100.0, 0.0, 1);
    EXPECT_TRUE (p.getSnapValues().isEmpty());
    EXPECT_EQ (p.snapNormalised (0.5f), 0.0f);   // a tie goes to the earlier candidate
    EXPECT_EQ (p.snapNormalised (0.51f), 1.0f);
    EXPECT_EQ (p.getSnapIndex (0.3f), -1);

    // On 0..100 the four entries sit at positions 0, 0.2, 0.6 and 1. Each position snaps to the
    // nearest of them, and a tie goes to the lower one.
    ASSERT_TRUE (p.setSnapValues ("20,60"));     // 0, 20, 60, 100
    struct Case { float position; float snapped; int index; };
    const Case cases[] = {
        { 0.05f, 0.0f, 0 },
        { 0.10f, 0.0f, 0 },    // tie between 0 and 0.2
        { 0.11f, 0.2f, 1 },
        { 0.45f, 0.6f, 2 },
        { 0.80f, 0.6f, 2 },    // tie between 0.6 and 1
        { 0.95f, 1.0f, 3 },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (p.snapNormalised (c.position), c.snapped) << c.position;
        EXPECT_EQ (p.getSnapIndex (c.position), c.index) << c.position;
    }

    // a range rule adds no ends: snapping to 0 or 1 gives the first or last index
    ASSERT_TRUE (p.setSnapValues (":40:50:10"));
    // ":40:50:10" gives only 40 and 50 at positions 0.4 and 0.5. 0.47 is nearer 0.5 and gets index
    // 1, and the ends 0 and 1 snap to the first and last entry.
    EXPECT_EQ (p.getSnapIndex (0.0f), 0);
    EXPECT_EQ (p.getSnapIndex (0.47f), 1);
    EXPECT_EQ (p.getSnapIndex (1.0f), 1);
}

//==============================================================================
// Snap definitions come from a file the user may edit: no definition may hang, exhaust
// memory or leave the parameter without snap values.
TEST (ParameterSnapValues, HostileDefinitionsAreBoundedOrRejected)
{
    Parameter percent ("mix", "", "%", 0.0, 100.0, 100.0, 1);
    Parameter wide ("wide", "", "", 0.0, 1e300, 0.0, 0);
    FrequencyParameter freq ("f", "", 20.0, 20000.0, 1000.0, 0);

    const std::vector<double> defaultPercentList { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };

    struct Rejected { Parameter& p; const char* definition; };
    // Each row is refused: a negative step, a negative step count, a count of 1001, and a count
    // too large to read as an int.
    const Rejected rejected[] = {
        { percent, ":0:100:-5" },
        { percent, ":0:100:-5L" },
        { percent, ":0:100:-3S" },
        { percent, ":0:100:1001S" },
        { percent, ":0:100:99999999999999999999S" },
        { freq,    ":20:20000:-10" },
    };

    for (const auto& c : rejected)
    {
        EXPECT_FALSE (c.p.setSnapValues (c.definition)) << c.definition;
        EXPECT_FALSE (c.p.getSnapValues().isEmpty()) << c.definition; // fell back to the default list
    }

    EXPECT_FALSE (percent.setSnapValues (":0:100:-5"));
    // After a refusal the list equals the default eleven-entry list that setDefaultSnapValues
    // gives for 0..100.
    expectSnaps (percent, defaultPercentList, 1e-9, "fallback");

    struct Bounded { Parameter& p; const char* definition; int maxCount; };
    // maxCount is the upper bound checked on each list; 1000 is the cap. ":1e300:1e300:1" has
    // equal ends, and on freq a step of 1e-300 does not move the position, so each of those stops
    // after one entry.
    const Bounded bounded[] = {
        { percent, ":0:100:0.0000001",   1000 },
        { percent, ":0:100:1e-300",      1000 },   // the value stops increasing
        { percent, ":0:100:1000S",       1000 },
        { wide,    ":0:1e300:1",         1000 },
        { wide,    ":1e300:1e300:1",     1 },
        { freq,    ":20:20000:1e-300",   1 },      // no increase of position
        { freq,    ":20:20000:0.001",    1000 },
        { freq,    ":20:20000:1L",       1000 },
        { freq,    ":20:20000:inf",      1000 },   // no number: step 1
    };

    for (const auto& c : bounded)
    {
        EXPECT_TRUE (c.p.setSnapValues (c.definition)) << c.definition;
        EXPECT_GE (c.p.getSnapValues().size(), 1) << c.definition;
        EXPECT_LE (c.p.getSnapValues().size(), c.maxCount) << c.definition;
    }

    // 5000 tokens are cut down to the 1000-entry cap, and setSnapValues still reports success.
    juce::StringArray many;
    for (int i = 0; i < 5000; ++i)
        many.add (juce::String (i % 100));

    EXPECT_TRUE (percent.setSnapValues (many.joinIntoString (",")));
    EXPECT_EQ (percent.getSnapValues().size(), 1000);
}

TEST (ParameterSnapValues, StepCountDefinitionProducesEqualPositions)
{
    // A LowFrequencyParameter from 40 to 500 Hz.
    LowFrequencyParameter freq ("freq", "", 40.0, 500.0, 160.0, 0);
    ASSERT_TRUE (freq.setSnapValues (":40:500:2S"));
    ASSERT_GE (freq.getSnapValues().size(), 2);
    EXPECT_NEAR (freq.getSnapValues()[0], 40.0, 1e-3);
    // "2S" splits the span into two equal position steps. The middle entry is the geometric mean,
    // sqrt(40 * 500), about 141.4, which shows that this scale is logarithmic in Hz.
    EXPECT_NEAR (freq.getSnapValues()[1], std::sqrt (40.0 * 500.0), 1e-3);

    // With the count left out, 10 is used. The size is allowed to be 10 or 11, depending on
    // whether the end value is counted.
    ASSERT_TRUE (freq.setSnapValues (":40:500:S")); // no count: 10
    EXPECT_GE (freq.getSnapValues().size(), 10);
    EXPECT_LE (freq.getSnapValues().size(), 11);
}
