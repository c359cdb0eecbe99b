#pragma once

#include <map>
#include <vector>

// Where each parameter sits for the host and how its value reads there: the
// host's order of the parameters when a product gives one (otherwise the
// internal order), and a factor for each parameter whose host range covers
// only part of its own.
//
// Set up by the processor's constructor on the message thread before the host
// sees the processor; afterwards only read, from any thread (the host
// adapters, the flush on the audio thread). No lock.
class HostParameterOrder
{
public:
    explicit HostParameterOrder (int parameterCount);

    // hostOrder lists internal indices in host order; an empty list keeps the
    // internal order, and entries outside the parameter list are ignored.
    void setOrder (const std::vector<int>& hostOrder);
    bool isActive() const noexcept { return active; }

    // Both answer the index unchanged when no order is set or it is out of range.
    int getHostPosition (int internalIndex) const noexcept;
    int getInternalIndex (int hostPosition) const noexcept;

    // Only a finite positive factor is taken.
    void setRangeFactor (int internalIndex, float factor);
    bool hasRangeFactor (int internalIndex) const;
    // The host value of a normalised value (limited to 0..1), and back.
    float toHostValue (int internalIndex, float value) const;
    float fromHostValue (int internalIndex, float value) const;

private:
    int parameterCount;
    bool active = false;
    std::vector<int> hostToInternal;
    std::vector<int> internalToHost;
    std::map<int, float> rangeFactors;
};
