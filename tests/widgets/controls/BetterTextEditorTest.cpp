#include "tests/common/MessagePump.h"
#include "widgets/controls/BetterTextEditor.h"

#include <gtest/gtest.h>

namespace
{
struct FocusListener : juce::TextEditor::Listener
{
    void textEditorFocusLost (juce::TextEditor&) override { ++focusLost; }
    int focusLost = 0;
};
} // namespace

// Gaining keyboard focus is reported like losing it, and neither selects
// the whole text, even when the editor is asked to select all on focus.
TEST (BetterTextEditorFocus, BothFocusChangesReportFocusLost)
{
    BetterTextEditor editor ("presetName");
    FocusListener listener;
    editor.addListener (&listener);
    editor.setSelectAllWhenFocused (true);
    editor.setText ("My preset", false);
    editor.setCaretPosition (3);

    EXPECT_EQ (editor.getName(), "presetName");
    EXPECT_EQ (editor.getPasswordCharacter(), 0);

    editor.focusGained (juce::Component::focusChangedDirectly);
    MessagePump::flush(); // JUCE tells the listeners of a focus loss through a posted message
    EXPECT_EQ (listener.focusLost, 1);
    EXPECT_TRUE (editor.getHighlightedRegion().isEmpty());
    EXPECT_EQ (editor.getCaretPosition(), 3);

    editor.focusLost (juce::Component::focusChangedDirectly);
    MessagePump::flush();
    EXPECT_EQ (listener.focusLost, 2);

    editor.removeListener (&listener);
}

// Typing still reaches the field after focus was gained.
TEST (BetterTextEditorFocus, TypingStillReachesTheField)
{
    BetterTextEditor editor;
    editor.setSize (200, 24);
    editor.setText ("Preset", false);
    editor.moveCaretToEnd();
    editor.focusGained (juce::Component::focusChangedByMouseClick);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('2', 0, '2')));
    EXPECT_EQ (editor.getText(), "Preset2");
}
