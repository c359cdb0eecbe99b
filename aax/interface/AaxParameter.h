#pragma once

#include "aax/interface/AaxConstants.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace AaxInterface
{
// Maps the normalised value 0..1 linearly onto minimum..maximum.
struct LinearTaper
{
    double minimum = 0.0;
    double maximum = 1.0;
};

// Shows the value as a number with a fixed count of decimals.
struct NumberDisplay
{
    int decimals = 3;
};

/**
    One parameter as an AAX host sees it: a float value with its taper and
    display, names, step count, type and orientation. The registration builds
    it and hands it to the host's ParameterManager, which then owns it.

    Threads: built on the message thread while an effect is initialised.
*/
class FloatParameter
{
public:
    FloatParameter (std::string identifier, std::string name, float defaultValue,
                    LinearTaper taper, NumberDisplay display, bool automatable);

    void addShortenedName (std::string shortName);
    void setNumberOfSteps (int steps) noexcept { numberOfSteps = steps; }
    void setType (ParameterType newType) noexcept { type = newType; }
    void setOrientation (Orientation newOrientation) noexcept { orientation = newOrientation; }

    const std::string& getIdentifier() const noexcept { return identifier; }
    const std::string& getName() const noexcept { return name; }
    const std::vector<std::string>& getShortenedNames() const noexcept { return shortenedNames; }
    float getDefaultValue() const noexcept { return defaultValue; }
    const LinearTaper& getTaper() const noexcept { return taper; }
    const NumberDisplay& getDisplay() const noexcept { return display; }
    bool isAutomatable() const noexcept { return automatable; }
    int getNumberOfSteps() const noexcept { return numberOfSteps; }
    ParameterType getType() const noexcept { return type; }
    Orientation getOrientation() const noexcept { return orientation; }

private:
    std::string identifier, name;
    std::vector<std::string> shortenedNames;
    float defaultValue;
    LinearTaper taper;
    NumberDisplay display;
    bool automatable;
    int numberOfSteps = 0;
    ParameterType type = ParameterType::continuous;
    Orientation orientation = OrientationBits::defaults;
};

// The host's list of one effect's parameters.
// Threads: message thread.
class ParameterManager
{
public:
    virtual ~ParameterManager() = default;

    [[nodiscard]] virtual bool containsParameter (std::string_view identifier) const = 0;
    virtual void addParameter (std::unique_ptr<FloatParameter> parameter) = 0;
};

// Carries a parameter's value to an input port of the effect's algorithm
// whenever the host changes it.
// Threads: registration on the message thread.
class PacketDispatcher
{
public:
    virtual ~PacketDispatcher() = default;

    virtual void registerPacket (std::string_view identifier, FieldIndex port) = 0;
};
} // namespace AaxInterface
