#pragma once

#include "core/params/ParamList.h"

#include <functional>

/**
    The seven settings that every instance and every plug-in format share
    through "global.conf" in the data folder.

    Each instance saves at once after changing a setting and picks up the
    changes of the others by re-reading the file when its modification time
    changed, looked at no more than once per second. Saving writes only what
    this instance changed, so a setting changed elsewhere within the last
    second is not reverted.

    Message thread only.
*/
class GlobalParamList : public ParamList
{
public:
    enum Index
    {
        sliderMode = 0,              // "velocity|linear"
        mouseSensitivity,            // 1..200
        useOpenGL,                   // "no|yes"
        checkForUpdate,              // "no|yes"
        showUpdateNotifications,     // "no|yes"
        cacheAnalyzedAudioFiles,     // "no|yes"
        id,                          // a random number that identifies the data folder
        numSettings
    };

    static constexpr const char* defaultFileName = "global.conf";
    static constexpr int reloadIntervalMs = 1000;

    // The settings with their defaults ("id" drawn at random); no file is touched.
    GlobalParamList();

    // Reads the file (creating it with the defaults when missing) and
    // remembers its location and modification time.
    void setFile (const juce::String& name = defaultFileName);

    // Writes this instance's changes to the file; false when it could not be written.
    bool save();

    // Re-reads the file when its modification time changed, at most once per
    // reloadIntervalMs. True when the file was read.
    bool reloadIfChanged();

    // Millisecond wall clock for the reload interval (tests inject their own).
    using Clock = std::function<juce::int64()>;
    void setClock (Clock newClock);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::String& getFilePath() const noexcept { return filePath; }
    juce::int64 getLastModified() const noexcept { return lastModified; }

private:
    juce::String fileName;
    juce::String filePath;
    juce::int64 lastModified = 0;
    juce::int64 lastCheck = 0;
    Clock clock;
};
