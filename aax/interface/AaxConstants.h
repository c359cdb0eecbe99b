#pragma once

#include <array>
#include <cstdint>

/**
    Our own small interface to an AAX host: the values and calls the plug-in's
    parameter registration and description use, and nothing more. It is
    written from what that code needs, in its own namespace; an adapter onto
    the vendor's SDK maps these types and numbers where the SDK exists. The
    numbers below that the host must see as they are (stem formats, category,
    resource type, procedure IDs, orientation bits, error codes) carry the
    host's values; PropertyId is our own numbering, mapped by such an adapter.
*/
namespace AaxInterface
{
using Result = std::int32_t;
constexpr Result noError = 0;
constexpr Result nullObjectError = -20004;

// Four-character codes, first character in the highest byte.
constexpr std::uint32_t fourCharCode (const char (&code)[5]) noexcept
{
    return (std::uint32_t) (unsigned char) code[0] << 24 | (std::uint32_t) (unsigned char) code[1] << 16
         | (std::uint32_t) (unsigned char) code[2] << 8 | (std::uint32_t) (unsigned char) code[3];
}

//==============================================================================
// Stem formats: index × 65536 + channel count.
using StemFormat = std::int32_t;

namespace Stem
{
constexpr StemFormat mono        = 0x00000001;
constexpr StemFormat stereo      = 0x00010002;
constexpr StemFormat lcr         = 0x00020003;
constexpr StemFormat lcrs        = 0x00030004;
constexpr StemFormat quad        = 0x00040004;
constexpr StemFormat s5_0        = 0x00050005;
constexpr StemFormat s5_1        = 0x00060006;
constexpr StemFormat s6_0        = 0x00070006;
constexpr StemFormat s6_1        = 0x00080007;
constexpr StemFormat s7_0Sdds    = 0x00090007;
constexpr StemFormat s7_1Sdds    = 0x000a0008;
constexpr StemFormat s7_0Dts     = 0x000b0007;
constexpr StemFormat s7_1Dts     = 0x000c0008;
constexpr StemFormat s7_0_2      = 0x00140009;
constexpr StemFormat s7_1_2      = 0x000d000a;
constexpr StemFormat ambisonics1 = 0x000e0004;
constexpr StemFormat ambisonics2 = 0x00120009;
constexpr StemFormat ambisonics3 = 0x00130010;
constexpr StemFormat none        = (StemFormat) 0xff9c0000u;

// Every format a plug-in may offer, in the order a description tries them.
constexpr std::array<StemFormat, 18> all { mono, stereo, lcr, lcrs, quad, s5_0, s5_1, s6_0, s6_1,
                                           s7_0Sdds, s7_1Sdds, s7_0Dts, s7_1Dts, s7_0_2, s7_1_2,
                                           ambisonics1, ambisonics2, ambisonics3 };

constexpr int indexOf (StemFormat format) noexcept { return format >> 16; } // "none" is negative
constexpr int channelCountOf (StemFormat format) noexcept { return format & 0xffff; }
} // namespace Stem

//==============================================================================
// Effect categories (bit set).
constexpr std::uint32_t categoryEq = 0x1;
constexpr std::uint32_t categoryEffect = 0x2000;

// Resource types of an effect description.
constexpr std::int32_t resourcePageTable = 1;

// The procedures an effect description registers besides its process procedure.
enum class ProcedureId : std::int32_t
{
    effectParametersCreator = 0,
    effectGuiCreator = 1
};

// Parameter orientation bits; 0 is the default of every control kind.
using Orientation = std::int32_t;
namespace OrientationBits
{
constexpr Orientation defaults = 0;
constexpr Orientation horizontalRightMinLeftMax = 0x01;
constexpr Orientation verticalTopMinBottomMax = 0x02;
constexpr Orientation rotaryRightMinLeftMax = 0x10;
constexpr Orientation inverted = horizontalRightMinLeftMax | verticalTopMinBottomMax | rotaryRightMinLeftMax;
} // namespace OrientationBits

enum class ParameterType
{
    continuous,
    discrete
};

// Properties of a component's process procedure (our own numbering).
enum class PropertyId : std::int32_t
{
    manufacturerId = 1,
    productId,
    canBypass,
    inputStemFormat,
    outputStemFormat,
    nativePluginId,
    audioSuitePluginId,
    supportsMultiMono,
    supportsSideChainInput
};

// Index of a field in a component's algorithm context.
using FieldIndex = std::int32_t;
} // namespace AaxInterface
