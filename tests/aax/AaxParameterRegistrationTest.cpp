/*
 * Checks how AaxParameterRegistration turns processor parameters into host parameters on a
 * recording parameter manager and sends the bypass packet to a recording dispatcher. Each
 * parameter's identifier is its position as text, except the bypass, which becomes
 * "MasterBypassID". Meters keep a position but are not registered, and findParameter maps
 * identifiers back to processor parameters. The tests run the whole product path through
 * registerAfterPreparation in both step modes. They then call registerParameters directly with
 * fake parameters for name limits, step caps, orientation, an appended bypass, repeated
 * identifiers and failed preparation, and finally check the identifier hash.
 */
#include <gtest/gtest.h>

#include "aax/binding/AaxFields.h"
#include "aax/binding/AaxParameterRegistration.h"
#include "aax/binding/AaxProcessorFactory.h"
#include "tests/aax/AaxTestProcessors.h"
#include "tests/aax/AaxTestSettings.h"
#include "tests/aax/FakeAaxHost.h"

#include <memory>
#include <string>
#include <vector>

using namespace AaxInterface;
using FakeAaxHost::RecordingPacketDispatcher;
using FakeAaxHost::RecordingParameterManager;

namespace
{
// One host parameter as the registration should declare it. Orientation defaults to
// OrientationBits::defaults, so only the inverted case sets it.
struct ExpectedParameter
{
    const char* identifier;
    const char* name;
    const char* shortName;
    float defaultValue;
    int steps;
    bool discrete;
    bool automatable;
    Orientation orientation = OrientationBits::defaults;
};

// Finds the parameter by identifier on the recording manager and checks each declared property. A
// discrete parameter is registered as discrete only while old step mode is off; with it on, every
// parameter becomes continuous. All share a 0 to 1 taper and three display decimals, whatever
// their own range.
void expectRegistered (const RecordingParameterManager& manager, const ExpectedParameter& expected, bool forceOldStepMode)
{
    SCOPED_TRACE (expected.identifier);
    const auto* parameter = manager.find (expected.identifier);
    ASSERT_NE (parameter, nullptr);

    EXPECT_EQ (parameter->getName(), expected.name);
    EXPECT_EQ (parameter->getShortenedNames(), std::vector<std::string> { expected.shortName });
    EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected.defaultValue);
    EXPECT_EQ (parameter->getNumberOfSteps(), expected.steps);
    EXPECT_EQ (parameter->getType(), expected.discrete && ! forceOldStepMode ? ParameterType::discrete
                                                                             : ParameterType::continuous);
    EXPECT_EQ (parameter->isAutomatable(), expected.automatable);
    EXPECT_EQ (parameter->getOrientation(), expected.orientation);
    EXPECT_EQ (parameter->getTaper().minimum, 0.0);
    EXPECT_EQ (parameter->getTaper().maximum, 1.0);
    EXPECT_EQ (parameter->getDisplay().decimals, 3);
}

using Packets = std::vector<std::pair<std::string, FieldIndex>>;
// The one packet expected from every registration here: the bypass identifier bound to
// AaxFields::bypassPort.
const Packets bypassPacket { { "MasterBypassID", AaxFields::bypassPort } };

