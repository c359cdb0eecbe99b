#pragma once

#include "core/settings/AaxHostOptions.h"
#include "core/settings/SettingsAccess.h"
#include "tests/common/TestDataFolder.h"

#include <optional>

// A fresh data folder whose settings file holds the two AAX options as
// given (nothing: the setting is absent), with both process-wide flags put
// to the opposite of what reading them should give, so a test sees the read.
inline void useAaxOptionSettings (std::optional<juce::String> forceOldStepMode,
                                  std::optional<juce::String> useLegacyPluginID)
{
    TestDataFolder::makeFresh();
    SettingsAccess settings;

    if (forceOldStepMode)
        settings.setSetting ("on_load", "AAX_stepped_force_old_behavior", *forceOldStepMode);

    if (useLegacyPluginID)
        settings.setSetting ("on_load", "AAX_useLegacyPluginID", *useLegacyPluginID);

    aaxForceOldStepMode = ! (forceOldStepMode && forceOldStepMode->getIntValue() != 0);
    aaxUseLegacyPluginID = ! (useLegacyPluginID && useLegacyPluginID->getIntValue() != 0);
}
