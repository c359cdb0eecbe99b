#pragma once

#include <juce_core/juce_core.h>

// Collects the lines written to the log while it is installed.
struct RecordingLogger : juce::Logger
{
    RecordingLogger() { juce::Logger::setCurrentLogger (this); }
    ~RecordingLogger() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};
