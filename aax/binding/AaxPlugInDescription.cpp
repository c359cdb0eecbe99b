/*
 * Describes the plug-in to an AAX host through one temporary processor, probing which pairs of
 * main stem formats both the host and the processor accept. describe asks the collection for a
 * descriptor, fills it through registerPlugInDescription and only then adds the package identity.
 * registerPlugInDescription adds names, category, meters, the page table and the creation
 * procedures. describeFormatPairs then walks every input and output format, fullLayoutFor turns an
 * accepted pair into a full buses layout, and describePair makes one component for it. Each
 * component gets its context fields, its aux outputs and one or two process procedures, whose
 * native IDs are collected in order.
 */
#include "aax/binding/AaxPlugInDescription.h"

#include "aax/binding/AaxFields.h"
#include "aax/binding/AaxIdentity.h"
#include "aax/binding/AaxParameterRegistration.h"
#include "aax/binding/AaxStemFormats.h"
#include "core/settings/AaxHostOptions.h"

#include <algorithm>
#include <string>
#include <utility>

using namespace AaxInterface;
using BusesLayout = juce::AudioProcessor::BusesLayout;

namespace
{
// The order follows the processor's parameter list. Each meter's position here is its offset from
// firstMeterId, and addFields rebuilds the same IDs from the count alone, so both must come from
// this one list.
std::vector<const juce::AudioProcessorParameter*> meterParameters (const juce::AudioProcessor& processor)
{
    std::vector<const juce::AudioProcessorParameter*> meters;

    for (const auto* parameter : processor.getParameters())
        if (AaxParameterRegistration::isMeter (*parameter))
            meters.push_back (parameter);

    return meters;
}

bool hasMonoSideChain (const BusesLayout& layout)
{
    // True only when a second input bus exists and is exactly mono; a stereo side chain gets no
    // side-chain field.
    return layout.inputBuses.size() > 1 && layout.inputBuses[1] == juce::AudioChannelSet::mono();
}

// Every format when the processor has buses in that direction, else only "none".
std::vector<StemFormat> formatsToTry (const juce::AudioProcessor& processor, bool isInput)
{
    // A processor without buses in a direction is probed only with Stem::none, so that loop runs
    // once.
    if (processor.getBusCount (isInput) > 0)
        return { Stem::all.begin(), Stem::all.end() };

    return { Stem::none };
}
} // namespace

//==============================================================================
AaxPlugInDescription::AaxPlugInDescription (WrapperProcedures wrapperProcedures, AaxProcessorFactory::Factory processorFactory)
    : procedures (wrapperProcedures), factory (std::move (processorFactory))
{
}

Result AaxPlugInDescription::describe (Collection& collection) const
{
    // This may be null, in which case hostSupports falls back to its fixed index limit.
    const auto* stemFormatInfo = collection.stemFormatFeature();
    auto* effect = collection.newDescriptor();

    // A missing descriptor and a processor that could not be made both end as nullObjectError,
    // before anything reaches the collection.
    if (effect == nullptr || ! registerPlugInDescription (*effect, stemFormatInfo).has_value())
        return nullObjectError;

    // The identity is set only after the host accepts the effect; a refusal returns the host's own
    // result and leaves the package unnamed.
    if (const auto result = collection.addEffect (AaxIdentity::effectIdentifier, *effect); result != noError)
        return result;

    collection.setManufacturerName (AaxIdentity::manufacturerName);
    collection.addPackageName (AaxIdentity::description);
    collection.addPackageName (AaxIdentity::productName);
    collection.setPackageVersion (AaxIdentity::packageVersion);
    return noError;
}

std::optional<std::vector<std::int32_t>> AaxPlugInDescription::registerPlugInDescription (EffectDescriptor& effect,
                                                                                        const FeatureInfo* stemFormatInfo) const
{
    // The processor lives only until this method returns. It is made as an AAX instance, so its
    // layouts and IDs are the ones an AAX instance would report.
    const auto processor = AaxProcessorFactory::createAsAax (factory);

    if (processor == nullptr)
        return std::nullopt;

    addNames (effect, *processor);
    effect.addCategory (AaxIdentity::category);

    const auto meters = meterParameters (*processor);

    for (std::size_t i = 0; i < meters.size(); ++i)
        effect.addMeterDescription (AaxFields::firstMeterId + (std::uint32_t) i, meters[i]->getName (1024).toStdString());

    effect.addResourceInfo (resourcePageTable, AaxIdentity::pageTableFile);
    effect.addCreationProcedure (ProcedureId::effectGuiCreator, procedures.createEffectGui);
    effect.addCreationProcedure (ProcedureId::effectParametersCreator, procedures.createEffectParameters);

    std::vector<std::int32_t> pluginIds;
    // When no format pair is described, pluginIds stays empty but the optional still holds a
    // value, so describe reports success.
    describeFormatPairs (effect, stemFormatInfo, *processor, (int) meters.size(), pluginIds);
    return pluginIds;
}

