#include "tests/editor/EditorTestSupport.h"

#include "tests/common/TestDataFolder.h"

void EditorTest::SetUp()
{
    TestDataFolder::makeFresh();
}

void EditorTest::TearDown()
{
    editors.clear();
    processors.clear();
    // Deferred deletions and dismissed menus finish here.
    MessagePump::run (20);
}

KvlHalyardAudioProcessor& EditorTest::makeProcessor()
{
    processors.push_back (std::make_unique<KvlHalyardAudioProcessor>());
    return *processors.back();
}

TestEditor& EditorTest::openEditor (KvlHalyardAudioProcessor& processor, bool applyStoredScale,
                                    UpdateCheck::Config updateCheckConfig)
{
    editors.push_back (std::make_unique<TestEditor> (processor, applyStoredScale, std::move (updateCheckConfig)));
    auto& editor = *editors.back();
    editor.setTopLeftPosition (100, 100);
    editor.addToDesktop (0);
    editor.setVisible (true);
    return editor;
}

void EditorTest::closeEditor (TestEditor& editor)
{
    std::erase_if (editors, [&editor] (const auto& e) { return e.get() == &editor; });
}

bool EditorTest::runFrames (TestEditor& editor, int n)
{
    const int target = editor.frames + n;
    return MessagePump::runUntil ([&] { return editor.frames >= target; });
}

juce::String EditorTest::readSetting (ParamController& controller, const juce::String& section, const juce::String& key)
{
    juce::String value;
    return controller.getSetting (section, key, value) ? value : juce::String ("<missing>");
}

std::vector<juce::String> describeMenu (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("# " + item.text);
        else
            lines.push_back (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " [off]")
                             + (item.isTicked ? " [x]" : ""));
    }

    return lines;
}

void clickBannerText (InfoBanner& banner)
{
    const auto at = juce::Point<float> (10.0f, 5.0f);
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                         juce::ModifierKeys(), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &banner, &banner,
                                         juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    banner.mouseUp (event);
}
