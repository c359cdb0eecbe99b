/*
 * Checks Parameter's core behaviour: how the id, alias, name and choice texts come from the
 * constructor arguments, value-to-text and text-to-value conversion, and reading values clamped to
 * the range. It also covers change-flag bits, normalised mapping with inversion and skew points,
 * guards against NaN and integer overflow, and NumberText's locale-independent reading and
 * writing. A DecimalCommaLocale fixture checks that a comma C locale changes neither texts nor
 * parsing. Two stress tests run a second thread to check that change bits are neither lost nor
 * seen before their value.
 */
#include <gtest/gtest.h>

#include "core/params/DiscreteParameter.h"
#include "core/params/NumberText.h"
#include "core/params/Parameter.h"
#include "tests/common/DecimalCommaLocale.h"

#include <atomic>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

namespace
{
    // A quiet NaN double, shared by the tests that feed NaN into values, defaults and normalise.
    const double notANumber = std::numeric_limits<double>::quiet_NaN();

    // A 0..100 % parameter with one decimal whose default, and so its starting value, is 100.
    // Setting 100 on it therefore counts as no change.
    Parameter makePercent (unsigned flags = 0)
    {
        return Parameter ("mix", "Mix", "%", 0.0, 100.0, 100.0, 1, {}, flags);
    }
}

//==============================================================================
TEST (Parameter, IdAliasAndNameComeFromTheIdArgument)
{
    // The id argument is split at its first '|': "a|b|c" gives the id "a" and the alias "b|c".
    // With an empty name, getName shows the whole id argument.
    struct Case { const char* idArgument; const char* name; const char* id; const char* alias; const char* shownName; };
    const Case cases[] = {
        { "freq",          "Frequency", "freq", "",        "Frequency" },
        { "freq|oldFreq",  "",          "freq", "oldFreq", "freq|oldFreq" },
        { "|onlyAlias",    "",          "",     "onlyAlias", "|onlyAlias" },
        { "a|b|c",         "Name",      "a",    "b|c",     "Name" },
    };

    for (const auto& c : cases)
    {
        Parameter p (c.idArgument, c.name, "", 0.0, 1.0, 0.0, 0);
        EXPECT_EQ (p.getId(), c.id) << c.idArgument;
        EXPECT_EQ (p.getAliasId(), c.alias) << c.idArgument;
        EXPECT_EQ (p.hasAliasId(), juce::String (c.alias).isNotEmpty()) << c.idArgument;
        EXPECT_EQ (p.getName(), c.shownName) << c.idArgument;
        EXPECT_EQ (p.getTypeName(), "Parameter");
    }
}

TEST (Parameter, DefaultOutsideTheRangeIsKeptWhileTheValueIsClamped)
{
    // A default of 15 lies outside 0..10, yet it is kept as both default and factory default,
    // while the value reads clamped to 10. Construction raises no change bits.
    Parameter p ("p", "", "", 0.0, 10.0, 15.0, 0);
    EXPECT_EQ (p.getDefaultValue(), 15.0);
    EXPECT_EQ (p.getFactoryDefault(), 15.0);
    EXPECT_EQ (p.getValue(), 10.0);
    EXPECT_FLOAT_EQ (p.getValueNormalised(), 1.0f);
    EXPECT_EQ (p.getChangeFlags(), 0u);
}

TEST (Parameter, ChoicesFillTheTextsByTheirCount)
{
    struct Case { const char* choices; int count; const char* minText; const char* midText; const char* maxText; };
    // One choice fills only the minimum text, two fill minimum and maximum, and three fill all
    // three texts. Four or more fill none. A quoted "x|y" counts as one choice and keeps its
    // quotes.
    const Case cases[] = {
        { "",                0, "",     "",    "" },
        { "Only",            1, "Only", "",    "" },
        { "Off|On",          2, "Off",  "",    "On" },
        { "lo|mid|hi",       3, "lo",   "mid", "hi" },
        { "a|b|c|d",         4, "",     "",    "" },
        { "\"x|y\"|z",       2, "\"x|y\"", "", "z" },
    };

    for (const auto& c : cases)
    {
        Parameter p ("p", "", "", 0.0, 1.0, 0.0, 0, c.choices);
        EXPECT_EQ (p.getChoices().size(), c.count) << c.choices;
        EXPECT_EQ (p.getMinText(), c.minText) << c.choices;
        EXPECT_EQ (p.getMidText(), c.midText) << c.choices;
        EXPECT_EQ (p.getMaxText(), c.maxText) << c.choices;
    }
}

