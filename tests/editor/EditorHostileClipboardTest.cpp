#include "tests/editor/EditorTestSupport.h"

#include "core/settings/BoundedXml.h"
#include "editor/base/EditorMenus.h"
#include "tests/common/HostileDocuments.h"

// Any program may leave any text on the clipboard. The context menu and the
// preset menu look at it to enable their paste entries, Ctrl+V reads it: a
// text nested far too deep, too large, cut, binary, of another root or empty
// must leave the editor standing and the values as they were.

namespace
{
using Index = KvlHalyardAudioProcessor::ParameterIndex;

bool pasteEnabled (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == MenuId::pasteState)
            return it.getItem().isEnabled;

    ADD_FAILURE() << "no paste entry";
    return false;
}
} // namespace

TEST_F (EditorTest, HostileClipboardTextIsNoStateAndChangesNothing)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    editor.frameTick();
    auto& controller = processor.getParamController();

    editor.copyState();
    const auto valid = clipboard.text.toStdString();
    controller.setParameterWithUndo (Index::mix, 0.3f);
    const auto before = valueTexts (controller);
    const int steps = controller.lockUndoHistory()->getUndoCount();

    auto cases = HostileDocuments::spoiled ("KVLBrackwater", valid, BoundedXml::shareCode.maxBytes);
    cases.push_back ({ "60,000 levels", HostileDocuments::nested ("KVLBrackwater", 60000) });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clipboard.text = juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size());

        EXPECT_FALSE (pasteEnabled (editor.buildContextMenu ({})));
        EXPECT_FALSE (pasteEnabled (editor.getPresetSelector().buildPresetMenu()));

        editor.closeInfoBanner();
        EXPECT_TRUE (editor.keyPressed (ctrlV, &editor));
        EXPECT_EQ (valueTexts (controller), before);
        EXPECT_EQ (controller.lockUndoHistory()->getUndoCount(), steps);
        ASSERT_NE (editor.getInfoBanner(), nullptr);
        EXPECT_TRUE (editor.getInfoBanner()->getText().contains ("no KVL Brackwater state"));
    }

    // The code itself still pastes.
    clipboard.text = valid;
    EXPECT_TRUE (pasteEnabled (editor.buildContextMenu ({})));
    EXPECT_TRUE (editor.keyPressed (ctrlV, &editor));
    EXPECT_EQ (controller.getParameters()[Index::mix].getText(), "100.0");
}
