// The product's editor, made when the host asks for one.

#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"

juce::AudioProcessorEditor* KvlHalyardAudioProcessor::createEditor()
{
    auto* editor = new KvlHalyardAudioProcessorEditor (*this);
    // The watch is told when the host deletes this editor, and then clears the open flag. The
    // audio thread reads that flag to decide whether the analyser runs.
    editor->addComponentListener (&editorWatch);
    setEditorOpen (true);
    return editor;
}

void KvlHalyardAudioProcessor::EditorLifetimeWatch::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    processor.setEditorOpen (false);
}
