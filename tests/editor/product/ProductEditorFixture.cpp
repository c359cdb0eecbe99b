#include "tests/editor/product/ProductEditorFixture.h"

#include "tests/common/TestDataFolder.h"

void ProductEditorTest::SetUp()
{
    TestDataFolder::makeFresh();
    processor = std::make_unique<KvlHalyardAudioProcessor>();
}

void ProductEditorTest::TearDown()
{
    juce::PopupMenu::dismissAllActiveMenus();
    closeEditor();
    processor.reset();
    MessagePump::run (20);
}

FramelessProductEditor& ProductEditorTest::openEditor()
{
    closeEditor();
    editor = std::make_unique<FramelessProductEditor> (*processor, foreground);
    processor->setEditorOpen (true);
    editor->setTopLeftPosition (60, 60);
    editor->addToDesktop (0);
    editor->setVisible (true);
    return *editor;
}

void ProductEditorTest::closeEditor()
{
    if (editor == nullptr)
        return;

    editor.reset();
    processor->setEditorOpen (false);
}

void ProductEditorTest::tick (int n)
{
    for (int i = 0; i < n; ++i)
        editor->frameTick();
}

juce::String ProductEditorTest::readSetting (const juce::String& section, const juce::String& key)
{
    juce::String value;
    return controller().getSetting (section, key, value) ? value : juce::String ("<missing>");
}

juce::MouseEvent ProductEditorTest::mouseAt (juce::Point<int> position, juce::ModifierKeys mods) const
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), now,
             position.toFloat(), now, 1, false };
}
