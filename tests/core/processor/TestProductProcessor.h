#pragma once

#include "core/params/BooleanParameter.h"
#include "core/params/DiscreteParameter.h"
#include "core/params/Parameter.h"
#include "core/presets/ParamManager.h"
#include "core/processor/SableMoorLabsAudioProcessor.h"

#include <functional>
#include <vector>

// A small product on the processor base for the unit tests: six parameters of
// the kinds and flags the base treats differently, eight factory presets and
// thirty user slots. It records what the base asks of it.
class TestProductProcessor : public SableMoorLabsAudioProcessor
{
public:
    enum Index
    {
        gain = 0,   // -24..24 dB, one decimal, continuous
        bypass,     // the bypass switch
        mode,       // "Raw|1/12 oct|1/3 oct"
        mix,        // 0..100 %, inverted
        trim,       // not automatable, kept out of undo
        focus,      // a priority parameter
        numParameters
    };

    static constexpr int factorySlots = 8;
    static constexpr int userSlots = 30;

    static std::unique_ptr<ParamManager> createParamManager()
    {
        auto manager = std::make_unique<ParamManager> (numParameters, factorySlots, userSlots);
        manager->set (gain, std::make_unique<Parameter> ("gain", "Gain", "dB", -24.0, 24.0, 0.0, 1));
        manager->set (bypass, std::make_unique<BooleanParameter> ("bypass", "Bypass", "", false, "Off|On",
                                                                  ParameterFlags::bypass));
        manager->set (mode, std::make_unique<DiscreteParameter> ("mode", "Mode", "", 0, 2, 0, "Raw|1/12 oct|1/3 oct"));
        manager->set (mix, std::make_unique<Parameter> ("mix", "Mix", "%", 0.0, 100.0, 100.0, 1, "",
                                                        ParameterFlags::inverted));
        manager->set (trim, std::make_unique<Parameter> ("trim", "Trim", "dB", -6.0, 6.0, 0.0, 2, "",
                                                         ParameterFlags::notAutomatable | ParameterFlags::noUndo));
        manager->set (focus, std::make_unique<Parameter> ("focus", "Focus", "", 0.0, 10.0, 5.0, 0, "",
                                                          ParameterFlags::priority));
        manager->initPresetSlots();

        // Factory presets: slot 0 is the Default, the others move the gain.
        juce::XmlElement presets ("presets");
        for (int i = 0; i < factorySlots; ++i)
        {
            auto* preset = presets.createNewChildElement ("preset");
            preset->setAttribute ("_Name_", i == 0 ? juce::String ("Default") : "Factory " + juce::String (i));
            preset->setAttribute ("gain", juce::String (i * 1.5, 1));
        }
        manager->setFactoryPresets (presets);
        return manager;
    }

    static ProductIdentity defaultIdentity() { return ProductIdentity::forName ("KVL Brackwater", "1.1.0"); }

    explicit TestProductProcessor (std::vector<int> hostOrder = {})
        : TestProductProcessor (defaultIdentity(), std::move (hostOrder))
    {
    }

    explicit TestProductProcessor (ProductIdentity productIdentity, std::vector<int> hostOrder = {})
        : SableMoorLabsAudioProcessor (std::move (productIdentity), createParamManager(), {},
                                       BusesProperties()
                                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                       std::move (hostOrder))
    {
    }

    // What the base keeps for its product, open to the tests.
    using SableMoorLabsAudioProcessor::getHostAdapter;
    using SableMoorLabsAudioProcessor::isAudioRunning;
    using SableMoorLabsAudioProcessor::isAutoName;
    using SableMoorLabsAudioProcessor::isHostBypassed;
    using SableMoorLabsAudioProcessor::isPrepared;
    using SableMoorLabsAudioProcessor::setLatency;

    void parameterChanged (int index) override
    {
        pushed.push_back (index);

        if (onParameterChanged)
            onParameterChanged (index);
    }

    // Cuts the block into chunks of at most 32 frames and ticks after each,
    // as the product does; leaves the samples untouched unless told otherwise.
    void processBlockDouble (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed) override
    {
        lastBypassed = bypassed;
        ++hookCalls;
        largestHookBlock = juce::jmax (largestHookBlock, buffer.getNumSamples());

        if (onProcess)
            onProcess (buffer);

        if (tickInChunks)
            for (int start = 0; start < buffer.getNumSamples(); start += 32)
                tickParameters (juce::jmin (32, buffer.getNumSamples() - start));
    }

    Parameter& param (int index) { return getParamController().getParameters()[index]; }

    // Prepares as a wrapper does: block size and rate first, then prepareToPlay.
    void prepare (double rate, int samplesPerBlock)
    {
        setRateAndBufferSizeDetails (rate, samplesPerBlock);
        prepareToPlay (rate, samplesPerBlock);
    }

    // Clears every pending change bit so a test starts from a quiet model.
    void settle()
    {
        for (int i = 0; i < numParameters; ++i)
            param (i).testAndClearChangeFlags (ParameterChangeBits::allValueBits);
        pushed.clear();
    }

    std::vector<int> pushed;
    std::function<void (int)> onParameterChanged;
    std::function<void (juce::AudioBuffer<double>&)> onProcess;
    bool tickInChunks = true;
    bool lastBypassed = false;
    int hookCalls = 0;
    int largestHookBlock = 0;
};
