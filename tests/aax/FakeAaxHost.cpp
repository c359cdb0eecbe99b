/*
 * Implements the recording fakes. Each describing call the plug-in makes appends a line such as
 * "component1 addAudioIn 0" to the transcript the collection owns, and most calls also keep their
 * arguments in public members for direct checks. The collection creates the effect, the effect
 * numbers its components from 1 in creation order, and each component numbers its property maps
 * the same way, so the names in the transcript follow call order. Flags on the collection and the
 * effect let a test make creation fail and choose what addEffect returns.
 */
#include "tests/aax/FakeAaxHost.h"

#include <cstdio>

namespace FakeAaxHost
{
// The value is zero-padded to eight lowercase hex digits after "0x" (ten characters plus the
// terminator fit in 16). For example, 255 gives "0x000000ff".
std::string hex (std::uint32_t value)
{
    char text[16];
    std::snprintf (text, sizeof (text), "0x%08x", value);
    return text;
}

std::string propertyName (PropertyId id)
{
    switch (id)
    {
        case PropertyId::manufacturerId:         return "manufacturerId";
        case PropertyId::productId:              return "productId";
        case PropertyId::canBypass:              return "canBypass";
        case PropertyId::inputStemFormat:        return "inputStemFormat";
        case PropertyId::outputStemFormat:       return "outputStemFormat";
        case PropertyId::nativePluginId:         return "nativePluginId";
        case PropertyId::audioSuitePluginId:     return "audioSuitePluginId";
        case PropertyId::supportsMultiMono:      return "supportsMultiMono";
        case PropertyId::supportsSideChainInput: return "supportsSideChainInput";
    }
    // An id outside the listed cases still yields a line, such as "unknown 42", so a logged
    // property is never dropped.
    return "unknown " + std::to_string ((int) id);
}

//==============================================================================
bool RecordingParameterManager::containsParameter (std::string_view identifier) const
{
    // This uses the same linear search as find, so a parameter counts as present exactly when find
    // would return it.
    return find (identifier) != nullptr;
}

void RecordingParameterManager::addParameter (std::unique_ptr<FloatParameter> parameter)
{
    // The manager takes ownership without checking for duplicates. With two parameters of one
    // identifier, find returns the earlier one.
    parameters.push_back (std::move (parameter));
}

const FloatParameter* RecordingParameterManager::find (std::string_view identifier) const
{
    // The search runs in insertion order, so the first match wins, and it returns nullptr when
    // nothing matches.
    for (const auto& parameter : parameters)
        if (parameter->getIdentifier() == identifier)
            return parameter.get();

    return nullptr;
}

void RecordingPacketDispatcher::registerPacket (std::string_view identifier, FieldIndex port)
{
    // The identifier is copied, because the view need not outlive the call. Order and duplicates
    // are kept.
    packets.emplace_back (std::string (identifier), port);
}

//==============================================================================
RecordingPropertyMap::RecordingPropertyMap (Transcript& transcript, std::string mapName)
    : name (std::move (mapName)), log (transcript)
{
}

void RecordingPropertyMap::addProperty (PropertyId id, std::int32_t value)
{
    properties.emplace_back (id, value);
    // The value is logged as unsigned hex, so a negative value shows its bit pattern: -1 logs as
    // 0xffffffff.
    log.push_back (name + " " + propertyName (id) + " " + hex ((std::uint32_t) value));
}

std::optional<std::int32_t> RecordingPropertyMap::getProperty (PropertyId id) const
{
    // This returns the first value added for the id. Later additions for the same id are recorded
    // but never returned.
    for (const auto& [key, value] : properties)
        if (key == id)
            return value;

    return std::nullopt;
}

//==============================================================================
RecordingComponent::RecordingComponent (Transcript& transcript, std::string componentName)
    : name (std::move (componentName)), log (transcript)
{
}

void RecordingComponent::declare (FieldIndex field, std::string what)
{
    // The line is logged before the duplicate check, so every call reaches the transcript even
    // when its field clashes. The clashing texts are then joined: addAudioIn then addAudioOut on
    // field 2 leave "addAudioIn 2 | addAudioOut 2" in fields.
    log.push_back (name + " " + what);

    // A field declared twice is a broken description; the tests look for it.
    if (! fields.emplace (field, what).second)
        fields[field] += " | " + what;
}

// Each declaring method builds its text from its own name and arguments and passes it through
// declare, so the transcript line and the fields entry read the same.
void RecordingComponent::addAudioIn (FieldIndex field) { declare (field, "addAudioIn " + std::to_string (field)); }
void RecordingComponent::addAudioOut (FieldIndex field) { declare (field, "addAudioOut " + std::to_string (field)); }

void RecordingComponent::addAudioBufferLength (FieldIndex field)
{
    declare (field, "addAudioBufferLength " + std::to_string (field));
}

void RecordingComponent::addDataInPort (FieldIndex field, std::int32_t sizeInBytes)
{
    declare (field, "addDataInPort " + std::to_string (field) + " " + std::to_string (sizeInBytes));
}

void RecordingComponent::addPrivateData (FieldIndex field, std::int32_t sizeInBytes)
{
    declare (field, "addPrivateData " + std::to_string (field) + " " + std::to_string (sizeInBytes));
}

void RecordingComponent::addMeters (FieldIndex field, std::span<const std::uint32_t> meterIds)
{
    std::string ids;

    // The ids are joined with commas and no leading comma. An empty span gives an empty list,
    // leaving a line such as "addMeters 3 " with a trailing space.
    for (const auto id : meterIds)
        ids += (ids.empty() ? "" : ",") + hex (id);

    declare (field, "addMeters " + std::to_string (field) + " " + ids);
}

void RecordingComponent::addSideChainIn (FieldIndex field)
{
    declare (field, "addSideChainIn " + std::to_string (field));
}

void RecordingComponent::addAuxOutputStem (StemFormat format, std::string_view stemName)
{
    // This call does not go through declare, since an aux stem takes no field index. It shows only
    // in the transcript.
    log.push_back (name + " addAuxOutputStem " + hex ((std::uint32_t) format) + " " + std::string (stemName));
}

PropertyMap& RecordingComponent::newPropertyMap()
{
    // The map shares the component's transcript. The deque keeps the returned reference valid as
    // more maps are made. Names count from 1, so the second map of component1 is
    // "component1.map2".
    auto& map = propertyMaps.emplace_back (log, name + ".map" + std::to_string (propertyMaps.size() + 1));
    log.push_back (name + " newPropertyMap " + map.name);
    return map;
}

void RecordingComponent::addProcessProcedureNative (NativeProcessProcedure procedure, const PropertyMap& properties)
{
    // The cast yields nullptr for a map not made by this fake. The procedure is still recorded,
    // with a null map, and logged as "foreign map".
    const auto* map = dynamic_cast<const RecordingPropertyMap*> (&properties);
    processProcedures.emplace_back (procedure, map);
    log.push_back (name + " addProcessProcedureNative " + (map != nullptr ? map->name : std::string ("foreign map")));
}

//==============================================================================
RecordingEffect::RecordingEffect (Transcript& transcript) : log (transcript) {}

ComponentDescriptor* RecordingEffect::newComponentDescriptor()
{
    // The refusal is logged before the null return, so a test can see that the plug-in asked.
    if (refuseComponents)
    {
        log.push_back ("effect newComponentDescriptor refused");
        return nullptr;
    }

    // The deque keeps the returned pointer valid across later components. Numbering from the
    // current size gives component1, then component2, and so on.
    auto& component = madeComponents.emplace_back (log, "component" + std::to_string (madeComponents.size() + 1));
    log.push_back ("effect newComponentDescriptor " + component.name);
    return &component;
}

void RecordingEffect::addComponent (ComponentDescriptor& component)
{
    // The reference form of dynamic_cast throws std::bad_cast for a component that this fake did
    // not make. The pointer is stored without taking ownership.
    const auto& recorded = dynamic_cast<const RecordingComponent&> (component);
    components.push_back (&recorded);
    log.push_back ("effect addComponent " + recorded.name);
}

void RecordingEffect::addName (std::string_view name) { log.push_back ("effect addName " + std::string (name)); }
void RecordingEffect::addCategory (std::uint32_t category) { log.push_back ("effect addCategory " + hex (category)); }

void RecordingEffect::addMeterDescription (std::uint32_t meterId, std::string_view name)
{
    log.push_back ("effect addMeterDescription " + hex (meterId) + " " + std::string (name));
}

void RecordingEffect::addResourceInfo (std::int32_t resourceType, std::string_view fileName)
{
    log.push_back ("effect addResourceInfo " + std::to_string (resourceType) + " " + std::string (fileName));
}

void RecordingEffect::addCreationProcedure (ProcedureId id, CreationProcedure procedure)
{
    // The procedure is a variant: the EffectGuiCreator alternative logs as "gui" and any other
    // alternative logs as "parameters".
    const bool isGui = std::holds_alternative<EffectGuiCreator> (procedure);
    creationProcedures.emplace_back (id, procedure);
    log.push_back ("effect addCreationProcedure " + std::to_string ((int) id) + (isGui ? " gui" : " parameters"));
}

//==============================================================================
StemFormatReport::StemFormatReport (std::optional<std::map<std::int32_t, std::int32_t>> reportedFormats)
    : reported (std::move (reportedFormats))
{
}

std::optional<std::int32_t> StemFormatReport::getProperty (std::int32_t key) const
{
    // With no map, the host reports no properties and every key is absent, which matches
    // hasProperties returning false.
    if (! reported)
        return std::nullopt;

    const auto found = reported->find (key);
    return found != reported->end() ? std::optional<std::int32_t> (found->second) : std::nullopt;
}

//==============================================================================
EffectDescriptor* RecordingCollection::newDescriptor()
{
    // The attempt is logged whether or not it is refused.
    log.push_back (refuseDescriptor ? "collection newDescriptor refused" : "collection newDescriptor");

    if (refuseDescriptor)
        return nullptr;

    // Each successful call makes a fresh effect that writes to the collection's transcript, and it
    // replaces any effect held from an earlier call.
    effect = std::make_unique<RecordingEffect> (log);
    return effect.get();
}

Result RecordingCollection::addEffect (std::string_view identifier, EffectDescriptor&)
{
    log.push_back ("collection addEffect " + std::string (identifier));
    // Returns whatever result the test set; the descriptor argument is ignored.
    return addEffectResult;
}

void RecordingCollection::setManufacturerName (std::string_view name)
{
    log.push_back ("collection setManufacturerName " + std::string (name));
}

void RecordingCollection::addPackageName (std::string_view name)
{
    log.push_back ("collection addPackageName " + std::string (name));
}

void RecordingCollection::setPackageVersion (std::uint32_t version)
{
    log.push_back ("collection setPackageVersion " + hex (version));
}
} // namespace FakeAaxHost