//==============================================================================
TEST (Parameter, ValueTextsFollowTheFormattingRules)
{
    const Parameter percent = makePercent();
    const Parameter whole ("n", "", "", -10.0, 10.0, 0.0, 0);
    const Parameter named ("s", "", "dB", -1.0, 1.0, 0.0, 2, "Low|Centre|High");

    struct Case { const Parameter& p; double x; const char* text; const char* withUnit; };
    // Halves of whole values round upwards: 2.5 gives 3 and -2.5 gives -2. The named row maps -1
    // and 1.5 to the end texts without the unit, maps 0 to "Centre" with the unit, and writes
    // other values as numbers with 2 decimals.
    const Case cases[] = {
        { percent, 100.0,   "100.0", "100.0 %" },
        { percent, 0.0,     "0.0",   "0.0 %" },
        { percent, 33.349,  "33.3",  "33.3 %" },
        { percent, 33.35,   "33.4",  "33.4 %" },
        { whole,   2.5,     "3",     "3" },
        { whole,   -2.5,    "-2",    "-2" },
        { whole,   -2.51,   "-3",    "-3" },
        { named,   -1.0,    "Low",   "Low" },
        { named,   1.5,     "High",  "High" },
        { named,   0.0,     "Centre", "Centre dB" },
        { named,   0.25,    "0.25",  "0.25 dB" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.p.valueToText (c.x), c.text) << c.x;
        EXPECT_EQ (c.p.valueToTextWithUnit (c.x), c.withUnit) << c.x;
    }
}

TEST (Parameter, NoRoundingFlagKeepsValuesUnrounded)
{
    const Parameter rounded = makePercent();
    const Parameter exact = makePercent (ParameterFlags::noRounding);

    // Without the flag, roundForDisplay uses the parameter's one decimal, while roundToDecimals
    // uses the count it is given.
    EXPECT_DOUBLE_EQ (rounded.roundForDisplay (12.345), 12.3);
    EXPECT_DOUBLE_EQ (rounded.roundToDecimals (12.345, 2), 12.35);
    EXPECT_DOUBLE_EQ (exact.roundForDisplay (12.345), 12.345);
    EXPECT_DOUBLE_EQ (exact.roundToDecimals (12.345, 0), 12.345);
}

TEST (Parameter, ParsingReadsANumberPrefixOrAnEndText)
{
    Parameter onOff ("sw", "", "", 0.0, 1.0, 0.0, 0, "Off|On");
    Parameter level ("lvl", "", "dB", -100.0, 100.0, 7.0, 1);

    struct Case { Parameter& p; const char* text; bool understood; double out; };
    // A comma is read as a decimal point, leading spaces are skipped and trailing text is ignored.
    // The number is not clamped, since 250 lies above the maximum of 100. On failure out gets the
    // current value: 7 for level, 0 for onOff.
    const Case cases[] = {
        { level, "12,5 dB",      true,  12.5 },
        { level, "1,5",          true,  1.5 },
        { level, "  -3.5e1xyz",  true,  -35.0 },
        { level, "+7",           true,  7.0 },
        { level, ".5",           true,  0.5 },
        { level, "250",          true,  250.0 },   // unclamped
        { level, "dB 12",        false, 7.0 },     // out stays at the current value
        { level, "",             false, 7.0 },
        { onOff, "On",           true,  1.0 },
        { onOff, "Off",          true,  0.0 },
        { onOff, "on",           false, 0.0 },     // exact, case-sensitive
        { onOff, "maybe",        false, 0.0 },
    };

    for (const auto& c : cases)
    {
        double out = -999.0;
        EXPECT_EQ (c.p.textToValue (c.text, out), c.understood) << c.text;
        EXPECT_DOUBLE_EQ (out, c.out) << c.text;
    }
}

