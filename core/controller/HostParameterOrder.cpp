#include "core/controller/HostParameterOrder.h"

#include <juce_core/juce_core.h>

#include <cmath>

HostParameterOrder::HostParameterOrder (int count) : parameterCount (juce::jmax (0, count))
{
}

void HostParameterOrder::setOrder (const std::vector<int>& hostOrder)
{
    active = ! hostOrder.empty();
    hostToInternal.assign ((size_t) parameterCount, 0);
    internalToHost.assign ((size_t) parameterCount, 0);

    for (int i = 0; i < parameterCount; ++i)
        hostToInternal[(size_t) i] = internalToHost[(size_t) i] = i;

    if (! active)
        return;

    for (int position = 0; position < parameterCount && position < (int) hostOrder.size(); ++position)
    {
        const int internal = hostOrder[(size_t) position];
        if (internal < 0 || internal >= parameterCount)
            continue;

        hostToInternal[(size_t) position] = internal;
        internalToHost[(size_t) internal] = position;
    }
}

int HostParameterOrder::getHostPosition (int internalIndex) const noexcept
{
    if (active && internalIndex >= 0 && internalIndex < (int) internalToHost.size())
        return internalToHost[(size_t) internalIndex];

    return internalIndex;
}

int HostParameterOrder::getInternalIndex (int hostPosition) const noexcept
{
    if (active && hostPosition >= 0 && hostPosition < (int) hostToInternal.size())
        return hostToInternal[(size_t) hostPosition];

    return hostPosition;
}

void HostParameterOrder::setRangeFactor (int internalIndex, float factor)
{
    if (factor > 0.0f && std::isfinite (factor))
        rangeFactors[internalIndex] = factor;
}

bool HostParameterOrder::hasRangeFactor (int internalIndex) const
{
    return rangeFactors.count (internalIndex) != 0;
}

float HostParameterOrder::toHostValue (int internalIndex, float value) const
{
    const auto found = rangeFactors.find (internalIndex);
    if (found == rangeFactors.end())
        return value;

    return juce::jlimit (0.0f, 1.0f, value / found->second);
}

float HostParameterOrder::fromHostValue (int internalIndex, float value) const
{
    const auto found = rangeFactors.find (internalIndex);
    return found == rangeFactors.end() ? value : value * found->second;
}
