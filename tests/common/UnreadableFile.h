#pragma once

#include <juce_core/juce_core.h>

// A file made unreadable by its permissions (mode 000), as a user's mistake
// or another program leaves one, for as long as this lives. Tests often run
// as root, whom permissions do not stop: the calling thread then gives up
// the capabilities that let it pass them (they belong to each thread) until
// this is destroyed, so the file cannot be read from it all the same.
class UnreadableFile
{
public:
    explicit UnreadableFile (const juce::File& file);
    ~UnreadableFile();

    // Whether the file really cannot be opened for reading now.
    [[nodiscard]] bool isUnreadable() const;

private:
    juce::File file;
    bool droppedCapabilities = false;
    unsigned int savedEffective[2] = {};

    JUCE_DECLARE_NON_COPYABLE (UnreadableFile)
};
