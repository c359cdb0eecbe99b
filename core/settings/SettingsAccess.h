#pragma once

#include <juce_core/juce_core.h>

#include "core/settings/GlobalSettings.h"

// One processor's window onto the process-wide settings of a config file
// (the product's "KVL Brackwater.conf" unless told otherwise): where the file
// is, and which settings generation this owner has seen. The parameter
// controller holds one and offers its operations as its own.
class SettingsAccess
{
public:
    explicit SettingsAccess (const juce::String& fileName = GlobalSettings::productConfigFileName);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::String& getFilePath() const noexcept { return filePath; }
    juce::File getFile() const { return juce::File (filePath); }

    // Re-reads the file when another writer changed it since the last load.
    void reloadSettingsIfChanged();

    bool getSetting (const juce::String& section, const juce::String& key, juce::String& out) const;
    bool getSettingWithFallback (const juce::String& section, const juce::String& key,
                                 const juce::String& fallbackKey, juce::String& out) const;

    // False when the value could not be written to the file (it is kept in memory).
    bool setSetting (const juce::String& section, const juce::String& key, const juce::String& value);

    // Reads the setting; when it is missing, stores the default and returns it.
    juce::String getSettingOrStoreDefault (const juce::String& section, const juce::String& key,
                                           const juce::String& defaultValue);

    // True once after each change of the settings generation.
    bool settingsChanged();

private:
    juce::String fileName, filePath;
    int seenGeneration = 0;
};
