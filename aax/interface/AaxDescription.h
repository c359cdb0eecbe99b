#pragma once

#include "aax/interface/AaxConstants.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

/**
    The description side of our AAX host interface: what the plug-in fills in
    when a host scans it. The host implements these classes and owns every
    object it hands out (descriptors and property maps live as long as the
    collection that made them).

    Threads: the host describes plug-ins on its message thread.
*/
namespace AaxInterface
{
// The wrapper's per-instance objects; opaque to the description, which only
// passes on the procedures that create them.
class EffectParameters;
class EffectGui;

using EffectParametersCreator = EffectParameters* (*) ();
using EffectGuiCreator = EffectGui* (*) ();
using CreationProcedure = std::variant<EffectParametersCreator, EffectGuiCreator>;

// The audio callback over a run of algorithm contexts.
using NativeProcessProcedure = void (*) (void* const contextsBegin[], const void* contextsEnd);

// Properties of one process procedure.
class PropertyMap
{
public:
    virtual ~PropertyMap() = default;

    virtual void addProperty (PropertyId id, std::int32_t value) = 0;
    [[nodiscard]] virtual std::optional<std::int32_t> getProperty (PropertyId id) const = 0;
};

// What the host reports about one of its features. For the stem-format
// feature each property is keyed by a stem format, non-zero when supported.
class FeatureInfo
{
public:
    virtual ~FeatureInfo() = default;

    // False when the host gives no per-item properties for the feature.
    [[nodiscard]] virtual bool hasProperties() const = 0;
    [[nodiscard]] virtual std::optional<std::int32_t> getProperty (std::int32_t key) const = 0;
};

// One processing configuration: its context fields and process procedures.
class ComponentDescriptor
{
public:
    virtual ~ComponentDescriptor() = default;

    virtual void addAudioIn (FieldIndex field) = 0;
    virtual void addAudioOut (FieldIndex field) = 0;
    virtual void addAudioBufferLength (FieldIndex field) = 0;
    virtual void addDataInPort (FieldIndex field, std::int32_t sizeInBytes) = 0;
    virtual void addPrivateData (FieldIndex field, std::int32_t sizeInBytes) = 0;
    virtual void addMeters (FieldIndex field, std::span<const std::uint32_t> meterIds) = 0;
    virtual void addSideChainIn (FieldIndex field) = 0;
    virtual void addAuxOutputStem (StemFormat format, std::string_view name) = 0;

    // A new, empty map owned by this descriptor.
    virtual PropertyMap& newPropertyMap() = 0;
    virtual void addProcessProcedureNative (NativeProcessProcedure procedure, const PropertyMap& properties) = 0;
};

// One effect: identity, category, resources, procedures and components.
class EffectDescriptor
{
public:
    virtual ~EffectDescriptor() = default;

    // Owned by the host; null when it cannot make one.
    virtual ComponentDescriptor* newComponentDescriptor() = 0;
    virtual void addComponent (ComponentDescriptor& component) = 0;

    virtual void addName (std::string_view name) = 0;
    virtual void addCategory (std::uint32_t category) = 0;
    virtual void addMeterDescription (std::uint32_t meterId, std::string_view name) = 0;
    virtual void addResourceInfo (std::int32_t resourceType, std::string_view fileName) = 0;
    virtual void addCreationProcedure (ProcedureId id, CreationProcedure procedure) = 0;
};

// The package: its effects and the package's identity.
class Collection
{
public:
    virtual ~Collection() = default;

    // The host's stem-format information, or null when it offers none.
    virtual const FeatureInfo* stemFormatFeature() = 0;

    // Owned by the collection; null when it cannot make one.
    virtual EffectDescriptor* newDescriptor() = 0;
    [[nodiscard]] virtual Result addEffect (std::string_view identifier, EffectDescriptor& effect) = 0;
    virtual void setManufacturerName (std::string_view name) = 0;
    virtual void addPackageName (std::string_view name) = 0;
    virtual void setPackageVersion (std::uint32_t version) = 0;
};
} // namespace AaxInterface