void AaxPlugInDescription::addNames (EffectDescriptor& effect, const juce::AudioProcessor& processor)
{
    // Both identity names go to the front, giving product name, description, then the alternates.
    // removeDuplicates with false compares case-sensitively and keeps the first of each repeat, so
    // an alternate equal to the product name is dropped.
    auto names = processor.getAlternateDisplayNames();
    names.insert (0, juce::String (AaxIdentity::description.data(), AaxIdentity::description.size()));
    names.insert (0, juce::String (AaxIdentity::productName.data(), AaxIdentity::productName.size()));
    names.removeDuplicates (false);

    for (const auto& name : names)
        effect.addName (name.toStdString());
}

void AaxPlugInDescription::describeFormatPairs (EffectDescriptor& effect, const FeatureInfo* stemFormatInfo,
                                                const juce::AudioProcessor& processor, int numMeters,
                                                std::vector<std::int32_t>& pluginIds) const
{
    // Inputs form the outer loop, so components are ordered by input format, then by output
    // format. A pair needs the host to support both formats and the processor to accept the
    // resulting layout.
    for (const auto input : formatsToTry (processor, true))
    {
        for (const auto output : formatsToTry (processor, false))
        {
            if (! AaxStemFormats::hostSupports (input, stemFormatInfo)
                || ! AaxStemFormats::hostSupports (output, stemFormatInfo))
                continue;

            if (const auto layout = fullLayoutFor (processor, input, output))
                describePair (effect, *layout, processor, numMeters, pluginIds);
        }
    }
}

void AaxPlugInDescription::describePair (EffectDescriptor& effect, const BusesLayout& layout,
                                         const juce::AudioProcessor& processor, int numMeters,
                                         std::vector<std::int32_t>& pluginIds) const
{
    auto* component = effect.newComponentDescriptor();

    // A null component is skipped silently and adds no ID.
    if (component == nullptr)
        return;

    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();
    // Only the native IDs are compared, so differing audioSuite IDs alone never add a legacy
    // procedure.
    const bool ownIdsDiffer = processorPluginIds (processor, input, output).native
                           != defaultPluginIds (processor, input, output).native;

    describeComponent (*component, layout, processor, pluginIds, numMeters, ownIdsDiffer && aaxUseLegacyPluginID.load());
    effect.addComponent (*component);
}

std::optional<BusesLayout> AaxPlugInDescription::fullLayoutFor (const juce::AudioProcessor& processor,
                                                                StemFormat input, StemFormat output)
{
    const auto inputSet = AaxStemFormats::toChannelSet (input);
    const auto outputSet = AaxStemFormats::toChannelSet (output);

    if (! inputSet || ! outputSet)
        return std::nullopt;

    // Only the two main buses are replaced; side chain and aux buses keep what the processor
    // currently holds, and the whole layout must pass the processor's check. A format absent from
    // the stem table yields no layout.
    auto layout = processor.getBusesLayout();

    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = *inputSet;

    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = *outputSet;

    if (! processor.checkBusesLayoutSupported (layout))
        return std::nullopt;

    return layout;
}

//==============================================================================
void AaxPlugInDescription::describeComponent (ComponentDescriptor& component, const BusesLayout& layout,
                                              const juce::AudioProcessor& processor, std::vector<std::int32_t>& pluginIds,
                                              int numMeters, bool withLegacyIds) const
{
    // The fields belong to the component and are declared once, however
    // many process procedures it then gets.
    addFields (component, layout, numMeters);
    // The aux stems are declared after the fields and read from the same layout.
    addAuxOutputs (component, layout, processor);

    const auto input = layout.getMainInputChannelSet();
    const auto output = layout.getMainOutputChannelSet();

    // The legacy procedure is added before the default one, so its native ID comes first in
    // pluginIds for this component.
    if (withLegacyIds)
        pluginIds.push_back (addProcessProcedure (component, layout, processorPluginIds (processor, input, output)));

    pluginIds.push_back (addProcessProcedure (component, layout, defaultPluginIds (processor, input, output)));
}

