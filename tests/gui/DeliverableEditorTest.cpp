#include "tests/common/MessagePump.h"
#include "tests/host/Vst2MiniHost.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The built deliverables' editors, opened, resized and closed several times
// by our host programs while an audio thread keeps processing, on the shared
// X server. Whatever the plug-in's own editor does inside must neither crash
// the host nor stop the audio.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlockSize = 512;

// Calls process on its own thread until stopped, counting the blocks.
class AudioThread
{
public:
    explicit AudioThread (std::function<void()> processOneBlock) : process (std::move (processOneBlock)) {}
    ~AudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] {
            while (running.load())
            {
                process();
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }

    void stop()
    {
        if (running.exchange (false))
            thread.join();
    }

    [[nodiscard]] int getBlocks() const noexcept { return blocks.load(); }

private:
    std::function<void()> process;
    std::atomic<bool> running { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> buffer (2, hostBlockSize);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < hostBlockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
    return buffer;
}
} // namespace

TEST (DeliverableEditor, Vst3EditorOpensResizesAndClosesWhileAudioRuns)
{
    Vst3TestHost host (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    ASSERT_GT (host.getDescriptions().size(), 0);
    juce::String error;
    auto instance = host.createInstance (host.getDescriptions()[0]->name, sampleRate, hostBlockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (sampleRate, hostBlockSize);

    AudioThread audio ([&instance, input = noiseBlock()] {
        auto buffer = input;
        juce::MidiBuffer midi;
        const juce::ScopedLock callback (instance->getCallbackLock());
        instance->processBlock (buffer, midi);
    });
    audio.start();

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "round " << round;
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        MessagePump::run (300);
        // The hosting takes the plug-in's size from its view, which a busy
        // machine may be slow to tell.
        EXPECT_TRUE (MessagePump::runUntil ([&] { return editor->getWidth() == 734 && editor->getHeight() == 539; }));
        EXPECT_EQ (editor->getWidth(), 734) << "the product's default width at 100 %";
        EXPECT_EQ (editor->getHeight(), 539);

        editor->setSize (900 + 20 * round, 620);
        MessagePump::run (200);
        editor.reset();
        MessagePump::run (50);
    }

    // On a busy machine the audio thread may not get a time slice for a
    // while: wait for progress instead of a fixed spell.
    const int blocks = audio.getBlocks();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return audio.getBlocks() > blocks; })) << "audio still runs";
    audio.stop();
    instance->releaseResources();
}

TEST (DeliverableEditor, Vst2EditorOpensResizesAndClosesWhileAudioRuns)
{
    std::string error;
    auto host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error);
    ASSERT_NE (host, nullptr) << error;
    ASSERT_TRUE (host->hasFlag (effFlagsHasEditor));
    host->setSampleRate (sampleRate);
    host->setBlockSize (hostBlockSize);
    host->resume();

    AudioThread audio ([&host, input = noiseBlock()] { (void) host->process (input); });
    audio.start();

    // The host's window the plug-in's editor goes into.
    juce::Component parent;
    parent.setBounds (40, 40, 1200, 900);
    parent.addToDesktop (0);
    parent.setVisible (true);
    MessagePump::run (50);

    for (int round = 0; round < 3; ++round)
    {
        ERect* rect = nullptr;
        host->dispatch (effEditGetRect, 0, 0, &rect);
        ASSERT_NE (rect, nullptr);
        EXPECT_EQ (rect->right - rect->left, 734) << "round " << round;
        EXPECT_EQ (rect->bottom - rect->top, 539) << "round " << round;

        EXPECT_NE (host->dispatch (effEditOpen, 0, 0, parent.getWindowHandle()), 0) << "round " << round;

        for (int i = 0; i < 30; ++i)
        {
            host->dispatch (effEditIdle);
            MessagePump::run (10);
        }

        host->dispatch (effEditClose);
        MessagePump::run (50);
    }

    const int blocks = audio.getBlocks();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return audio.getBlocks() > blocks; })) << "audio still runs";
    audio.stop();
}
