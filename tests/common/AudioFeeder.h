#pragma once

#include "tests/common/StereoTestSignal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

// Plays the part of a host's audio callback for a processor: a thread of its
// own prepares it and runs the stereo test signal through it block by block,
// about as fast as real time, holding the processor's callback lock around
// each block as the plug-in wrappers do. The processor must outlive it.
class AudioFeeder
{
public:
    AudioFeeder (juce::AudioProcessor& processor, double sampleRate = 48000.0, int blockSize = 512);
    ~AudioFeeder();

    // Prepares the processor on the calling thread and starts the callbacks.
    void start();
    // Ends the callbacks and releases the processor's resources.
    void stop();
    // Ends the callbacks only, as a host whose transport stops may do.
    void pause();

    [[nodiscard]] int getBlocksProcessed() const noexcept { return blocks.load(); }

    // Silence in place of the test signal, as a host sends it while stopped
    // with its track still running; any thread.
    void setSilent (bool shouldBeSilent) noexcept { silent = shouldBeSilent; }

private:
    void run();

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int blockSize;
    StereoTestSignal signal;
    std::atomic<bool> running { false };
    std::atomic<bool> silent { false };
    bool prepared = false;
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