// Each AaxFields index is declared exactly once per component, with meter taps and side chain
// falling back to unused private data, so the context keeps all eight fields whatever the layout.
// The meter IDs repeat those declared on the effect: with 3 meters they are firstMeterId,
// firstMeterId + 1 and firstMeterId + 2.
void AaxPlugInDescription::addFields (ComponentDescriptor& component, const BusesLayout& layout, int numMeters)
{
    using namespace AaxFields;

    component.addAudioIn (audioIn);
    component.addAudioOut (audioOut);
    component.addAudioBufferLength (bufferLength);
    component.addDataInPort (bypassPort, bypassPortSize);
    component.addPrivateData (pluginInstance, pluginInstanceSize);
    component.addPrivateData (preparedFlag, preparedFlagSize);

    if (numMeters > 0)
    {
        std::vector<std::uint32_t> meterIds ((std::size_t) numMeters);

        for (std::size_t i = 0; i < meterIds.size(); ++i)
            meterIds[i] = firstMeterId + (std::uint32_t) i;

        component.addMeters (meterTaps, meterIds);
    }
    else
    {
        component.addPrivateData (meterTaps, unusedFieldSize);
    }

    if (hasMonoSideChain (layout))
        component.addSideChainIn (sideChainIn);
    else
        component.addPrivateData (sideChainIn, unusedFieldSize);
}

void AaxPlugInDescription::addAuxOutputs (ComponentDescriptor& component, const BusesLayout& layout,
                                          const juce::AudioProcessor& processor)
{
    // Output bus 0 is the main output, so aux buses start at 1. With 20 output buses, buses 1 to
    // 15 are tried; with a single output bus, lastAux is 0 and the loop never runs.
    const int lastAux = std::min (layout.outputBuses.size() - 1, maxAuxOutputs);

    for (int bus = 1; bus <= lastAux; ++bus)
    {
        const auto& channels = layout.outputBuses.getReference (bus);

        // The first disabled aux bus ends the walk, so later buses, even enabled ones, are not
        // declared.
        if (channels.isDisabled())
            break;

        // A channel set with no entry in the stem table is skipped, but the walk goes on.
        if (const auto format = AaxStemFormats::fromChannelSet (channels); format != Stem::none)
            component.addAuxOutputStem (format, processor.getBus (false, bus)->getName().toStdString());
    }
}

std::int32_t AaxPlugInDescription::addProcessProcedure (ComponentDescriptor& component, const BusesLayout& layout,
                                                        PluginIds ids) const
{
    // Each procedure gets its own property map, so the legacy and default procedures differ only
    // in their IDs.
    auto& properties = component.newPropertyMap();
    properties.addProperty (PropertyId::manufacturerId, (std::int32_t) AaxIdentity::manufacturerId);
    properties.addProperty (PropertyId::productId, (std::int32_t) AaxIdentity::productId);
    properties.addProperty (PropertyId::canBypass, 1);
    properties.addProperty (PropertyId::inputStemFormat, AaxStemFormats::fromChannelSet (layout.getMainInputChannelSet()));
    properties.addProperty (PropertyId::outputStemFormat, AaxStemFormats::fromChannelSet (layout.getMainOutputChannelSet()));
    properties.addProperty (PropertyId::nativePluginId, ids.native);
    properties.addProperty (PropertyId::audioSuitePluginId, ids.audioSuite);
    properties.addProperty (PropertyId::supportsMultiMono, 1);

    // This property mirrors the side-chain field in addFields; both are decided by
    // hasMonoSideChain.
    if (hasMonoSideChain (layout))
        properties.addProperty (PropertyId::supportsSideChainInput, 1);

    component.addProcessProcedureNative (procedures.processNative, properties);
    return ids.native;
}

//==============================================================================
AaxPlugInDescription::PluginIds AaxPlugInDescription::defaultPluginIds (const juce::AudioProcessor& processor,
                                                                         const juce::AudioChannelSet& input,
                                                                         const juce::AudioChannelSet& output)
{
    // JUCE's own rule, whatever the processor overrides.
    return { processor.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (input, output, false),
             processor.juce::AudioProcessor::getAAXPluginIDForMainBusConfig (input, output, true) };
}

AaxPlugInDescription::PluginIds AaxPlugInDescription::processorPluginIds (const juce::AudioProcessor& processor,
                                                                           const juce::AudioChannelSet& input,
                                                                           const juce::AudioChannelSet& output)
{
    // A virtual call, so a processor's override answers here, whereas defaultPluginIds qualifies
    // its call to reach the base version.
    return { processor.getAAXPluginIDForMainBusConfig (input, output, false),
             processor.getAAXPluginIDForMainBusConfig (input, output, true) };
}
