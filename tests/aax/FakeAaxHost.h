/*
 * Declares host-side fakes for the AAX description interfaces, each recording what the plug-in
 * hands it. RecordingCollection owns the transcript and the latest RecordingEffect; the effect
 * owns its components, and each component owns its property maps. All of them write to that one
 * transcript through a reference, so the collection must outlive them. The owners keep created
 * objects in deques, so pointers and references already given to the plug-in stay valid as more
 * are made. Tests set the refuse flags and addEffectResult before the description runs and read
 * the public fields after it.
 */
#pragma once

#include "aax/interface/AaxDescription.h"
#include "aax/interface/AaxParameter.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A recording AAX host for the tests. Every call the plug-in makes on it is
// kept, in order, as one readable line of the shared transcript; the objects
// it hands out keep what they were given for closer checks.
namespace FakeAaxHost
{
using namespace AaxInterface;

std::string hex (std::uint32_t value);
std::string propertyName (PropertyId id);

using Transcript = std::vector<std::string>;

class RecordingParameterManager : public ParameterManager
{
public:
    bool containsParameter (std::string_view identifier) const override;
    void addParameter (std::unique_ptr<FloatParameter> parameter) override;

    const FloatParameter* find (std::string_view identifier) const;

    // Owns every parameter added, in the order added.
    std::vector<std::unique_ptr<FloatParameter>> parameters;
};

class RecordingPacketDispatcher : public PacketDispatcher
{
public:
    void registerPacket (std::string_view identifier, FieldIndex port) override;

    // Holds each identifier and port in registration order, with duplicates kept.
    std::vector<std::pair<std::string, FieldIndex>> packets;
};

class RecordingPropertyMap : public PropertyMap
{
public:
    RecordingPropertyMap (Transcript& log, std::string name);

    void addProperty (PropertyId id, std::int32_t value) override;
    std::optional<std::int32_t> getProperty (PropertyId id) const override;

    const std::string name;
    // Holds every property added, in order and including duplicates; getProperty answers with the
    // first entry per id.
    std::vector<std::pair<PropertyId, std::int32_t>> properties;

private:
    // Refers to the owning collection's transcript, which must outlive this map.
    Transcript& log;
};

class RecordingComponent : public ComponentDescriptor
{
public:
    RecordingComponent (Transcript& log, std::string name);

    void addAudioIn (FieldIndex field) override;
    void addAudioOut (FieldIndex field) override;
    void addAudioBufferLength (FieldIndex field) override;
    void addDataInPort (FieldIndex field, std::int32_t sizeInBytes) override;
    void addPrivateData (FieldIndex field, std::int32_t sizeInBytes) override;
    void addMeters (FieldIndex field, std::span<const std::uint32_t> meterIds) override;
    void addSideChainIn (FieldIndex field) override;
    void addAuxOutputStem (StemFormat format, std::string_view name) override;
    PropertyMap& newPropertyMap() override;
    void addProcessProcedureNative (NativeProcessProcedure procedure, const PropertyMap& properties) override;

    const std::string name;
    std::map<FieldIndex, std::string> fields;   // field index -> what it was declared as
    // This is a deque rather than a vector because newPropertyMap returns references that must
    // survive later additions.
    std::deque<RecordingPropertyMap> propertyMaps;
    // The map pointer is null when the map passed in was not a RecordingPropertyMap.
    std::vector<std::pair<NativeProcessProcedure, const RecordingPropertyMap*>> processProcedures;

private:
    void declare (FieldIndex field, std::string what);

    Transcript& log;
};

class RecordingEffect : public EffectDescriptor
{
public:
    explicit RecordingEffect (Transcript& log);

    ComponentDescriptor* newComponentDescriptor() override;
    void addComponent (ComponentDescriptor& component) override;
    void addName (std::string_view name) override;
    void addCategory (std::uint32_t category) override;
    void addMeterDescription (std::uint32_t meterId, std::string_view name) override;
    void addResourceInfo (std::int32_t resourceType, std::string_view fileName) override;
    void addCreationProcedure (ProcedureId id, CreationProcedure procedure) override;

    // When set, newComponentDescriptor returns nullptr instead of making a component.
    bool refuseComponents = false;
    // Holds every component created, whether or not it was later added. The components list below
    // holds only those passed to addComponent, and does not own them.
    std::deque<RecordingComponent> madeComponents;
    std::vector<const RecordingComponent*> components;
    std::vector<std::pair<ProcedureId, CreationProcedure>> creationProcedures;

private:
    Transcript& log;
};

// Stem-format support reported by property, keyed by stem format.
class StemFormatReport : public FeatureInfo
{
public:
    explicit StemFormatReport (std::optional<std::map<std::int32_t, std::int32_t>> reported);

    // An engaged but empty map still reports properties, with every key absent.
    bool hasProperties() const override { return reported.has_value(); }
    std::optional<std::int32_t> getProperty (std::int32_t key) const override;

private:
    std::optional<std::map<std::int32_t, std::int32_t>> reported;
};

class RecordingCollection : public Collection
{
public:
    const FeatureInfo* stemFormatFeature() override { return stemFormats; }
    EffectDescriptor* newDescriptor() override;
    Result addEffect (std::string_view identifier, EffectDescriptor& effect) override;
    void setManufacturerName (std::string_view name) override;
    void addPackageName (std::string_view name) override;
    void setPackageVersion (std::uint32_t version) override;

    Transcript log;
    // Not owned. It is null by default, so the plug-in sees no stem-format feature unless a test
    // sets one.
    const FeatureInfo* stemFormats = nullptr;
    bool refuseDescriptor = false;
    // Defaults to success; a test may set another result to see how the plug-in handles a failed
    // addEffect.
    Result addEffectResult = noError;
    // Holds only the effect from the latest successful newDescriptor.
    std::unique_ptr<RecordingEffect> effect;
};
} // namespace FakeAaxHost