TEST (Parameter, NonFiniteNumbersAreNeverParsed)
{
    Parameter level ("lvl", "", "dB", -100.0, 100.0, 7.0, 1);

    // Each spelling is refused by all three text entry points, including values like "1e999" that
    // overflow to infinity, and the value stays 7.
    for (const char* text : { "nan", "NaN", "-nan", "nan(123)", "inf", "-inf", "INF", "infinity", "-Infinity", "1e999", "-1e400" })
    {
        double out = -999.0;
        float position = -1.0f;
        EXPECT_FALSE (level.textToValue (text, out)) << text;
        EXPECT_EQ (out, 7.0) << text;
        EXPECT_FALSE (level.textToNormalised (text, position)) << text;
        EXPECT_FALSE (level.setValueFromText (text)) << text;
        EXPECT_EQ (level.getValue(), 7.0) << text;
    }
}

TEST (Parameter, UnparsableTextChangesNothing)
{
    Parameter p = makePercent();
    p.setValue (40.0, false);
    // Clears the bits raised by setValue(40), so the failed parse below can be seen to raise none.
    p.testAndClearChangeFlags (ParameterChangeBits::allValueBits);

    EXPECT_FALSE (p.setValueFromText ("forty"));
    EXPECT_EQ (p.getValue(), 40.0);
    EXPECT_EQ (p.getChangeFlags(), 0u);

    // A successful parse raises all value bits, just as setValue does.
    EXPECT_TRUE (p.setValueFromText ("12,5"));
    EXPECT_NEAR (p.getValue(), 12.5, 1e-5);
    EXPECT_EQ (p.getChangeFlags(), (unsigned) ParameterChangeBits::allValueBits);
}

//==============================================================================
TEST (Parameter, ValuesAreStoredUnclampedAndClampedWhenRead)
{
    Parameter p = makePercent();

    // 150 reads back as 100. After narrowing the current range to 20..80 the value reads 80, but
    // its position 0.8 is still measured over the full 0..100.
    p.setValue (150.0, false);
    EXPECT_EQ (p.getValue(), 100.0);
    EXPECT_FLOAT_EQ (p.getValueNormalised(), 1.0f);
    EXPECT_TRUE (p.isAtMaximum());

    p.setCurrentRange (20.0, 80.0, 50.0, 1);
    EXPECT_EQ (p.getValue(), 80.0);
    EXPECT_FLOAT_EQ (p.getValueNormalised(), 0.8f);

    p.setValue (-5.0, false);
    EXPECT_EQ (p.getValue(), 20.0);
    // -5 reads back as the current minimum, 20, yet isAtMinimum compares with the full minimum of
    // 0.
    EXPECT_FALSE (p.isAtMinimum()); // the full range decides
}

TEST (Parameter, SetValueRaisesEveryValueBitOnlyOnAChange)
{
    Parameter p = makePercent();
    // 100 is already the value, so no bit is raised.
    p.setValue (100.0, false);
    EXPECT_EQ (p.getChangeFlags(), 0u);

    p.setValue (25.0, false);
    EXPECT_EQ (p.getChangeFlags(), (unsigned) ParameterChangeBits::allValueBits);

    // testAndClearChangeFlags clears only the bit it is given and reports whether that bit was
    // set. The editor and host bits stay raised.
    EXPECT_TRUE (p.testAndClearChangeFlags (ParameterChangeBits::signalPath));
    EXPECT_FALSE (p.testAndClearChangeFlags (ParameterChangeBits::signalPath));
    EXPECT_TRUE (p.hasChangeFlags (ParameterChangeBits::editor | ParameterChangeBits::host));

    // With true as the second argument, setting the unchanged value 25 still raises signalPath.
    p.setValue (25.0, true);
    EXPECT_TRUE (p.hasChangeFlags (ParameterChangeBits::signalPath));
}