// The product's 17 host parameters as an AAX host must see them. Continuous
// parameters report the step cap; defaults are those of the "Default"
// factory preset where it sets one (120 Hz is the log position
// ln 3 / ln 12.5 between 40 and 500 Hz, the slope 50 %).
const ExpectedParameter productParameters[] {
    { "0", "Frequency", "Freq", 0.4349684f, 2048, false, true },
    { "MasterBypassID", "Bypass", "Bypa", 0.0f, 2, true, true },
    { "2", "Analyser In", "Anal", 1.0f, 2, true, false },
    { "3", "Analyser Out", "Anal", 1.0f, 2, true, false },
    { "4", "Slope", "Slop", 0.5f, 2048, false, true },
    { "5", "Mix", "Mix", 1.0f, 2048, false, true },
    { "6", "Dynamic", "Dyna", 0.0f, 2, true, true },
    { "7", "Reflect", "Refl", 0.0f, 2, true, true },
    { "8", "Even", "Even", 0.0f, 2, true, true },
    { "9", "Odd", "Odd", 0.0f, 2, true, true },
    { "10", "Analyser Tilt", "Anal", 0.0f, 2, true, false },
    { "11", "Phase", "Phas", 0.0f, 2, true, true },
    { "12", "Fixed Latency", "Fixe", 0.0f, 2, true, true },
    { "13", "Stereo Width", "Ster", 0.5f, 2048, false, true },
    { "14", "Filtered Energy Factor (old)", "Filt", 8.0f / 11.0f, 12, true, true },
    { "15", "Analyzer Smoothing", "Anal", 0.5f, 3, true, true },
    { "16", "Filtered Energy Factor", "Filt", 0.5f, 2048, false, true },
};
} // namespace

//==============================================================================
class ProductParameterRegistration : public ::testing::TestWithParam<bool>
{
};

// The whole road: the setting, the processor made as an AAX instance, the
// wrapper's preparation, then the registration.
TEST_P (ProductParameterRegistration, RegistersEveryHostParameterAndTheBypassPacket)
{
    // The test parameter picks only the step-mode setting; the legacy plug-in ID option is held at
    // "0".
    const bool forceOldStepMode = GetParam();
    useAaxOptionSettings (forceOldStepMode ? "1" : "0", "0");

    const auto processor = AaxProcessorFactory::createAsAax (AaxProcessorFactory::product());
    // These guards show which stage went wrong: the factory must make an AAX instance, and that
    // instance must have read the step-mode setting.
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_AAX);
    ASSERT_EQ (aaxForceOldStepMode.load(), forceOldStepMode);
    // Sets rate and block size, then prepares at 48 kHz with 512-sample blocks, so registration
    // follows a completed preparation as it would in a host.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    AaxParameterRegistration registration;
    RecordingParameterManager manager;
    RecordingPacketDispatcher dispatcher;
    // noError stands for the wrapper's own preparation result; registration goes ahead only on it,
    // as FailedPreparationRegistersNothing shows.
    ASSERT_EQ (registration.registerAfterPreparation (noError, *processor, manager, dispatcher), noError);

    // The product has no meters, so all 17 parameters reach the manager in processor order.
    ASSERT_EQ (manager.parameters.size(), std::size (productParameters));
    for (std::size_t i = 0; i < std::size (productParameters); ++i)
    {
        // Short names are the first four characters, so the three analyser parameters all get
        // "Anal". The old energy factor has 12 steps, whose normalised positions are k / 11, so
        // its default 8 / 11 is the ninth step.
        expectRegistered (manager, productParameters[i], forceOldStepMode);
        EXPECT_EQ (manager.parameters[i]->getIdentifier(), productParameters[i].identifier);
        // Each identifier maps back to the processor parameter at the same position. This includes
        // the bypass, which sits at position 1 as "MasterBypassID".
        EXPECT_EQ (registration.findParameter (productParameters[i].identifier), processor->getParameters()[(int) i]);
    }

    EXPECT_EQ (dispatcher.packets, bypassPacket);
    EXPECT_EQ (registration.findParameter ("1"), nullptr); // the bypass position is no identifier
    EXPECT_TRUE (registration.getMeters().empty());
}

INSTANTIATE_TEST_SUITE_P (StepMode, ProductParameterRegistration, ::testing::Values (false, true),
                          [] (const auto& test) { return test.param ? "ForcedOld" : "Default"; });

