#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "aax/interface/AaxParameter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/**
    Declares one plug-in instance's parameters to an AAX host when the host
    initialises the instance's effect parameters: one float parameter per host
    parameter of the processor, plus the bypass packet. Steps are capped at
    maxSteps, and with aaxForceOldStepMode set every parameter is reported as
    continuous.

    It also keeps the wrapper's side of that list: the identifier of each
    parameter (the bypass parameter is "MasterBypassID", every other one its
    position as decimal text), the lookup from an identifier the host sends to
    its parameter, and the meter parameters, which get no host parameter.

    Threads: message thread (the host initialises effects there).
*/
class AaxParameterRegistration
{
public:
    static constexpr std::string_view bypassIdentifier { "MasterBypassID" };
    static constexpr int maxNameLength = 31;
    static constexpr int shortNameLength = 4;
    static constexpr int maxSteps = 2048;
    static constexpr int displayDecimals = 3;

    AaxParameterRegistration();
    ~AaxParameterRegistration();

    // The effect initialisation's share: registers the processor's parameters
    // once the wrapper prepared it; a failed preparation is handed back and
    // nothing is registered.
    [[nodiscard]] AaxInterface::Result registerAfterPreparation (AaxInterface::Result preparation,
                                                                 juce::AudioProcessor& processor,
                                                                 AaxInterface::ParameterManager& manager,
                                                                 AaxInterface::PacketDispatcher& dispatcher);

    // The processor's host parameters and bypass parameter, with the
    // process-wide aaxForceOldStepMode.
    void registerParameters (juce::AudioProcessor& processor, AaxInterface::ParameterManager& manager,
                             AaxInterface::PacketDispatcher& dispatcher);

    // The same for a given list. bypass may be null (a "Master Bypass" of the
    // wrapper's own stands in) or missing from the list (it is appended).
    // An identifier the manager already holds is not registered again.
    void registerParameters (const juce::Array<juce::AudioProcessorParameter*>& hostParameters,
                             juce::AudioProcessorParameter* bypass, bool forceOldStepMode,
                             AaxInterface::ParameterManager& manager, AaxInterface::PacketDispatcher& dispatcher);

    // One identifier per entry of the wrapper's list, in list order.
    const std::vector<std::string>& getIdentifiers() const noexcept { return identifiers; }
    const std::vector<juce::AudioProcessorParameter*>& getParameters() const noexcept { return parameters; }
    const std::vector<juce::AudioProcessorParameter*>& getMeters() const noexcept { return meters; }

    // The parameter a host identifier stands for, or null.
    juce::AudioProcessorParameter* findParameter (std::string_view identifier) const;

    // h = h × 31 + byte over the identifier, wrapping at 32 bits.
    static std::int32_t identifierHash (std::string_view identifier) noexcept;
    static bool isMeter (const juce::AudioProcessorParameter& parameter);

private:
    void collectParameters (const juce::Array<juce::AudioProcessorParameter*>& hostParameters,
                            juce::AudioProcessorParameter* bypass);
    std::unique_ptr<AaxInterface::FloatParameter> makeHostParameter (const juce::AudioProcessorParameter& parameter,
                                                                     const std::string& identifier,
                                                                     bool forceOldStepMode) const;

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<std::string> identifiers;
    std::unordered_map<std::int32_t, std::size_t> positionsByHash;
    std::vector<juce::AudioProcessorParameter*> meters;
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    std::unique_ptr<juce::AudioProcessorParameter> ownBypass;
};