TEST (Parameter, MoveInsideOneStepIsStoredWithoutChangeBits)
{
    DiscreteParameter p ("d", "", "", 0, 10, 3, {});
    // 3.3 lies inside the same whole step as 3 on a 0..10 discrete scale.
    const float positionOf3_3 = p.normalise (3.3);

    p.setValueNormalised (positionOf3_3, false, ParameterChangeBits::allValueBits);
    EXPECT_NEAR (p.getValue(), 3.3, 1e-6);
    EXPECT_EQ (p.getChangeFlags(), 0u);

    // When forced with true, only the bits passed in are raised: here editor alone.
    p.setValueNormalised (positionOf3_3, true, ParameterChangeBits::editor);
    EXPECT_EQ (p.getChangeFlags(), (unsigned) ParameterChangeBits::editor);

    p.setValueNormalised (p.normalise (4.0), false, ParameterChangeBits::allValueBits);
    EXPECT_EQ (p.getChangeFlags(), (unsigned) ParameterChangeBits::allValueBits);
}

TEST (Parameter, DefaultChangesRaiseTheDefaultBit)
{
    Parameter p = makePercent();
    // 100 is already the default, so no bit is raised.
    p.setDefaultValue (100.0);
    EXPECT_EQ (p.getChangeFlags(), 0u);

    // Position 0.25 on 0..100 is 25. The factory default stays at 100, and only defaultChanged is
    // raised.
    p.setDefaultValueNormalised (0.25f);
    EXPECT_EQ (p.getDefaultValue(), 25.0);
    EXPECT_EQ (p.getFactoryDefault(), 100.0);
    EXPECT_EQ (p.getChangeFlags(), (unsigned) ParameterChangeBits::defaultChanged);
}

TEST (Parameter, SetRangeKeepsEitherTheValueOrThePosition)
{
    Parameter keepsValue = makePercent();
    keepsValue.setValue (50.0, false);
    keepsValue.testAndClearChangeFlags (ParameterChangeBits::allValueBits);
    // The last argument true keeps the value, 50, which is now at position 0.25 of 0..200. Default
    // and factory default both become 10, decimals become 2, and all value bits are raised.
    keepsValue.setRange (0.0, 200.0, 10.0, 2, true);
    EXPECT_EQ (keepsValue.getValue(), 50.0);
    EXPECT_FLOAT_EQ (keepsValue.getValueNormalised(), 0.25f);
    EXPECT_EQ (keepsValue.getDefaultValue(), 10.0);
    EXPECT_EQ (keepsValue.getFactoryDefault(), 10.0);
    EXPECT_EQ (keepsValue.getDecimals(), 2);
    EXPECT_EQ (keepsValue.getChangeFlags(), (unsigned) ParameterChangeBits::allValueBits);
    EXPECT_EQ (keepsValue.getMidpoint(), 50.0); // fixed at construction

    Parameter keepsPosition = makePercent();
    keepsPosition.setValue (50.0, false);
    // With false the position 0.5 is kept instead, so the value becomes 100.
    keepsPosition.setRange (0.0, 200.0, 10.0, 1, false);
    EXPECT_EQ (keepsPosition.getValue(), 100.0);
    EXPECT_FLOAT_EQ (keepsPosition.getValueNormalised(), 0.5f);
}

