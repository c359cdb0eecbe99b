#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "aax/binding/AaxProcessorFactory.h"
#include "aax/interface/AaxDescription.h"

#include <cstdint>
#include <optional>
#include <vector>

/**
    Describes the plug-in to an AAX host that scans the package: identity,
    names, category, page table, the creation procedures and one component per
    pair of stem formats that both the host and a temporary processor accept.
    Each component declares its context fields once and gets a process
    procedure under JUCE's default plug-in IDs; with aaxUseLegacyPluginID set
    and a processor whose own IDs differ, a process procedure under the
    processor's IDs comes first.

    Threads: message thread (hosts scan plug-ins there).
*/
class AaxPlugInDescription
{
public:
    // The wrapper's procedures that the description hands the host.
    struct WrapperProcedures
    {
        AaxInterface::EffectParametersCreator createEffectParameters = nullptr;
        AaxInterface::EffectGuiCreator createEffectGui = nullptr;
        AaxInterface::NativeProcessProcedure processNative = nullptr;
    };

    struct PluginIds
    {
        std::int32_t native = 0;
        std::int32_t audioSuite = 0;
    };

    static constexpr int maxAuxOutputs = 15;

    explicit AaxPlugInDescription (WrapperProcedures procedures,
                                   AaxProcessorFactory::Factory factory = AaxProcessorFactory::product());

    // The package: one effect with its identity. nullObjectError when the
    // host gives no effect descriptor or no processor can be made; the
    // host's error when it refuses the effect.
    [[nodiscard]] AaxInterface::Result describe (AaxInterface::Collection& collection) const;

    // Fills one effect descriptor through a temporary processor. Gives the
    // native plug-in IDs of every process procedure described, nothing when
    // the factory made no processor.
    [[nodiscard]] std::optional<std::vector<std::int32_t>> registerPlugInDescription (
        AaxInterface::EffectDescriptor& effect, const AaxInterface::FeatureInfo* stemFormatInfo) const;

    // One component for a full buses layout; appends each process
    // procedure's native ID to pluginIds.
    void describeComponent (AaxInterface::ComponentDescriptor& component, const juce::AudioProcessor::BusesLayout& layout,
                            const juce::AudioProcessor& processor, std::vector<std::int32_t>& pluginIds, int numMeters,
                            bool withLegacyIds) const;

    // JUCE's default IDs and the processor's own IDs for a pair of main layouts.
    static PluginIds defaultPluginIds (const juce::AudioProcessor& processor, const juce::AudioChannelSet& input,
                                       const juce::AudioChannelSet& output);
    static PluginIds processorPluginIds (const juce::AudioProcessor& processor, const juce::AudioChannelSet& input,
                                         const juce::AudioChannelSet& output);

    // The processor's layout with the two main buses set, when it accepts it.
    static std::optional<juce::AudioProcessor::BusesLayout> fullLayoutFor (const juce::AudioProcessor& processor,
                                                                         AaxInterface::StemFormat input,
                                                                         AaxInterface::StemFormat output);

private:
    static void addNames (AaxInterface::EffectDescriptor& effect, const juce::AudioProcessor& processor);
    void describeFormatPairs (AaxInterface::EffectDescriptor& effect, const AaxInterface::FeatureInfo* stemFormatInfo,
                              const juce::AudioProcessor& processor, int numMeters,
                              std::vector<std::int32_t>& pluginIds) const;
    void describePair (AaxInterface::EffectDescriptor& effect, const juce::AudioProcessor::BusesLayout& layout,
                       const juce::AudioProcessor& processor, int numMeters, std::vector<std::int32_t>& pluginIds) const;
    static void addFields (AaxInterface::ComponentDescriptor& component, const juce::AudioProcessor::BusesLayout& layout,
                           int numMeters);
    static void addAuxOutputs (AaxInterface::ComponentDescriptor& component,
                               const juce::AudioProcessor::BusesLayout& layout, const juce::AudioProcessor& processor);
    // Gives the procedure's native ID.
    std::int32_t addProcessProcedure (AaxInterface::ComponentDescriptor& component,
                                      const juce::AudioProcessor::BusesLayout& layout, PluginIds ids) const;

    WrapperProcedures procedures;
    AaxProcessorFactory::Factory factory;
};
