/*
 * Builds the wrapper's parameter list, gives each entry a host identifier and registers a float
 * parameter for each entry that is not a meter. The processor overload reads the host parameters,
 * the bypass and the step-mode option and hands them to the list overload. That overload first
 * calls collectParameters, which resets every list and settles the bypass. One pass then assigns
 * identifiers, fills the hash lookup, and either files the entry as a meter or registers it with
 * the manager. findParameter later maps a host identifier back through positionsByHash and
 * identifiers, which share their positions with parameters.
 */
#include "aax/binding/AaxParameterRegistration.h"

#include "aax/binding/AaxFields.h"
#include "core/settings/AaxHostOptions.h"

#include <algorithm>

using namespace AaxInterface;

namespace
{
// Host parameters may answer a longer name than asked for; the host gets at
// most `length` characters.
std::string nameOfLength (const juce::AudioProcessorParameter& parameter, int length)
{
    // A name of 40 characters reaches the host as its first 31 characters (maxNameLength) or its
    // first 4 (shortNameLength).
    return parameter.getName (length).substring (0, length).toStdString();
}
} // namespace

AaxParameterRegistration::AaxParameterRegistration() = default;
AaxParameterRegistration::~AaxParameterRegistration() = default;

Result AaxParameterRegistration::registerAfterPreparation (Result preparation, juce::AudioProcessor& processor,
                                                           ParameterManager& manager, PacketDispatcher& dispatcher)
{
    // Any result other than noError skips registration, so the lists keep whatever an earlier call
    // left in them.
    if (preparation == noError)
        registerParameters (processor, manager, dispatcher);

    return preparation;
}

void AaxParameterRegistration::registerParameters (juce::AudioProcessor& processor, ParameterManager& manager,
                                                   PacketDispatcher& dispatcher)
{
    registerParameters (processor.getParameters(), processor.getBypassParameter(), aaxForceOldStepMode.load(),
                        manager, dispatcher);
}

void AaxParameterRegistration::registerParameters (const juce::Array<juce::AudioProcessorParameter*>& hostParameters,
                                                   juce::AudioProcessorParameter* bypass, bool forceOldStepMode,
                                                   ParameterManager& manager, PacketDispatcher& dispatcher)
{
    collectParameters (hostParameters, bypass);

    // Positions follow parameters, so identifiers, the values in positionsByHash and parameters
    // all index the same entry.
    for (std::size_t position = 0; position < parameters.size(); ++position)
    {
        auto& parameter = *parameters[position];
        const bool isBypass = &parameter == bypassParameter;
        // For example, the third host parameter gets "2", while the bypass gets bypassIdentifier
        // wherever it sits.
        const auto identifier = isBypass ? std::string (bypassIdentifier) : std::to_string (position);

        identifiers.push_back (identifier);
        positionsByHash.try_emplace (identifierHash (identifier), position); // a repeated identifier keeps its first

        // Meters already got an identifier and a lookup entry above, so findParameter resolves
        // them, but they reach neither the manager nor the dispatcher.
        if (isMeter (parameter))
        {
            meters.push_back (&parameter);
            continue;
        }

        // Asked before anything is made for the host, so a repeated
        // identifier leaves nothing behind and registers no second packet.
        if (manager.containsParameter (identifier))
            continue;

        manager.addParameter (makeHostParameter (parameter, identifier, forceOldStepMode));

        // Only the bypass is tied to a packet, on the bypass port field.
        if (isBypass)
            dispatcher.registerPacket (identifier, AaxFields::bypassPort);
    }
}

void AaxParameterRegistration::collectParameters (const juce::Array<juce::AudioProcessorParameter*>& hostParameters,
                                                  juce::AudioProcessorParameter* bypass)
{
    // Every list is rebuilt, so a second call replaces the first instead of adding to it.
    parameters.assign (hostParameters.begin(), hostParameters.end());
    identifiers.clear();
    positionsByHash.clear();
    meters.clear();

    if (bypass == nullptr)
    {
        if (ownBypass == nullptr)
            ownBypass = std::make_unique<juce::AudioParameterBool> (
                juce::ParameterID { juce::String (bypassIdentifier.data(), bypassIdentifier.size()), 1 },
                "Master Bypass", false);

        bypass = ownBypass.get();
    }

    bypassParameter = bypass;

    // It is appended only when absent, so a bypass already in the host list keeps its position and
    // is not counted twice.
    if (std::find (parameters.begin(), parameters.end(), bypass) == parameters.end())
        parameters.push_back (bypass);
}

std::unique_ptr<FloatParameter> AaxParameterRegistration::makeHostParameter (const juce::AudioProcessorParameter& parameter,
                                                                             const std::string& identifier,
                                                                             bool forceOldStepMode) const
{
    // Values travel normalised: the taper is linear over 0 to 1, and the default is the JUCE
    // parameter's normalised default.
    auto hostParameter = std::make_unique<FloatParameter> (identifier, nameOfLength (parameter, maxNameLength),
                                                           parameter.getDefaultValue(), LinearTaper { 0.0, 1.0 },
                                                           NumberDisplay { displayDecimals }, parameter.isAutomatable());

    hostParameter->addShortenedName (nameOfLength (parameter, shortNameLength));
    // A parameter that reports more than 2048 steps reaches the host as 2048; a smaller count
    // passes through unchanged.
    hostParameter->setNumberOfSteps (std::min (parameter.getNumSteps(), maxSteps));
    // With the option set, a discrete parameter keeps its step count but is typed as continuous.
    hostParameter->setType (parameter.isDiscrete() && ! forceOldStepMode ? ParameterType::discrete
                                                                         : ParameterType::continuous);
    hostParameter->setOrientation (parameter.isOrientationInverted() ? OrientationBits::inverted
                                                                     : OrientationBits::defaults);
    return hostParameter;
}

juce::AudioProcessorParameter* AaxParameterRegistration::findParameter (std::string_view identifier) const
{
    const auto found = positionsByHash.find (identifierHash (identifier));

    // Two identifiers can share a hash; only the exact one counts.
    if (found == positionsByHash.end() || identifiers[found->second] != identifier)
        return nullptr;

    return parameters[found->second];
}

std::int32_t AaxParameterRegistration::identifierHash (std::string_view identifier) noexcept
{
    // Worked example: "12" gives 49 × 31 + 50 = 1569. Each char is sign-extended first, so a byte
    // above 127 adds a wrapped negative value. Unsigned arithmetic keeps the wrap defined, and the
    // final cast yields the signed key.
    std::uint32_t hash = 0;

    for (const char byte : identifier)
        hash = hash * 31u + (std::uint32_t) (std::int32_t) (signed char) byte;

    return (std::int32_t) hash;
}

bool AaxParameterRegistration::isMeter (const juce::AudioProcessorParameter& parameter)
{
    // Only the top 16 bits of the category are compared, against 2; the low 16 bits play no part.
    return ((std::uint32_t) parameter.getCategory() >> 16) == 2;
}