TEST (Parameter, InvertedScaleRunsFromMaximumToMinimum)
{
    // Inversion puts the minimum at position 1 and the maximum at 0.
    Parameter p ("inv", "", "", 10.0, 20.0, 10.0, 0, {}, ParameterFlags::inverted);
    EXPECT_FLOAT_EQ (p.normalise (10.0), 1.0f);
    EXPECT_FLOAT_EQ (p.normalise (20.0), 0.0f);
    EXPECT_EQ (p.denormalise (0.0f), 20.0);
    EXPECT_EQ (p.denormalise (1.0f), 10.0);
    EXPECT_FLOAT_EQ (p.getValueNormalised(), 1.0f);

    float low = -1.0f, high = -1.0f;
    // Even when inverted, the normalised range is given in the order 0 then 1.
    p.getNormalisedRange (low, high);
    EXPECT_FLOAT_EQ (low, 0.0f);
    EXPECT_FLOAT_EQ (high, 1.0f);
}

TEST (Parameter, SkewPointsBendTheNormalisedScale)
{
    Parameter p ("skew", "", "", 0.0, 100.0, 0.0, 1);
    // Positions between skew points map linearly: 5 is halfway to 10, so it sits at 0.25. 55 is
    // halfway from 10 to 100, so it sits at 0.75.
    p.setSkewPoints ({ { 0.5f, 0.1f } }); // half the travel covers the first tenth

    EXPECT_FLOAT_EQ (p.normalise (10.0), 0.5f);
    EXPECT_FLOAT_EQ (p.normalise (5.0), 0.25f);
    EXPECT_FLOAT_EQ (p.normalise (55.0), 0.75f);
    EXPECT_NEAR (p.denormalise (0.5f), 10.0, 1e-5);
    EXPECT_NEAR (p.denormalise (0.75f), 55.0, 1e-5);
}

TEST (Parameter, NaNNeverReachesTheParameter)
{
    Parameter p ("p", "", "", -5.0, 5.0, 1.0, 1);
    Parameter inverted ("q", "", "", -5.0, 5.0, 1.0, 1, {}, ParameterFlags::inverted);

    // A NaN position maps to the minimum, -5, on both scales. A NaN value maps to the minimum's
    // position, which is 1 when inverted.
    EXPECT_EQ (p.denormalise (std::numeric_limits<float>::quiet_NaN()), -5.0);
    EXPECT_FLOAT_EQ (p.normalise (notANumber), 0.0f);
    EXPECT_FLOAT_EQ (inverted.normalise (notANumber), 1.0f); // the minimum's position
    EXPECT_EQ (inverted.denormalise (std::numeric_limits<float>::quiet_NaN()), -5.0);

    // setValue, setValueNormalised, setDefaultValue and the constructor all turn NaN into the
    // minimum.
    p.setValue (notANumber, false);
    EXPECT_EQ (p.getValue(), -5.0);
    EXPECT_FALSE (std::isnan (p.getValueNormalised()));

    p.setValue (2.0, false);
    p.setValueNormalised (std::numeric_limits<float>::quiet_NaN(), true, ParameterChangeBits::allValueBits);
    EXPECT_EQ (p.getValue(), -5.0);
    EXPECT_FLOAT_EQ (p.getValueNormalised(), 0.0f);

    p.setDefaultValue (notANumber);
    EXPECT_EQ (p.getDefaultValue(), -5.0);

    Parameter bornWithNaN ("r", "", "", 0.0, 1.0, notANumber, 0);
    EXPECT_EQ (bornWithNaN.getValue(), 0.0);
    EXPECT_EQ (bornWithNaN.getDefaultValue(), 0.0);
}