//==============================================================================
TEST (AaxParameterRegistration, StepsTypesNamesOrientationAndMeters)
{
    using Category = juce::AudioProcessorParameter::Category;
    // Each fake shows one rule: a 45-character name with 10000 steps, a 24-step choice under the
    // cap, an output meter, the bypass, and a continuous parameter with inverted orientation.
    FakeHostParameter longName ({ "Gain Reduction Amount Of The Compressor Stage", 0.25f, 10000, true });
    FakeHostParameter choice ({ "Mode", 0.5f, 24, true });
    FakeHostParameter meter ({ "Level", 0.0f, 0x7fffffff, false, false, false, Category::outputMeter });
    FakeHostParameter bypass ({ "On", 1.0f, 2, true });
    FakeHostParameter flipped ({ "Depth", 0.75f, 0x7fffffff, false, false, true });
    const juce::Array<juce::AudioProcessorParameter*> list { &longName, &choice, &meter, &bypass, &flipped };

    // Names are cut to 31 characters and short names to four, and step counts above 2048 are
    // capped to it while 24 passes. Positions 2 and 3 are absent: the meter is not registered and
    // the bypass takes "MasterBypassID".
    const ExpectedParameter expected[] {
        { "0", "Gain Reduction Amount Of The Co", "Gain", 0.25f, 2048, true, true },
        { "1", "Mode", "Mode", 0.5f, 24, true, true },
        { "MasterBypassID", "On", "On", 1.0f, 2, true, true },
        { "4", "Depth", "Dept", 0.75f, 2048, false, false, OrientationBits::inverted },
    };

    // Both step modes must give the same names, identifiers, meters and packet; only the
    // registered type may differ.
    for (const bool forceOldStepMode : { false, true })
    {
        SCOPED_TRACE (forceOldStepMode);
        AaxParameterRegistration registration;
        RecordingParameterManager manager;
        RecordingPacketDispatcher dispatcher;
        // Calls the step that follows preparation directly, passing the list, the bypass and the
        // step mode.
        registration.registerParameters (list, &bypass, forceOldStepMode, manager, dispatcher);

        ASSERT_EQ (manager.parameters.size(), std::size (expected));
        for (const auto& parameter : expected)
            expectRegistered (manager, parameter, forceOldStepMode);

        // The meter keeps its position and identifier but is no host parameter.
        EXPECT_EQ (registration.getIdentifiers(), (std::vector<std::string> { "0", "1", "2", "MasterBypassID", "4" }));
        EXPECT_EQ (registration.getMeters(), std::vector<juce::AudioProcessorParameter*> { &meter });
        // The meter stays reachable as "2", while "3" finds nothing because the parameter at that
        // position is known only as "MasterBypassID".
        EXPECT_EQ (registration.findParameter ("2"), &meter);
        EXPECT_EQ (registration.findParameter ("3"), nullptr);
        EXPECT_EQ (registration.findParameter ("MasterBypassID"), &bypass);
        EXPECT_EQ (dispatcher.packets, bypassPacket);
    }

    EXPECT_EQ (OrientationBits::inverted, 0x13);
}

