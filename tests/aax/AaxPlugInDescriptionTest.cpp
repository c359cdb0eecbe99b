/*
 * Checks the plug-in description that AaxPlugInDescription gives a recording host collection by
 * comparing the full log of host calls, line by line, with expected transcripts. The product is
 * described as one effect with one stereo component whose fields and property map are fixed.
 * Variations come from the host's stem-format report, the legacy plug-in ID option, collection and
 * effect refusals, and test processors with a side chain, auxiliary outputs, meters or no inputs.
 * registerPlugInDescription is also called on its own to get the native plug-in IDs in the order
 * their property maps were made.
 */
#include <gtest/gtest.h>

#include "aax/binding/AaxPlugInDescription.h"
#include "aax/binding/AaxStemFormats.h"
#include "tests/aax/AaxTestProcessors.h"
#include "tests/aax/AaxTestSettings.h"
#include "tests/aax/FakeAaxHost.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace AaxInterface;
using FakeAaxHost::RecordingCollection;
using FakeAaxHost::RecordingComponent;
using FakeAaxHost::RecordingEffect;
using FakeAaxHost::StemFormatReport;
using Transcript = FakeAaxHost::Transcript;

namespace
{
// Stub procedures whose addresses alone matter: the recorded process and creation procedures are
// compared with these exact pointers.
EffectParameters* makeEffectParameters() { return nullptr; }
EffectGui* makeEffectGui() { return nullptr; }
void processNative (void* const[], const void*) {}

// Passed to every description in this file, in the order parameters creator, GUI creator, native
// process procedure.
const AaxPlugInDescription::WrapperProcedures wrapperProcedures { makeEffectParameters, makeEffectGui, processNative };

constexpr std::int32_t defaultStereoNativeId = 0x6a636363;     // 'jcaa' + stereo (2) in, stereo (2) out
constexpr std::int32_t defaultStereoAudioSuiteId = 0x6a796363; // 'jyaa' + the same

// Each call of the returned factory makes a fresh RenumberedProductProcessor. Its
// getAAXPluginIDForMainBusConfig answers ownNativeId or ownAudioSuiteId whatever the bus layout.
AaxProcessorFactory::Factory renumberedFactory()
{
    return [] { return new RenumberedProductProcessor(); };
}

// The lines one process procedure of the stereo component leaves.
Transcript stereoProcedureLines (const std::string& map, std::int32_t nativeId, std::int32_t audioSuiteId)
{
    using FakeAaxHost::hex;
    // The lines are compared in order, so properties written in another order fail even with equal
    // values. IDs go through hex as unsigned to match the eight-digit form of the other values.
    return { "component1 newPropertyMap " + map,
             map + " manufacturerId 0x4b766c6c",
             map + " productId 0x4b763733",
             map + " canBypass 0x00000001",
             map + " inputStemFormat 0x00010002",
             map + " outputStemFormat 0x00010002",
             map + " nativePluginId " + hex ((std::uint32_t) nativeId),
             map + " audioSuitePluginId " + hex ((std::uint32_t) audioSuiteId),
             map + " supportsMultiMono 0x00000001",
             "component1 addProcessProcedureNative " + map };
}

// Builds the whole product log: effect and component set-up, each process procedure's lines, then
// the closing collection calls. The component declares eight fields, numbered 0 to 7, before any
// property map.
Transcript productTranscript (const std::vector<Transcript>& procedures)
{
    Transcript lines {
        "collection newDescriptor",
        "effect addName KVL Brackwater",
        "effect addCategory 0x00002001",
        "effect addResourceInfo 1 KVL Brackwater.xml",
        "effect addCreationProcedure 1 gui",
        "effect addCreationProcedure 0 parameters",
        "effect newComponentDescriptor component1",
        "component1 addAudioIn 0",
        "component1 addAudioOut 1",
        "component1 addAudioBufferLength 2",
        "component1 addDataInPort 3 4",
        "component1 addPrivateData 4 8",
        "component1 addPrivateData 5 4",
        "component1 addPrivateData 6 8",
        "component1 addPrivateData 7 8",
    };

    // Procedures are appended in the order given, so the first property map's lines come before
    // the second's.
    for (const auto& procedure : procedures)
        lines.insert (lines.end(), procedure.begin(), procedure.end());

    lines.insert (lines.end(), { "effect addComponent component1",
                                 "collection addEffect com.SableMoorLabs.KVLBrackwater",
                                 "collection setManufacturerName Sable Moor Labs",
                                 "collection addPackageName KVL Brackwater",
                                 "collection addPackageName KVL Brackwater",
                                 "collection setPackageVersion 0x00010100" });
    return lines;
}

void expectEachFieldOnce (const RecordingComponent& component)
{
    // Expects the eight fields, 0 to 7, that the product component declares. A declaration
    // containing '|' is reported as a field declared twice.
    ASSERT_EQ (component.fields.size(), 8u);

    for (const auto& [field, declaration] : component.fields)
        EXPECT_EQ (declaration.find ('|'), std::string::npos) << "field " << field << " declared twice: " << declaration;
}
} // namespace

