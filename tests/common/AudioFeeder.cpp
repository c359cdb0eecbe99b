/*
 * Drives a processor from a worker thread. start prepares it for two inputs and two outputs and
 * launches run, which fills a stereo buffer with the test signal or silence, calls processBlock
 * under the callback lock and sleeps until the next block is due. pause only joins the thread;
 * stop also releases resources, and only after start has prepared the processor.
 */
#include "tests/common/AudioFeeder.h"

#include <chrono>

AudioFeeder::AudioFeeder (juce::AudioProcessor& p, double rate, int size)
    : processor (p), sampleRate (rate), blockSize (size), signal (rate)
{
}

AudioFeeder::~AudioFeeder()
{
    stop();
}

void AudioFeeder::start()
{
    // The exchange makes a second start a no-op while the feeder is running.
    if (running.exchange (true))
        return;

    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    prepared = true;
    thread = std::thread ([this] { run(); });
}

void AudioFeeder::stop()
{
    const bool wasPrepared = prepared;
    pause();

    if (wasPrepared)
        processor.releaseResources();

    prepared = false;
}

void AudioFeeder::pause()
{
    if (! running.exchange (false))
        return;

    thread.join();
}

void AudioFeeder::run()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto blockTime = std::chrono::duration<double> ((double) blockSize / sampleRate);
    auto due = std::chrono::steady_clock::now();

    while (running.load())
    {
        if (silent.load())
            buffer.clear();
        else
            signal.fill (buffer);

        {
            const juce::ScopedLock callback (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }

        ++blocks;
        // Deadlines advance from a fixed start, so a late block is followed by shorter sleeps
        // rather than drift. At 512 samples and 48000 Hz, each step is about 10.7 ms.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
        std::this_thread::sleep_until (due);
    }
}
