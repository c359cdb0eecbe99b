#include "core/settings/SettingsAccess.h"

#include "core/settings/DataFolder.h"

SettingsAccess::SettingsAccess (const juce::String& name)
    : fileName (name), filePath (DataFolder::getPath (name))
{
}

void SettingsAccess::reloadSettingsIfChanged()
{
    GlobalSettings::reloadIfChanged (getFile());
}

bool SettingsAccess::getSetting (const juce::String& section, const juce::String& key, juce::String& out) const
{
    return GlobalSettings::getSetting (getFile(), section, key, {}, out);
}

bool SettingsAccess::getSettingWithFallback (const juce::String& section, const juce::String& key,
                                             const juce::String& fallbackKey, juce::String& out) const
{
    return GlobalSettings::getSetting (getFile(), section, key, fallbackKey, out);
}

bool SettingsAccess::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    return GlobalSettings::setSetting (getFile(), section, key, value);
}

juce::String SettingsAccess::getSettingOrStoreDefault (const juce::String& section, const juce::String& key,
                                                       const juce::String& defaultValue)
{
    juce::String value;

    if (getSetting (section, key, value))
        return value;

    setSetting (section, key, defaultValue);
    return defaultValue;
}

bool SettingsAccess::settingsChanged()
{
    const int current = GlobalSettings::getGeneration();

    if (current == seenGeneration)
        return false;

    seenGeneration = current;
    return true;
}