TEST (Parameter, IntegerConversionsNeverOverflow)
{
    // The AsInt getters saturate at INT_MAX and INT_MIN. valueToText still writes whole numbers
    // beyond int, rounding to nearest: -3e9 - 0.7 gives -3000000001, and 2147483647.6 gives
    // 2147483648.
    Parameter huge ("big", "", "", -1e300, 1e300, 1e300, 0);
    EXPECT_EQ (huge.getValueAsInt(), INT_MAX);
    EXPECT_EQ (huge.getMinimumAsInt(), INT_MIN);
    EXPECT_EQ (huge.getMaximumAsInt(), INT_MAX);
    EXPECT_EQ (huge.getDefaultValueAsInt(), INT_MAX);
    EXPECT_EQ (huge.valueToText (1e12), "1000000000000");
    EXPECT_EQ (huge.valueToText (-3e9 - 0.7), "-3000000001");
    EXPECT_EQ (huge.valueToText (2147483647.4), "2147483647");
    EXPECT_EQ (huge.valueToText (2147483647.6), "2147483648");
    EXPECT_EQ (huge.roundForDisplay (1e300), 1e300);

    Parameter tenths ("t", "", "", -1e308, 1e308, 0.0, 1);
    EXPECT_EQ (tenths.roundForDisplay (1e308), 1e308); // 10 * x would overflow
    EXPECT_FALSE (tenths.valueToText (1e308).isEmpty());

    // A value far outside the labels' range gives empty text, while 2.4 rounds to 2 and shows "c".
    DiscreteParameter labels ("d", "", "", 0, 2, 0, "a|b|c");
    EXPECT_EQ (labels.valueToText (1e30), "");
    EXPECT_EQ (labels.valueToText (-1e30), "");
    EXPECT_EQ (labels.valueToText (2.4), "c");
}

TEST (Parameter, TextTravelsThroughTheSinglePrecisionPosition)
{
    // The text value passes through a float position. Near 0.99 a float can only step by about
    // 6e-8, which is about 6 units on this range, so 98765432 is stored as 98765432.83. The
    // integer and text getters then round that to 98765433.
    DiscreteParameter id ("id", "", "", 0, 100000000, 0, {});
    ASSERT_TRUE (id.setValueFromText ("98765432"));
    EXPECT_NEAR (id.getValue(), 98765432.83, 0.01);
    EXPECT_EQ (id.getValueAsInt(), 98765433);
    EXPECT_EQ (id.getText(), "98765433");
}

//==============================================================================
TEST (NumberText, ReadsAndWritesWithAPointIndependentlyOfTheCLocale)
{
    struct ReadCase { const char* text; bool ok; double value; };
    // readNumberPrefix skips leading whitespace, accepts hex, stops at the first character it
    // cannot use, and turns an underflow into 0. It refuses text with no digits, as well as
    // infinity and nan.
    const ReadCase reads[] = {
        { "12.5",      true,  12.5 },
        { "\t 3e2ms",  true,  300.0 },
        { "0x10",      true,  16.0 },
        { "1e-400",    true,  0.0 },     // underflow still reads as a number
        { "12,5",      true,  12.0 },    // no comma handling at this level
        { "-",         false, 0.0 },
        { "e5",        false, 0.0 },
        { "infinity",  false, 0.0 },
        { "nan",       false, 0.0 },
    };

    for (const auto& c : reads)
    {
        double out = 0.0;
        EXPECT_EQ (NumberText::readNumberPrefix (c.text, out), c.ok) << c.text;
        EXPECT_DOUBLE_EQ (out, c.value) << c.text;
    }

    EXPECT_EQ (NumberText::formatFixed (12.5, 1), "12.5");
    EXPECT_EQ (NumberText::formatFixed (0.125, 2), "0.12"); // exact binary value, as printf
    EXPECT_EQ (NumberText::formatFixed (100.0, 1), "100.0");
    // A NaN becomes "0" rather than text for NaN.
    EXPECT_EQ (NumberText::formatRounded (notANumber), "0");

    long long n = 0;
    // Trailing text after the digits is ignored, an oversized integer saturates at INT_MAX, and
    // text with no digits fails.
    EXPECT_TRUE (NumberText::readIntegerPrefix (" -12S", n));
    EXPECT_EQ (n, -12);
    EXPECT_TRUE (NumberText::readIntegerPrefix ("99999999999999999999S", n));
    EXPECT_EQ (n, INT_MAX);
    EXPECT_FALSE (NumberText::readIntegerPrefix ("S", n));
}