TEST (AaxParameterRegistration, BypassOutsideTheListIsAppended)
{
    FakeHostParameter gain ({ "Gain", 0.5f });
    FakeHostParameter bypass ({ "Bypass", 0.0f, 2, true });

    struct Case
    {
        const char* name;
        juce::AudioProcessorParameter* bypass;
        ExpectedParameter expectedBypass;
    };

    // With no bypass given, the registration supplies its own "Master Bypass". A bypass missing
    // from the list keeps its own name. Either way it is appended after the list as
    // "MasterBypassID" with a default of 0.
    const Case cases[] {
        { "processor without bypass: the wrapper's own", nullptr,
          { "MasterBypassID", "Master Bypass", "Mast", 0.0f, 2, true, true } },
        { "bypass not among the host parameters", &bypass,
          { "MasterBypassID", "Bypass", "Bypa", 0.0f, 2, true, true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AaxParameterRegistration registration;
        RecordingParameterManager manager;
        RecordingPacketDispatcher dispatcher;
        registration.registerParameters ({ &gain }, c.bypass, false, manager, dispatcher);

        EXPECT_EQ (registration.getIdentifiers(), (std::vector<std::string> { "0", "MasterBypassID" }));
        ASSERT_EQ (manager.parameters.size(), 2u);
        expectRegistered (manager, c.expectedBypass, false);
        EXPECT_EQ (dispatcher.packets, bypassPacket);
        // A bypass lookup succeeds even when none was passed in, because the supplied bypass
        // answers for that identifier.
        ASSERT_NE (registration.findParameter ("MasterBypassID"), nullptr);
        EXPECT_EQ (registration.findParameter ("MasterBypassID")->getDefaultValue(), 0.0f);
    }
}

TEST (AaxParameterRegistration, RepeatedIdentifierIsRegisteredOnce)
{
    FakeHostParameter gain ({ "Gain", 0.5f });
    FakeHostParameter bypass ({ "Bypass", 0.0f, 2, true });
    FakeHostParameter other ({ "Other Bypass", 1.0f, 2, true });

    AaxParameterRegistration registration;
    RecordingParameterManager manager;
    RecordingPacketDispatcher dispatcher;

    // The bypass twice in one list: both entries are "MasterBypassID".
    registration.registerParameters ({ &gain, &bypass, &bypass }, &bypass, false, manager, dispatcher);

    // Only the first entry with a given identifier is declared, so the manager holds the gain and
    // one bypass while getIdentifiers keeps all three positions.
    ASSERT_EQ (manager.parameters.size(), 2u);
    EXPECT_EQ (manager.parameters[1]->getIdentifier(), "MasterBypassID");
    EXPECT_EQ (dispatcher.packets, bypassPacket);
    EXPECT_EQ (registration.getIdentifiers(), (std::vector<std::string> { "0", "MasterBypassID", "MasterBypassID" }));

    // Registering again into the same host finds every identifier taken: the
    // first registration stands, nothing is added or sent twice.
    registration.registerParameters ({ &gain, &other }, &other, false, manager, dispatcher);
    ASSERT_EQ (manager.parameters.size(), 2u);
    // The name "Bypass" shows the manager still holds the first bypass, not "Other Bypass".
    EXPECT_EQ (manager.parameters[1]->getName(), "Bypass");
    EXPECT_EQ (dispatcher.packets, bypassPacket);
}

TEST (AaxParameterRegistration, FailedPreparationRegistersNothing)
{
    // A processor with no buses and one gain parameter, so a successful registration yields
    // exactly the gain plus the wrapper's own bypass.
    BusTestProcessor processor ({});
    processor.addParameter (new FakeHostParameter ({ "Gain", 0.5f }));

    AaxParameterRegistration registration;
    RecordingParameterManager manager;
    RecordingPacketDispatcher dispatcher;
    constexpr Result preparationError = -20001;

    // A failed preparation result comes straight back, and the manager and dispatcher stay empty.
    // The same registration object can still succeed on a later call.
    EXPECT_EQ (registration.registerAfterPreparation (preparationError, processor, manager, dispatcher), preparationError);
    EXPECT_TRUE (manager.parameters.empty());
    EXPECT_TRUE (dispatcher.packets.empty());

    EXPECT_EQ (registration.registerAfterPreparation (noError, processor, manager, dispatcher), noError);
    EXPECT_EQ (manager.parameters.size(), 2u); // the gain and the wrapper's own bypass
}

TEST (AaxParameterRegistration, IdentifierHash)
{
    struct Case
    {
        const char* identifier;
        std::int32_t hash;
    };

    // h = h * 31 + byte, wrapping at 32 bits.
    const Case cases[] {
        { "", 0 },
        { "0", 48 },
        { "16", 49 * 31 + 54 },
        { "MasterBypassID", (std::int32_t) 0x30c7b4a5u },
    };

    // Worked example for "16": h starts at 0, '1' (byte 49) makes it 49, and '6' (byte 54) makes
    // it 49 * 31 + 54 = 1573.
    for (const auto& c : cases)
        EXPECT_EQ (AaxParameterRegistration::identifierHash (c.identifier), c.hash) << c.identifier;
}
