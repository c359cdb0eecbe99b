#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// The processor offers the product's own editor. The audio thread learns whether an editor exists only from the processor's
// flag, which follows the editor's life.
TEST (ProcessorEditor, EditorOpenFlagFollowsTheEditorsLife)
{
    KvlHalyardAudioProcessor processor;
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.isEditorOpen());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_NE (dynamic_cast<KvlHalyardAudioProcessorEditor*> (editor.get()), nullptr);
        EXPECT_TRUE (processor.isEditorOpen());
        EXPECT_EQ (processor.getActiveEditor(), editor.get());

        // As a wrapper closes it: the processor is told first, then the editor goes.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_FALSE (processor.isEditorOpen()) << "round " << round;
    }
}