TEST_F (DecimalCommaLocale, TextsAndParsingIgnoreTheProcessLocale)
{
    char probe[16];
    std::snprintf (probe, sizeof (probe), "%.1f", 12.5);
    // The probe makes the test fail if the fixture did not switch the C locale to a decimal comma.
    ASSERT_STREQ (probe, "12,5") << "the locale switch did not take effect";

    Parameter level ("lvl", "", "dB", -100.0, 100.0, 0.0, 1);

    double out = 0.0;
    EXPECT_TRUE (level.textToValue ("12.5", out));
    EXPECT_EQ (out, 12.5);
    EXPECT_TRUE (level.textToValue ("12,5", out));
    EXPECT_EQ (out, 12.5);

    EXPECT_EQ (level.valueToText (12.5), "12.5");
    // -3.25 shows as -3.2 with one decimal, with the half going upwards as in the -2.5 row of the
    // formatting test.
    EXPECT_EQ (level.valueToTextWithUnit (-3.25), "-3.2 dB");

    EXPECT_TRUE (level.setValueFromText ("-7.5"));
    EXPECT_EQ (level.getText(), "-7.5");
}

//==============================================================================
// The message thread raises bits while the audio thread clears its own one:
// a bit raised by one side must never be wiped out by the other. (A stress
// test: a non-atomic clear loses a bit only when the race hits, which it does
// in some runs, not in every one.)
TEST (ParameterThreads, NoChangeBitIsLostBetweenThreads)
{
    Parameter p ("p", "", "", 0.0, 1.0, 0.0, 0);
    constexpr int rounds = 300000;
    // started keeps the main loop from counting rounds before the audio thread is running, and
    // done ends that thread's loop.
    std::atomic<bool> started { false }, done { false };

    std::thread audio ([&]
    {
        started = true;

        while (! done.load())
        {
            // Raises and clears only signalPath, so a clear that also wiped editor would show up
            // as a lost round below.
            p.addChangeFlags (ParameterChangeBits::signalPath);
            p.testAndClearChangeFlags (ParameterChangeBits::signalPath);
        }
    });

    while (! started.load())
        std::this_thread::yield();

    int lost = 0;

    for (int i = 0; i < rounds; ++i)
    {
        p.addChangeFlags (ParameterChangeBits::editor);

        // give the other thread time to clear its bit while ours is raised
        for (int k = 0; k < 20; ++k)
            (void) p.hasChangeFlags (ParameterChangeBits::host);

        // editor was raised above and only this thread clears it, so a false here means the other
        // thread's clear removed it.
        if (! p.testAndClearChangeFlags (ParameterChangeBits::editor))
            ++lost;
    }

    done = true;
    // Joins before checking, so the other thread no longer touches p.
    audio.join();
    EXPECT_EQ (lost, 0);
}

// Whoever sees a value bit also sees the value that was written with it (or a
// newer one, as the writer may already have moved on).
TEST (ParameterThreads, ValueIsVisibleBeforeItsBit)
{
    // The main thread writes 1, 2, 3 and so on, and the audio thread waits for signalPath before
    // reading each value.
    Parameter p ("p", "", "", 0.0, 1.0e6, 0.0, 0, {}, ParameterFlags::noRounding);
    constexpr int rounds = 5000;
    int mismatches = 0;

    std::thread audio ([&]
    {
        for (int expected = 1; expected <= rounds; ++expected)
        {
            while (! p.testAndClearChangeFlags (ParameterChangeBits::signalPath))
                std::this_thread::yield();

            // The check is "less than" because a newer value may already have been written. An
            // older value would mean the bit was seen before its value.
            if (p.getProcessingValue() < (double) expected)
                ++mismatches;
        }
    });

    for (int i = 1; i <= rounds; ++i)
    {
        p.setValue ((double) i, false);

        // Waits until the audio thread has cleared the bit, so each value is taken once before the
        // next one is written.
        while (p.hasChangeFlags (ParameterChangeBits::signalPath))
            std::this_thread::yield();
    }

    audio.join();
    EXPECT_EQ (mismatches, 0);
}
