#pragma once

#include "aax/interface/AaxConstants.h"

#include <cstdint>

// The fields of the algorithm context every described component declares,
// and the sizes of its private data. The registration sends the bypass state
// to the bypass port.
namespace AaxFields
{
using AaxInterface::FieldIndex;

constexpr FieldIndex audioIn = 0;
constexpr FieldIndex audioOut = 1;
constexpr FieldIndex bufferLength = 2;
constexpr FieldIndex bypassPort = 3;
constexpr FieldIndex pluginInstance = 4;
constexpr FieldIndex preparedFlag = 5;
constexpr FieldIndex meterTaps = 6;
constexpr FieldIndex sideChainIn = 7;

constexpr std::int32_t bypassPortSize = 4;
constexpr std::int32_t pluginInstanceSize = 8;
constexpr std::int32_t preparedFlagSize = 4;
constexpr std::int32_t unusedFieldSize = 8; // meter taps or side chain when there are none

// Meter IDs run from this value upwards, one per meter parameter.
constexpr std::uint32_t firstMeterId = AaxInterface::fourCharCode ("Metr");
} // namespace AaxFields
