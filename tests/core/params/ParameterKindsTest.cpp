#include <gtest/gtest.h>

#include "core/params/BooleanParameter.h"
#include "core/params/DecibelParameter.h"
#include "core/params/DiscreteParameter.h"
#include "core/params/FrequencyParameter.h"
#include "core/params/LowFrequencyParameter.h"
#include "core/params/SlopeParameter.h"

#include <cmath>

namespace
{
    // The text of x, bare and with the unit.
    void expectTexts (const Parameter& p, double x, const char* text, const char* withUnit)
    {
        EXPECT_EQ (p.valueToText (x), text) << x;
        EXPECT_EQ (p.valueToTextWithUnit (x), withUnit) << x;
    }

    // Both parsers understand the text; what each reads from it.
    void expectParses (const Parameter& p, const char* text, double plain, double lenient)
    {
        double plainOut = 0.0, lenientOut = 0.0;
        EXPECT_TRUE (p.textToValue (text, plainOut)) << text;
        EXPECT_TRUE (p.textToValueLenient (text, lenientOut)) << text;
        EXPECT_DOUBLE_EQ (plainOut, plain) << text;
        EXPECT_DOUBLE_EQ (lenientOut, lenient) << text;
    }
} // namespace

//==============================================================================
TEST (BooleanParameter, TextsAreItsTwoChoices)
{
    const BooleanParameter bypass ("bypass", "Bypass", "", false, "Off|On", ParameterFlags::bypass);
    const BooleanParameter phase ("phase", "Phase", "", true, "Min. Phase|Lin. Phase", ParameterFlags::noUndo);
    const BooleanParameter bare ("bare", "", "", false, "", 0);

    struct Case { const BooleanParameter& p; double x; const char* text; };
    const Case cases[] = {
        { bypass, 0.0, "Off" }, { bypass, 0.49, "Off" }, { bypass, 0.5, "On" }, { bypass, 1.0, "On" },
        { phase,  0.0, "Min. Phase" }, { phase, 1.0, "Lin. Phase" },
        { bare,   0.0, "" }, { bare, 1.0, "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.p.valueToText (c.x), c.text) << c.x;

    EXPECT_EQ (phase.getText(), "Lin. Phase");
    EXPECT_EQ (bypass.getNumSteps(), 2);
    EXPECT_EQ (bypass.getTypeName(), "TimeParameter");
    EXPECT_EQ (bypass.getFlags(), (int) ParameterFlags::bypass);
}

TEST (BooleanParameter, ParsesChoicesAndNumbersAndKeepsItsRange)
{
    BooleanParameter p ("sw", "", "", false, "Off|On", 0);

    EXPECT_TRUE (p.setValueFromText ("On"));
    EXPECT_TRUE (p.getBoolValue());
    EXPECT_TRUE (p.setValueFromText ("0"));
    EXPECT_FALSE (p.getBoolValue());
    EXPECT_FALSE (p.setValueFromText ("Maybe"));

    p.setBounds (5.0, 7.0);
    EXPECT_EQ (p.getMinimum(), 0.0);
    EXPECT_EQ (p.getMaximum(), 1.0);
    EXPECT_EQ (p.getCurrentMinimum(), 0.0);
    EXPECT_EQ (p.getCurrentMaximum(), 1.0);
}

// A host position between the two states is one state for everything that
// reads it: VST3's rule for two steps (below 0.5 off, from 0.5 on) gives the
// plain value, so the text of the position, the text of the value, the
// switch and the integer value all say the same.
TEST (BooleanParameter, APositionIsTheStateVst3GivesIt)
{
    BooleanParameter bypass ("bypass", "Bypass", "", false, "Off|On", ParameterFlags::bypass);
    BooleanParameter flipped ("flipped", "", "", false, "Off|On", ParameterFlags::inverted);

    struct Case { BooleanParameter& p; float position; double plain; const char* text; };
    const Case cases[] = {
        { bypass, 0.0f, 0.0, "Off" },  { bypass, 0.26f, 0.0, "Off" }, { bypass, 0.49f, 0.0, "Off" },
        { bypass, 0.5f, 1.0, "On" },   { bypass, 0.51f, 1.0, "On" },  { bypass, 1.0f, 1.0, "On" },
        // inverted: position 0 is the maximum, and the step is still taken from the position
        { flipped, 0.0f, 1.0, "On" },  { flipped, 0.49f, 1.0, "On" }, { flipped, 0.5f, 0.0, "Off" },
        { flipped, 1.0f, 0.0, "Off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.p.getId() + " at " + juce::String (c.position));
        EXPECT_EQ (c.p.denormalise (c.position), c.plain);
        EXPECT_EQ (c.p.getTextForNormalised (c.position), juce::String (c.text));

        c.p.setValueNormalised (c.position, true, ParameterChangeBits::allValueBits);
        EXPECT_EQ (c.p.getValue(), c.plain);
        EXPECT_EQ (c.p.getText(), juce::String (c.text));
        EXPECT_EQ (c.p.getBoolValue(), c.plain >= 0.5);
        EXPECT_EQ (c.p.getValueAsInt(), (int) c.plain);
        EXPECT_EQ (c.p.getProcessingValue(), c.plain);
        // the host's position itself is kept: a host repeating it moves nothing
        EXPECT_FLOAT_EQ (c.p.getValueNormalised(), c.position);
    }
}

//==============================================================================
TEST (DiscreteParameter, LabelsStandForStepsAndWinOverNumbers)
{
    DiscreteParameter energy ("filterEnergyFactor", "Filtered Energy Factor (old)", "%", 0, 11, 8,
                              "2|5|10|15|20|25|50|75|100|125|150|200");
    DiscreteParameter yesNo ("useOpenGL", "", "", 0, 1, 0, "no|yes");
    DiscreteParameter plain ("mouseSensitivity", "", "", 1, 200, 100, "");

    struct ParseCase { DiscreteParameter& p; const char* text; bool ok; double out; };
    const ParseCase parses[] = {
        { energy, "5",    true,  1.0 },   // the label "5" is step 1
        { energy, "7",    true,  7.0 },   // no label: the number
        { energy, "200",  true,  11.0 },
        { energy, "2,5",  true,  2.0 },   // no comma replacement in this kind
        { energy, "x",    false, 8.0 },
        { yesNo,  "no",   true,  0.0 },
        { yesNo,  "yes",  true,  1.0 },
        { yesNo,  "1",    true,  1.0 },
        { plain,  "150",  true,  150.0 },
    };

    for (const auto& c : parses)
    {
        double out = -1.0;
        EXPECT_EQ (c.p.textToValue (c.text, out), c.ok) << c.text;
        EXPECT_EQ (out, c.out) << c.text;
    }

    struct TextCase { const DiscreteParameter& p; double x; const char* text; };
    const TextCase texts[] = {
        { energy, 8.0,   "100" },
        { energy, 11.0,  "200" },
        { energy, 12.0,  "" },       // beyond the labels
        { yesNo,  1.0,   "yes" },
        { yesNo,  0.0,   "no" },
        { plain,  99.5,  "100" },
    };

    for (const auto& c : texts)
        EXPECT_EQ (c.p.valueToText (c.x), c.text) << c.x;

    // the labels are per-step texts, not end texts
    EXPECT_TRUE (energy.getMinText().isEmpty());
    EXPECT_TRUE (energy.getMaxText().isEmpty());
    EXPECT_EQ (energy.getNumSteps(), 12);
    EXPECT_EQ (yesNo.getNumSteps(), 2);
}

TEST (DiscreteParameter, ProcessingValueIsNotRounded)
{
    DiscreteParameter p ("d", "", "", 0, 10, 0, "");
    p.setValue (3.3, false);
    EXPECT_EQ (p.getProcessingValue(), 3.3);
    EXPECT_EQ (p.getValueAsInt(), 3);
}

//==============================================================================
TEST (DecibelParameter, SignalPathGetsTheGainOfTheRoundedLevel)
{
    DecibelParameter width ("width", "Stereo Width", "dB", -12.0, 12.0, 0.0, 0, "");
    EXPECT_EQ (width.getTextWithUnit(), "0.0 dB");
    EXPECT_DOUBLE_EQ (width.getProcessingValue(), 1.0);

    width.setValue (6.04, false);
    EXPECT_NEAR (width.getProcessingValue(), 1.9952623149688795, 1e-12); // 10^(6.0 / 20)
    EXPECT_EQ (width.getTextWithUnit(), "6.0 dB");

    width.setValue (-12.0, false);
    EXPECT_NEAR (width.getProcessingValue(), 0.25118864315095796, 1e-12);
    EXPECT_FALSE (width.hasLinearSteps());
    EXPECT_EQ (width.getTypeName(), "DecibelParameter");
}

//==============================================================================
TEST (FrequencyParameter, ScaleIsLogarithmic)
{
    const FrequencyParameter f ("f", "Frequency", 20.0, 20000.0, 1000.0, 0);
    EXPECT_NEAR (f.normalise (632.4555320336759), 0.5f, 1e-6);   // geometric mean
    EXPECT_NEAR (f.denormalise (0.5f), 632.4555320336759, 1e-3);
    EXPECT_NEAR (f.normalise (200.0), 1.0f / 3.0f, 1e-6);
    EXPECT_EQ (f.denormalise (-0.5f), 20.0);
    EXPECT_EQ (f.denormalise (1.5f), 20000.0);
    EXPECT_NEAR (f.getValueNormalised(), std::log (50.0) / std::log (1000.0), 1e-6);
    EXPECT_EQ (f.getUnit(), "Hz");
    EXPECT_EQ (f.getDecimals(), 2);
    EXPECT_EQ (f.getFlags(), (int) ParameterFlags::sampleRateDependent);
    EXPECT_FALSE (f.hasLinearSteps());

    // inverted orientation does not apply to this kind's scale
    FrequencyParameter g ("g", "", 20.0, 20000.0, 20.0, 0);
    EXPECT_EQ (g.normalise (20.0), 0.0f);
}

TEST (FrequencyParameter, TextsSwitchToKilohertzAbove2500)
{
    const FrequencyParameter f ("f", "", 20.0, 20000.0, 1000.0, 0);
    const FrequencyParameter withEnds ("e", "", 20.0, 20000.0, 1000.0, 0, "Low|High");

    struct Case { const FrequencyParameter& p; double x; const char* text; const char* withUnit; };
    const Case cases[] = {
        { f,        160.0,    "160",   "160 Hz" },
        { f,        2500.0,   "2500",  "2500 Hz" },
        { f,        2600.0,   "2600",  "2.6 kHz" },
        { f,        12345.0,  "12300", "12.3 kHz" },
        { f,        20000.0,  "20000", "20.0 kHz" },
        { f,        999.5,    "1000",  "1000 Hz" },
        { withEnds, 20.0,     "Low",   "Low" },
        { withEnds, 20000.0,  "High",  "High" },
        { withEnds, 2600.0,   "2600",  "2.6 kHz" },
    };

    for (const auto& c : cases)
        expectTexts (c.p, c.x, c.text, c.withUnit);
}

TEST (FrequencyParameter, LenientParserInfersKilohertz)
{
    const FrequencyParameter f ("f", "", 20.0, 20000.0, 1000.0, 0, "Low|High");

    struct Case { const char* text; double plain; double lenient; };
    const Case cases[] = {
        { "2.5",      2.5,     2500.0 },
        { "2.5k",     2500.0,  2500.0 },
        { "2,5 kHz",  2500.0,  2500.0 },
        { "10",       10.0,    10000.0 },
        { "25",       25.0,    25.0 },
        { "2.5K",     2.5,     2500.0 },  // only a lower-case k multiplies
        { "30000",    30000.0, 30000.0 }, // not clamped
        { "0.01",     0.01,    0.01 },    // 10 Hz lies outside the range
        { "High",     20000.0, 20000.0 },
    };

    for (const auto& c : cases)
        expectParses (f, c.text, c.plain, c.lenient);

    double out = 0.0;
    EXPECT_FALSE (f.textToValueLenient ("kHz", out));
    EXPECT_EQ (out, 1000.0);
}

TEST (FrequencyParameter, ProcessingValueUsesWholeHertzThenHundreds)
{
    FrequencyParameter f ("f", "", 20.0, 20000.0, 1000.0, 0);

    struct Case { double value; double processed; };
    const Case cases[] = { { 1234.4, 1234.0 }, { 2500.0, 2500.0 }, { 2549.0, 2500.0 }, { 2551.0, 2600.0 }, { 12345.0, 12300.0 } };

    for (const auto& c : cases)
    {
        f.setValue (c.value, false);
        EXPECT_DOUBLE_EQ (f.getProcessingValue(), c.processed) << c.value;
    }
}

//==============================================================================
TEST (LowFrequencyParameter, TextsAreFinerAndAlwaysInHertz)
{
    const LowFrequencyParameter f ("freq", "Frequency", 40.0, 500.0, 160.0, 0);

    struct Case { double x; const char* text; const char* withUnit; };
    const Case cases[] = {
        { 160.0,   "160.0", "160.0 Hz" },
        { 499.96,  "500.0", "500.0 Hz" },
        { 500.0,   "500",   "500 Hz" },
        { 40.0,    "40.0",  "40.0 Hz" },
        { 0.5,     "0.50",  "0.50 Hz" },
        { 0.05,    "0.050", "0.050 Hz" },
    };

    for (const auto& c : cases)
        expectTexts (f, c.x, c.text, c.withUnit);

    EXPECT_EQ (f.getTextWithUnit(), "160.0 Hz");
    EXPECT_EQ (f.getTypeName(), "FrequencyParameter");
}

TEST (LowFrequencyParameter, PlainParserClampsLenientParserInfers)
{
    const LowFrequencyParameter f ("freq", "", 40.0, 500.0, 160.0, 0);

    struct Case { const char* text; double plain; double lenient; };
    const Case cases[] = {
        { "1k",    500.0, 1000.0 },
        { "0.2",   40.0,  200.0 },
        { "120,5", 120.5, 120.5 },
        { "10",    40.0,  10.0 },   // 10 kHz lies outside the range
        { "600",   500.0, 600.0 },
    };

    for (const auto& c : cases)
        expectParses (f, c.text, c.plain, c.lenient);
}

TEST (LowFrequencyParameter, ProcessingValueIsNotRounded)
{
    LowFrequencyParameter f ("freq", "", 40.0, 500.0, 160.0, 0);
    f.setValue (160.04, false);
    EXPECT_EQ (f.getProcessingValue(), 160.04);
}

//==============================================================================
TEST (SlopeParameter, DecibelDisplayShowsTheSlopeButStoresPercent)
{
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    slope.setValue (50.0, false);

    EXPECT_EQ (slope.getUnit(), "%");
    EXPECT_EQ (slope.getTextWithUnitForNormalised (0.5f), "50.0 %");
    EXPECT_EQ (slope.getText(), "50.0");

    slope.setDecibelDisplay (true);
    EXPECT_EQ (slope.getUnit(), "dB");
    EXPECT_EQ (slope.getTextWithUnitForNormalised (0.5f), "13.5 dB");
    EXPECT_EQ (slope.getTextWithUnitForNormalised (0.0f), "3.0 dB");
    EXPECT_EQ (slope.getTextWithUnitForNormalised (1.0f), "24.0 dB");
    EXPECT_EQ (slope.getText(), "50.000");

    float position = -1.0f;
    EXPECT_TRUE (slope.textToNormalisedLenient ("13.5", position));
    EXPECT_FLOAT_EQ (position, 0.5f);
    EXPECT_TRUE (slope.textToNormalisedLenient ("99 dB", position)); // clamped to the slope range
    EXPECT_FLOAT_EQ (position, 1.0f);
    EXPECT_TRUE (slope.textToNormalised ("50", position));           // stored texts stay in percent
    EXPECT_FLOAT_EQ (position, 0.5f);
    EXPECT_EQ (slope.getTypeName(), "Parameter");
}

TEST (SlopeParameter, EveryTextWithAUnitShowsTheSlopeInDecibels)
{
    struct Case
    {
        double slopeMinimum, slopeMaximum, percent;
        const char* display;  // the number beside the unit
        const char* withUnit;
        const char* stored;   // what files and host states keep
    };

    const Case cases[] = {
        { 3.0, 24.0, 50.0, "13.5", "13.5 dB", "50.000" },
        { 3.0, 24.0, 0.0, "3.0", "3.0 dB", "0.000" },
        { 3.0, 24.0, 100.0, "24.0", "24.0 dB", "100.000" },
        { 3.0, 24.0, 100.0 / 7.0, "6.0", "6.0 dB", "14.286" },
        { 3.0, 24.0, 33.3, "10.0", "10.0 dB", "33.300" },
        { 6.0, 200.0, 100.0, "200", "200 dB", "100.000" },   // above 100 dB without decimals
        { 6.0, 200.0, 50.0, "103", "103 dB", "50.000" },
    };

    for (const auto& c : cases)
    {
        SlopeParameter slope ("slope", "Slope", c.slopeMinimum, c.slopeMaximum);
        slope.setDecibelDisplay (true);
        slope.setValue (c.percent, false);
        const auto where = juce::String (c.slopeMaximum) + " / " + juce::String (c.percent);

        EXPECT_EQ (slope.getDisplayText(), c.display) << where;
        EXPECT_EQ (slope.getTextWithUnit(), c.withUnit) << where;
        EXPECT_EQ (slope.valueToTextWithUnit (c.percent), c.withUnit) << where;
        EXPECT_EQ (slope.getTextWithUnitForNormalised (slope.getValueNormalised()), c.withUnit) << where;
        EXPECT_EQ (slope.getDisplayTextForNormalised (slope.getValueNormalised()), c.display) << where;
        EXPECT_EQ (slope.getText(), c.stored) << where;

        // The displayed number reads back as the same slope.
        float position = -1.0f;
        ASSERT_TRUE (slope.displayTextToNormalised (c.display, position)) << where;
        EXPECT_EQ (slope.getDisplayTextForNormalised (position), c.display) << where;
    }

    // In percent display the texts with a unit stay in percent.
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    slope.setValue (50.0, false);
    EXPECT_EQ (slope.getTextWithUnit(), "50.0 %");
    EXPECT_EQ (slope.getDisplayText(), "50.0");
    float position = -1.0f;
    ASSERT_TRUE (slope.displayTextToNormalised ("25", position));
    EXPECT_FLOAT_EQ (position, 0.25f);
}

TEST (SlopeParameter, ProcessingValueIsRoundedOnlyInPercentDisplay)
{
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    slope.setValue (33.333, false);
    EXPECT_DOUBLE_EQ (slope.getProcessingValue(), 33.3);

    slope.setDecibelDisplay (true);
    EXPECT_DOUBLE_EQ (slope.getProcessingValue(), 33.333);
}

TEST (SlopeParameter, SnapListFollowsTheDisplayMode)
{
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    ASSERT_TRUE (slope.setSnapValues (":0:100:10|:3:24:3"));

    const double percentList[] = { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 };
    ASSERT_EQ (slope.getSnapValues().size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR (slope.getSnapValues()[i], percentList[i], 1e-9) << i;

    EXPECT_EQ (slope.getSnapValuesText(), "0.0,10.0,20.0,30.0,40.0,50.0,60.0,70.0,80.0,90.0,100.0|:3:24:3");

    // 3, 6, ... 24 dB without the ends, as percent of the 3..24 range
    const double decibelList[] = { 0, 14.286, 28.571, 42.857, 57.143, 71.429, 85.714, 100 };
    slope.setDecibelDisplay (true);
    ASSERT_EQ (slope.getSnapValues().size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ (slope.getSnapValues()[i], decibelList[i]) << i;

    EXPECT_EQ (slope.getTextWithUnitForNormalised (slope.normalise (slope.getSnapValues()[1])), "6.0 dB");

    slope.setDecibelDisplay (false);
    EXPECT_EQ (slope.getSnapValues().size(), 11);
}

TEST (SlopeParameter, DefinitionWithoutDecibelPartUsesThePercentListInBothModes)
{
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    slope.setDecibelDisplay (true);
    ASSERT_TRUE (slope.setSnapValues ("25,50,75"));

    const double expected[] = { 0, 25, 50, 75, 100 };
    ASSERT_EQ (slope.getSnapValues().size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ (slope.getSnapValues()[i], expected[i]);

    EXPECT_EQ (slope.getSnapValuesText(), "0.000,25.000,50.000,75.000,100.000|");
}

TEST (SlopeParameter, BrokenDecibelPartFallsBackToTheDefaultList)
{
    SlopeParameter slope ("slope", "Slope", 3.0, 24.0);
    EXPECT_FALSE (slope.setSnapValues (":0:100:10|:3:24:-3"));

    // the nice default divisions of 0..100 with one decimal: every 10 %
    ASSERT_EQ (slope.getSnapValues().size(), 11);
    EXPECT_DOUBLE_EQ (slope.getSnapValues()[1], 10.0);
    EXPECT_EQ (slope.getSnapValues().getLast(), 100.0);
}