//==============================================================================
TEST (AaxPlugInDescription, ProductDescribesOneStereoComponent)
{
    // Both options are off, so the single property map carries the default stereo IDs.
    useAaxOptionSettings ("0", "0");
    RecordingCollection collection;

    ASSERT_EQ (AaxPlugInDescription (wrapperProcedures).describe (collection), noError);

    EXPECT_EQ (collection.log, productTranscript ({ stereoProcedureLines ("component1.map1", defaultStereoNativeId,
                                                                         defaultStereoAudioSuiteId) }));

    const auto& effect = *collection.effect;
    ASSERT_EQ (effect.components.size(), 1u);
    const auto& component = *effect.components[0];
    expectEachFieldOnce (component);
    ASSERT_EQ (component.processProcedures.size(), 1u);
    // The single process procedure is the native one from wrapperProcedures, bound to the
    // component's first property map.
    EXPECT_EQ (component.processProcedures[0].first, &processNative);
    EXPECT_EQ (component.processProcedures[0].second, &component.propertyMaps.front());

    // The GUI creator is added before the parameters creator, matching the order of the two log
    // lines.
    ASSERT_EQ (effect.creationProcedures.size(), 2u);
    EXPECT_EQ (std::get<EffectGuiCreator> (effect.creationProcedures[0].second), &makeEffectGui);
    EXPECT_EQ (std::get<EffectParametersCreator> (effect.creationProcedures[1].second), &makeEffectParameters);
}

TEST (AaxPlugInDescription, HostsStemFormatSupport)
{
    using Report = std::optional<std::map<std::int32_t, std::int32_t>>;

    struct Case
    {
        const char* name;
        bool offersFeature;
        Report report;
        std::size_t components;
    };

    // Only an explicit 0 for stereo removes the component. No feature, a feature without
    // properties, a 1, or a report that omits stereo all keep it.
    const Case cases[] {
        { "no stem-format information", false, std::nullopt, 1 },
        { "information without properties", true, std::nullopt, 1 },
        { "stereo reported as supported", true, std::map<std::int32_t, std::int32_t> { { Stem::stereo, 1 } }, 1 },
        { "stereo reported as unsupported", true, std::map<std::int32_t, std::int32_t> { { Stem::stereo, 0 } }, 0 },
        { "stereo not among the reported formats", true, std::map<std::int32_t, std::int32_t> { { Stem::mono, 1 } }, 1 },
    };

    useAaxOptionSettings ("0", "0");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const StemFormatReport report (c.report);
        RecordingCollection collection;
        // The report outlives the describe call that reads it through this pointer; nullptr stands
        // for a host offering no stem-format feature.
        collection.stemFormats = c.offersFeature ? &report : nullptr;

        ASSERT_EQ (AaxPlugInDescription (wrapperProcedures).describe (collection), noError);
        EXPECT_EQ (collection.effect->components.size(), c.components);
    }
}

