#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/KvlHalyardAudioProcessor.h"

#include <functional>
#include <utility>

// A host parameter with every property the AAX registration asks for set
// directly, for the cases the product's own parameters do not show.
class FakeHostParameter : public juce::AudioProcessorParameter
{
public:
    struct Properties
    {
        juce::String name;
        float defaultValue = 0.0f;
        int steps = 0x7fffffff;
        bool discrete = false;
        bool automatable = true;
        bool inverted = false;
        Category category = genericParameter;
    };

    explicit FakeHostParameter (Properties p) : properties (std::move (p)) {}

    float getValue() const override { return value; }
    void setValue (float newValue) override { value = newValue; }
    float getDefaultValue() const override { return properties.defaultValue; }
    // Answers the whole name whatever the limit, as the product's adapters do.
    juce::String getName (int) const override { return properties.name; }
    juce::String getLabel() const override { return {}; }
    int getNumSteps() const override { return properties.steps; }
    bool isDiscrete() const override { return properties.discrete; }
    bool isAutomatable() const override { return properties.automatable; }
    bool isOrientationInverted() const override { return properties.inverted; }
    Category getCategory() const override { return properties.category; }
    juce::String getText (float v, int) const override { return juce::String (v); }
    float getValueForText (const juce::String& text) const override { return text.getFloatValue(); }

private:
    Properties properties;
    float value = 0.0f;
};

// The product with plug-in IDs of its own, as an older release might have had.
class RenumberedProductProcessor : public KvlHalyardAudioProcessor
{
public:
    static constexpr juce::int32 ownNativeId = 0x4b763761;     // 'Kv7a'
    static constexpr juce::int32 ownAudioSuiteId = 0x4b763762; // 'Kv7b'

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet&, const juce::AudioChannelSet&,
                                                bool idForAudioSuite) const override
    {
        return idForAudioSuite ? ownAudioSuiteId : ownNativeId;
    }
};

// A bare processor with the buses and parameters a test gives it. The main
// buses accept stereo only; every other bus takes what it is given.
class BusTestProcessor : public juce::AudioProcessor
{
public:
    using Buses = juce::AudioProcessor::BusesProperties;

    explicit BusTestProcessor (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto stereoOrAbsent = [] (const juce::Array<juce::AudioChannelSet>& buses)
        { return buses.isEmpty() || buses.getReference (0) == juce::AudioChannelSet::stereo(); };
        return stereoOrAbsent (layout.inputBuses) && stereoOrAbsent (layout.outputBuses);
    }

    const juce::String getName() const override { return "Bus Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
