#pragma once

#include "aax/interface/AaxConstants.h"

#include <cstdint>
#include <string_view>

// How the plug-in names itself to an AAX host. Codes, names and version come
// from the plug-in's build definitions, so every deliverable agrees on them.
namespace AaxIdentity
{
inline constexpr std::string_view effectIdentifier { "com.SableMoorLabs.KVLBrackwater" };
inline constexpr std::string_view productName { JucePlugin_Name };
inline constexpr std::string_view description { JucePlugin_Desc };
inline constexpr std::string_view manufacturerName { JucePlugin_Manufacturer };
inline constexpr std::string_view pageTableFile { "KVL Brackwater.xml" };

constexpr std::uint32_t packageVersion = JucePlugin_VersionCode;   // major × 65536 + minor × 256 + patch
constexpr std::uint32_t manufacturerId = JucePlugin_ManufacturerCode;
constexpr std::uint32_t productId = JucePlugin_PluginCode;
constexpr std::uint32_t category = AaxInterface::categoryEq | AaxInterface::categoryEffect;
} // namespace AaxIdentity
