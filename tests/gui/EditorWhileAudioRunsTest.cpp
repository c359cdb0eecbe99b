#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/AudioFeeder.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

// The product editor opened, resized and closed again and again, as a host
// does it, while the audio thread keeps processing and answering the editor's
// requests: every editor runs its frames and gets its data, none outlives its
// close, and the processor keeps running.
TEST (EditorWhileAudioRuns, OpenResizeAndCloseSeveralTimes)
{
    TestDataFolder::makeFresh();
    KvlHalyardAudioProcessor processor;
    AudioFeeder feeder (processor);
    feeder.start();

    for (int round = 0; round < 5; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<KvlHalyardAudioProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (30, 30);
        editor->addToDesktop (0);
        editor->setVisible (true);

        // Its own frame timer drives it; the filter curve comes from the audio thread.
        ASSERT_TRUE (MessagePump::runUntil ([&] {
            return editor->getFrameCount() > 20 && ! editor->getAnalyserFeed().getFilterCurveDb().empty();
        })) << "round " << round;

        editor->setEditorSize (900 + 40 * round, 600);
        MessagePump::flush();
        EXPECT_EQ (editor->getWidth(), 900 + 40 * round);

        // Closing mid-drag, with the crosshair up, must be as safe as a plain close.
        if (round % 2 == 1)
            editor->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 200.0f, 200.0f },
                                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                 editor, editor, juce::Time::getCurrentTime(), { 200.0f, 200.0f },
                                                 juce::Time::getCurrentTime(), 1, false));

        processor.editorBeingDeleted (editor);
        created.reset();
        EXPECT_FALSE (processor.isEditorOpen()) << "round " << round;
        MessagePump::run (30);
    }

    // On a busy machine the feeder may not get a time slice for a while: wait
    // for progress instead of a fixed spell.
    const int blocks = feeder.getBlocksProcessed();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return feeder.getBlocksProcessed() > blocks; }))
        << "audio still runs";

    // The next editor opens at the size the last one stored.
    std::unique_ptr<juce::AudioProcessorEditor> last (processor.createEditorIfNeeded());
    EXPECT_EQ (last->getWidth(), 900 + 40 * 4);
    processor.editorBeingDeleted (last.get());
    last.reset();
    feeder.stop();
}
