#include "tests/editor/EditorTestSupport.h"

#include "core/params/GlobalParamList.h"
#include "core/settings/DataFolder.h"
#include "overlays/settings/SettingsOverlay.h"

// The real settings page opened by the editor base: it opens and closes at
// each scale, and each of its settings reaches the right file and key.

namespace
{
// A setting as it stands in the product's config file on disk.
juce::String settingOnDisk (const juce::String& section, const juce::String& key)
{
    const auto xml = juce::parseXML (DataFolder::getFile ("KVL Brackwater.conf"));

    if (xml == nullptr)
        return "<no file>";

    for (auto* element : xml->getChildIterator())
        if (element->getTagName().equalsIgnoreCase (section))
            return element->getStringAttribute (key, "<missing>");

    return "<missing>";
}

// A global setting as "global.conf" holds it, read by a list of its own.
int globalOnDisk (int index)
{
    GlobalParamList fresh;
    fresh.setFile();
    return juce::roundToInt (fresh[index].getValue());
}

SettingsOverlay& openRealPage (TestEditor& editor)
{
    editor.SableMoorLabsEditor::openSettingsPage();
    auto* page = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    EXPECT_NE (page, nullptr);
    return *page;
}

void click (juce::Button& button)
{
    button.triggerClick();
    MessagePump::flush();
}
} // namespace

TEST_F (EditorTest, SettingsPageOpensAndClosesAtEachScale)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    struct Case
    {
        float scale;
        int width, height;
    };

    for (const auto& c : { Case { 1.0f, 460, 360 }, Case { 1.25f, 575, 450 }, Case { 1.5f, 690, 540 } })
    {
        editor.setUIScale (c.scale);
        auto& page = openRealPage (editor);
        EXPECT_EQ (page.getTitle(), "SETTINGS");
        EXPECT_EQ (page.getWidth(), c.width) << c.scale;
        EXPECT_EQ (page.getHeight(), c.height) << c.scale;
        EXPECT_EQ (page.getScale(), c.scale);
        ASSERT_NE (editor.getDialog(), nullptr);
        EXPECT_TRUE (editor.getDialog()->isOnDesktop());
        EXPECT_EQ (page.getSelectedScale(), c.scale) << "the page shows the editor's scale";
        EXPECT_TRUE (page.showsAaxSection() == (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX));

        editor.closeDialog();
        EXPECT_EQ (editor.getDialog(), nullptr);
        EXPECT_EQ (editor.getDialogOverlay(), nullptr);
    }

    // Opening again replaces the page that is open.
    openRealPage (editor);
    auto* first = editor.getDialogOverlay();
    openRealPage (editor);
    EXPECT_NE (editor.getDialogOverlay(), nullptr);
    EXPECT_NE (editor.getDialogOverlay(), first);
}

TEST_F (EditorTest, SettingsPageShowsTheStoredSettings)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    controller.setSetting ("sliderIncrement", "mode", "1");
    processor.setAlwaysHighestQuality (true);
    auto& globals = processor.getGlobalParams();
    globals[GlobalParamList::sliderMode].setValueNormalised (1.0f, true, ParameterChangeBits::allValueBits);
    globals[GlobalParamList::mouseSensitivity].setValueNormalised (
        globals[GlobalParamList::mouseSensitivity].normalise (42.0), true, ParameterChangeBits::allValueBits);

    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& page = openRealPage (editor);

    EXPECT_TRUE (page.isLinearMode());
    EXPECT_EQ (page.getMouseSensitivity(), 42);
    EXPECT_FALSE (page.getMouseToggleState()) << "increment mode 1: stepped";
    EXPECT_TRUE (page.getControls().invertButtons.getToggleState());
    EXPECT_TRUE (page.getHighestQualityState());
    EXPECT_TRUE (page.getControls().processingText.getText().startsWith ("Plugin Latency: "));
}