TEST (AaxPlugInDescription, StemFormatSupportRule)
{
    using Report = std::map<std::int32_t, std::int32_t>;
    const StemFormatReport ambisonicsOnly (Report { { Stem::ambisonics2, 1 } });
    const StemFormatReport noProperties (std::nullopt);

    struct Case
    {
        StemFormat format;
        const FeatureInfo* info;
        bool supported;
    };

    // With no host information, support follows the format alone: mono, index 12 and none pass,
    // while index 13 and first-order ambisonics fail. With a report, ambisonics1 is looked up as
    // second order, so the ambisonics2 entry passes it, while ambisonics3 finds no entry and
    // fails.
    const Case cases[] {
        { Stem::mono, nullptr, true },
        { Stem::s7_1Dts, nullptr, true },           // index 12
        { Stem::s7_1_2, nullptr, false },           // index 13
        { Stem::s7_0_2, &noProperties, false },     // index 20
        { Stem::none, nullptr, true },
        { Stem::ambisonics1, nullptr, false },
        { Stem::ambisonics1, &ambisonicsOnly, true }, // asked as second order
        { Stem::ambisonics3, &ambisonicsOnly, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AaxStemFormats::hostSupports (c.format, c.info), c.supported) << FakeAaxHost::hex ((std::uint32_t) c.format);
}

TEST (AaxPlugInDescription, CollectionErrors)
{
    useAaxOptionSettings ("0", "0");

    RecordingCollection noDescriptor;
    noDescriptor.refuseDescriptor = true;
    // A refused descriptor ends the description at once: its error comes back and the log holds
    // only the refused call.
    EXPECT_EQ (AaxPlugInDescription (wrapperProcedures).describe (noDescriptor), -20004);
    EXPECT_EQ (noDescriptor.log, Transcript { "collection newDescriptor refused" });

    RecordingCollection noProcessor;
    // A factory returning nullptr yields nullObjectError after the descriptor is made and before
    // any name is added.
    EXPECT_EQ (AaxPlugInDescription (wrapperProcedures, [] { return nullptr; }).describe (noProcessor), nullObjectError);
    EXPECT_EQ (noProcessor.log, Transcript { "collection newDescriptor" });

    // A refused effect is the host's answer, not a success.
    RecordingCollection refusing;
    refusing.addEffectResult = -20011;
    // The host's refusal code is returned unchanged, and nothing after addEffect is logged: no
    // manufacturer name, package names or version.
    EXPECT_EQ (AaxPlugInDescription (wrapperProcedures).describe (refusing), -20011);
    EXPECT_EQ (refusing.log.back(), "collection addEffect com.SableMoorLabs.KVLBrackwater");

    // A host that makes no component descriptor gets an effect without components.
    RecordingCollection noComponents;
    AaxPlugInDescription description (wrapperProcedures);
    RecordingEffect effect (noComponents.log);
    effect.refuseComponents = true;
    // Against an effect that refuses component descriptors, the call still returns a value, an
    // empty list of native IDs, rather than an error.
    const auto ids = description.registerPlugInDescription (effect, nullptr);
    ASSERT_TRUE (ids.has_value());
    EXPECT_TRUE (ids->empty());
    EXPECT_TRUE (effect.components.empty());
}

TEST (AaxPlugInDescription, LegacyPluginIds)
{
    constexpr auto ownNative = RenumberedProductProcessor::ownNativeId;
    constexpr auto ownAudioSuite = RenumberedProductProcessor::ownAudioSuiteId;
    const auto defaultProcedure = [] (const char* map)
    { return stereoProcedureLines (map, defaultStereoNativeId, defaultStereoAudioSuiteId); };

    struct Case
    {
        const char* name;
        bool renumbered;
        const char* setting;
        std::vector<Transcript> procedures;
        std::vector<std::int32_t> nativeIds;
    };

    // With the option off, even the renumbered processor is described with the default IDs. With
    // it on, its own IDs fill the first property map and the default IDs a second one, while each
    // field is still declared once.
    const Case cases[] {
        { "product, option off", false, "0", { defaultProcedure ("component1.map1") }, { defaultStereoNativeId } },
        { "product, option on: its IDs are JUCE's", false, "1", { defaultProcedure ("component1.map1") },
          { defaultStereoNativeId } },
        { "own IDs, option off", true, "0", { defaultProcedure ("component1.map1") }, { defaultStereoNativeId } },
        { "own IDs, option on: own IDs first, fields once", true, "1",
          { stereoProcedureLines ("component1.map1", ownNative, ownAudioSuite), defaultProcedure ("component1.map2") },
          { ownNative, defaultStereoNativeId } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first value keeps step mode off; the second is the legacy plug-in ID option under
        // test.
        useAaxOptionSettings ("0", c.setting);

        const AaxPlugInDescription description (wrapperProcedures, c.renumbered ? renumberedFactory()
                                                                                : AaxProcessorFactory::product());
        RecordingCollection collection;
        ASSERT_EQ (description.describe (collection), noError);
        EXPECT_EQ (collection.log, productTranscript (c.procedures));
        expectEachFieldOnce (*collection.effect->components.at (0));

        // A fresh effect writing into the same log. Its result lists the native IDs per property
        // map in the order the maps are made.
        RecordingEffect effect (collection.log);
        EXPECT_EQ (description.registerPlugInDescription (effect, nullptr), c.nativeIds);
    }
}

//==============================================================================
TEST (AaxPlugInDescription, SideChainAuxiliaryOutputsAndMeters)
{
    using Set = juce::AudioChannelSet;
    using Category = juce::AudioProcessorParameter::Category;

    const auto makeProcessor = []
    {
        // Only main buses must be stereo here, so the key input and the auxiliary outputs take any
        // layout. Aux C starts deactivated.
        auto* processor = new BusTestProcessor (BusTestProcessor::Buses()
                                                    .withInput ("Input", Set::stereo())
                                                    .withInput ("Key", Set::mono())
                                                    .withOutput ("Output", Set::stereo())
                                                    .withOutput ("Aux A", Set::stereo())
                                                    .withOutput ("Aux B", Set::discreteChannels (3))
                                                    .withOutput ("Aux C", Set::stereo(), false)
                                                    .withOutput ("Aux D", Set::mono()));
        processor->addParameter (new FakeHostParameter ({ "Gain", 0.5f }));
        // Two meters with the largest step count; of the three parameters, only the gain is a host
        // parameter.
        processor->addParameter (new FakeHostParameter ({ "In Level", 0.0f, 0x7fffffff, false, false, false, Category::inputMeter }));
        processor->addParameter (new FakeHostParameter ({ "Out Level", 0.0f, 0x7fffffff, false, false, false, Category::outputMeter }));
        return processor;
    };

    RecordingCollection collection;
    ASSERT_EQ (AaxPlugInDescription (wrapperProcedures, makeProcessor).describe (collection), noError);

    // The meters add effect meter descriptions whose IDs differ by one, and field 6 lists both.
    // Field 7 becomes the side-chain input, and the key bus also adds supportsSideChainInput to
    // the property map.
    const Transcript expected {
        "collection newDescriptor",
        "effect addName KVL Brackwater",
        "effect addName Bus Test", // the processor's own display name
        "effect addCategory 0x00002001",
        "effect addMeterDescription 0x4d657472 In Level",
        "effect addMeterDescription 0x4d657473 Out Level",
        "effect addResourceInfo 1 KVL Brackwater.xml",
        "effect addCreationProcedure 1 gui",
        "effect addCreationProcedure 0 parameters",
        "effect newComponentDescriptor component1",
        "component1 addAudioIn 0",
        "component1 addAudioOut 1",
        "component1 addAudioBufferLength 2",
        "component1 addDataInPort 3 4",
        "component1 addPrivateData 4 8",
        "component1 addPrivateData 5 4",
        "component1 addMeters 6 0x4d657472,0x4d657473",
        "component1 addSideChainIn 7",
        "component1 addAuxOutputStem 0x00010002 Aux A", // Aux B has no stem format; Aux C is off and ends the list
        "component1 newPropertyMap component1.map1",
        "component1.map1 manufacturerId 0x4b766c6c",
        "component1.map1 productId 0x4b763733",
        "component1.map1 canBypass 0x00000001",
        "component1.map1 inputStemFormat 0x00010002",
        "component1.map1 outputStemFormat 0x00010002",
        "component1.map1 nativePluginId 0x6a636363",
        "component1.map1 audioSuitePluginId 0x6a796363",
        "component1.map1 supportsMultiMono 0x00000001",
        "component1.map1 supportsSideChainInput 0x00000001",
        "component1 addProcessProcedureNative component1.map1",
        "effect addComponent component1",
        "collection addEffect com.SableMoorLabs.KVLBrackwater",
        "collection setManufacturerName Sable Moor Labs",
        "collection addPackageName KVL Brackwater",
        "collection addPackageName KVL Brackwater",
        "collection setPackageVersion 0x00010100",
    };
    EXPECT_EQ (collection.log, expected);
}

TEST (AaxPlugInDescription, ProcessorWithoutInputsIsDescribedWithNoInputFormat)
{
    const auto makeProcessor = []
    {
        // A processor with only a stereo output bus; isBusesLayoutSupported accepts it because an
        // empty input list counts as allowed.
        return new BusTestProcessor (BusTestProcessor::Buses().withOutput ("Output", juce::AudioChannelSet::stereo()));
    };

    RecordingCollection collection;
    ASSERT_EQ (AaxPlugInDescription (wrapperProcedures, makeProcessor).describe (collection), noError);
    ASSERT_EQ (collection.effect->components.size(), 1u);

    const auto& properties = collection.effect->components[0]->propertyMaps.front();
    // A missing input bus is described as Stem::none, and the native ID follows that change.
    EXPECT_EQ (properties.getProperty (PropertyId::inputStemFormat), Stem::none);
    EXPECT_EQ (properties.getProperty (PropertyId::outputStemFormat), Stem::stereo);
    EXPECT_EQ (properties.getProperty (PropertyId::nativePluginId), 0x6a636161 + 2); // disabled (0) in, stereo (2) out
}