TEST_F (EditorTest, EachSettingOfThePageIsStored)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    struct Case
    {
        const char* what;
        std::function<void (SettingsOverlay&)> act;
        std::function<juce::String()> stored;
        juce::String expected;
    };

    using G = GlobalParamList;
    const std::vector<Case> cases = {
        { "scale 125%", [] (auto& p) { click (p.getControls().scale125); },
          [] { return settingOnDisk ("ui_scale", "scale"); }, "1.25" },
        { "scale 150%", [] (auto& p) { click (p.getControls().scale150); },
          [] { return settingOnDisk ("ui_scale", "scale"); }, "1.50" },
        { "scale 100%", [] (auto& p) { click (p.getControls().scale100); },
          [] { return settingOnDisk ("ui_scale", "scale"); }, "1.00" },
        { "linear", [] (auto& p) { click (p.getControls().linear); },
          [] { return juce::String (globalOnDisk (G::sliderMode)); }, "1" },
        { "velocity", [] (auto& p) { click (p.getControls().velocity); },
          [] { return juce::String (globalOnDisk (G::sliderMode)); }, "0" },
        { "stepped", [] (auto& p) { click (p.getControls().invertButtons); },
          [] { return settingOnDisk ("sliderIncrement", "mode"); }, "1" },
        { "continuous", [] (auto& p) { click (p.getControls().mouseToggle); },
          [] { return settingOnDisk ("sliderIncrement", "mode"); }, "0" },
        { "sensitivity", [] (auto& p) { p.getControls().dragSensitivity.setValue (150.0); MessagePump::flush(); },
          [] { return juce::String (globalOnDisk (G::mouseSensitivity)); }, "150" },
        { "highest quality on", [] (auto& p) { click (p.getControls().highestQuality); },
          [] { return settingOnDisk ("rendering", "always_highest_quality"); }, "yes" },
        { "highest quality off", [] (auto& p) { click (p.getControls().highestQuality); },
          [] { return settingOnDisk ("rendering", "always_highest_quality"); }, "no" },
        { "update checks on (off by default)", [] (auto& p) { click (p.getControls().dailyCheck); },
          [] { return juce::String (globalOnDisk (G::checkForUpdate)) + juce::String (globalOnDisk (G::showUpdateNotifications)); },
          "11" },
        { "update checks off", [] (auto& p) { click (p.getControls().dailyCheck); },
          [] { return juce::String (globalOnDisk (G::checkForUpdate)) + juce::String (globalOnDisk (G::showUpdateNotifications)); },
          "00" },
        { "old step mode", [] (auto& p) { click (p.getControls().oldStepMode); },
          [] { return settingOnDisk ("on_load", "AAX_stepped_force_old_behavior"); }, "1" },
    };

    for (const auto& c : cases)
    {
        // Each change on a page of its own, as the user reopens it.
        auto& page = openRealPage (editor);
        c.act (page);
        EXPECT_EQ (c.stored(), c.expected) << c.what;
    }

    EXPECT_FLOAT_EQ (editor.getScale(), 1.0f);
    EXPECT_FALSE (processor.getAlwaysHighestQuality());
    EXPECT_EQ (prompts.prompts.back().title, "Flag updated");
    EXPECT_EQ (prompts.prompts.back().text, "Old step mode is now active. Please reload the affected session.");
}

TEST_F (EditorTest, SettingsPageSharesTheUpdateStateWithTheEditor)
{
    auto& processor = makeProcessor();
    auto& controller = processor.getParamController();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    controller.setSetting ("last_update_check", "version", "1.3.0");
    controller.setSetting ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));
    auto& page = openRealPage (editor);

    EXPECT_TRUE (page.getControls().updateMarker.isVisible());
    EXPECT_TRUE (editor.isUpdateAvailable());
    EXPECT_EQ (editor.getLatestVersion(), "1.3.0");
    EXPECT_EQ (page.getControls().updateStatus.getText(), "A product update is available!\nPlease download version 1.3.0");

    // The editor hands the page the outcome of its query.
    auto* sink = dynamic_cast<UpdateStatusSink*> (editor.getDialogOverlay());
    ASSERT_NE (sink, nullptr);
    sink->updateStatusText ("http error status: 500");
    EXPECT_EQ (page.getControls().updateStatus.getText(), "Can't check update, http error status: 500\n");

    // "Check for updates" reaches the editor's hook.
    const int checks = editor.updateChecks;
    click (page.getControls().checkNow);
    EXPECT_EQ (editor.updateChecks, checks + 1);
    EXPECT_EQ (page.getControls().updateStatus.getText(), "Searching...");
}
