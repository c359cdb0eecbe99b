#include "tests/editor/EditorTestSupport.h"

#include "core/presets/ParamManager.h"
#include "core/settings/DataFolder.h"
#include "editor/base/EditorMenus.h"
#include "editor/base/ShareCode.h"
#include "services/online/WebAddresses.h"
#include "overlays/dialogs/ConfirmationOverlays.h"
#include "overlays/dialogs/EditInstanceNameOverlay.h"
#include "overlays/dialogs/SharePresetOverlay.h"
#include "overlays/dialogs/UserPresetOverlays.h"

// Banners, dialogs and the requests they send back.

namespace
{
using Index = KvlHalyardAudioProcessor::ParameterIndex;

template <typename Panel>
Panel* dialogAs (TestEditor& editor)
{
    return dynamic_cast<Panel*> (editor.getDialogOverlay());
}

} // namespace

TEST_F (EditorTest, LatencyBannerTextAndItsOneSecondClose)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    // Switching to linear phase (an edit) changes the latency, which is announced.
    processor.getParamController().setParameterWithUndo (Index::phase, 1.0f);
    processor.flushAllChangedParameters();
    // Read before the banner exists, so that a slow machine can only lengthen
    // what is measured.
    const auto shown = juce::Time::getMillisecondCounter();
    editor.frameTick();

    auto* banner = editor.getInfoBanner();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "Plugin latency changed to 6615 samples.");
    EXPECT_EQ (banner->getColour(), juce::Colour (0xffcdff80));
    EXPECT_FALSE (banner->getRequest().has_value());
    EXPECT_EQ (banner->getBounds(), juce::Rectangle<int> (0, 0, editor.getWidth(), editor.getToolbarHeight()));

    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getInfoBanner() == nullptr; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - shown, 900u) << "closes after about a second, not at once";

    editor.frameTick();
    EXPECT_EQ (editor.getInfoBanner(), nullptr) << "announced once";
}

TEST_F (EditorTest, ABannerOrTheHelpClosingLeavesAnOpenDialogAlone)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();

    editor.handleMenuResult (MenuId::saveAsUserPreset);
    auto* add = dialogAs<AddUserPresetOverlay> (editor);
    ASSERT_NE (add, nullptr);
    MessagePump::type (add->getNameEditor(), "Half typed");

    editor.showInfoBanner (juce::Colours::orange, "Closing soon", {}, 1);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getInfoBanner() == nullptr; }));

    editor.getToolbarButtons().help.triggerClick();
    MessagePump::flush();
    ASSERT_NE (editor.getOverlay(), nullptr);
    editor.getOverlay()->sendChangeMessage();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getOverlay() == nullptr; }));

    ASSERT_EQ (dialogAs<AddUserPresetOverlay> (editor), add);
    EXPECT_EQ (add->getNameEditor().getText(), "Half typed");
}

TEST_F (EditorTest, CreateUserPresetThroughItsDialog)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    controller.setParameterWithUndo (Index::mix, 0.4f);

    editor.handleMenuResult (MenuId::saveAsUserPreset);
    auto* add = dialogAs<AddUserPresetOverlay> (editor);
    ASSERT_NE (add, nullptr);
    EXPECT_EQ (editor.getDialog()->getName(), "CREATE USER PRESET");
    EXPECT_FALSE (add->getConfirmButton().isEnabled()) << "nothing typed yet";

    MessagePump::type (add->getNameEditor(), "  Deep Sub ");
    EXPECT_TRUE (add->getConfirmButton().isEnabled());
    add->getConfirmButton().triggerClick();

    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_TRUE (controller.lockManager()->isSlotUsed (8));
    EXPECT_EQ (controller.getPresetName (8), "Deep Sub");
    EXPECT_EQ (controller.lockManager()->getCurrentPreset(), 8);
    EXPECT_FLOAT_EQ (controller.getParameters()[Index::mix].getValueNormalised(), 0.4f);
}

TEST_F (EditorTest, CreateWithoutAFreeSlotSaysSo)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();

    for (int i = 0; i < 29; ++i)
        ASSERT_TRUE (controller.saveAsNewUserPreset ("P" + juce::String (i)));

    // One slot left when the dialog opens; another instance takes it meanwhile.
    editor.handleMenuResult (MenuId::saveAsUserPreset);
    auto* add = dialogAs<AddUserPresetOverlay> (editor);
    ASSERT_NE (add, nullptr);
    ASSERT_TRUE (makeProcessor().getParamController().saveAsNewUserPreset ("Elsewhere"));

    MessagePump::type (add->getNameEditor(), "Too Late");
    add->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return dialogAs<CannotCreatePresetOverlay> (editor) != nullptr; }));
    EXPECT_EQ (editor.getDialog()->getName(), "ALL USER PRESET SLOTS IN USE");
    EXPECT_FALSE (controller.presetNameExists ("Too Late"));

    // The notice stays until its own button closes it.
    MessagePump::run (20);
    ASSERT_NE (dialogAs<CannotCreatePresetOverlay> (editor), nullptr);
    dialogAs<CannotCreatePresetOverlay> (editor)->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));

    // With every slot taken the menu command goes straight to the notice.
    editor.handleMenuResult (MenuId::saveAsUserPreset);
    EXPECT_NE (dialogAs<CannotCreatePresetOverlay> (editor), nullptr);
}

TEST_F (EditorTest, AnUnreadablePresetFileIsNotCalledAFullList)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    // Broken after the processor read it: the next save reads it again.
    ASSERT_TRUE (DataFolder::getFile ("KVL Brackwater.conf").replaceWithText ("<SableMoorLabs><presets><preset _No_=\"1"));

    editor.handleMenuResult (MenuId::saveAsUserPreset);
    MessagePump::flush();
    EXPECT_EQ (editor.getDialog(), nullptr);
    ASSERT_EQ (prompts.prompts.size(), 1u);
    EXPECT_EQ (prompts.prompts[0].kind, PromptLayer::Kind::warning);
    EXPECT_EQ (prompts.prompts[0].title, "Preset not saved");
}

TEST_F (EditorTest, OverwriteAndDeleteActOnlyOnThePresetTheyWereOpenedFor)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    ASSERT_TRUE (controller.saveAsUserPreset (8, "Mine"));
    controller.setCurrentPreset (8);

    editor.handleMenuResult (MenuId::overwriteUserPreset);
    auto* overwrite = dialogAs<OverwriteUserPresetOverlay> (editor);
    ASSERT_NE (overwrite, nullptr);
    EXPECT_EQ (overwrite->getNameEditor().getText(), "Mine");
    EXPECT_TRUE (overwrite->getConfirmButton().isEnabled());

    // The host switches the preset while the dialog is open.
    const auto otherName = controller.getPresetName (2);
    controller.setCurrentPreset (2);
    MessagePump::type (overwrite->getNameEditor(), "Renamed");
    overwrite->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_EQ (controller.getPresetName (8), "Mine");
    EXPECT_EQ (controller.getPresetName (2), otherName);

    // On its own preset it renames and stores.
    controller.setCurrentPreset (8);
    editor.handleMenuResult (MenuId::overwriteUserPreset);
    overwrite = dialogAs<OverwriteUserPresetOverlay> (editor);
    ASSERT_NE (overwrite, nullptr);
    MessagePump::type (overwrite->getNameEditor(), "Renamed");
    overwrite->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_EQ (controller.getPresetName (8), "Renamed");

    // Delete, opened on preset 8, confirmed after the host moved on: nothing deleted.
    editor.handleMenuResult (MenuId::deleteUserPreset);
    auto* remove = dialogAs<DeleteUserPresetOverlay> (editor);
    ASSERT_NE (remove, nullptr);
    EXPECT_EQ (remove->getQuestion(), "You are about to delete \"Renamed\", are you sure?");
    controller.setCurrentPreset (1);
    remove->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_TRUE (controller.lockManager()->isSlotUsed (8));

    controller.setCurrentPreset (8);
    editor.handleMenuResult (MenuId::deleteUserPreset);
    dialogAs<DeleteUserPresetOverlay> (editor)->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_FALSE (controller.lockManager()->isSlotUsed (8));
}

TEST_F (EditorTest, DefaultPresetDialogs)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    controller.setParameterWithUndo (Index::mix, 0.3f);

    editor.handleMenuResult (MenuId::saveAsDefault);
    ASSERT_NE (dialogAs<OverwriteDefaultPresetOverlay> (editor), nullptr);
    dialogAs<OverwriteDefaultPresetOverlay> (editor)->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_TRUE (controller.lockManager()->isSlotUsed (0));

    editor.handleMenuResult (MenuId::revertDefault);
    ASSERT_NE (dialogAs<RevertDefaultPresetOverlay> (editor), nullptr);
    dialogAs<RevertDefaultPresetOverlay> (editor)->getCancelButton()->triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_TRUE (controller.lockManager()->isSlotUsed (0)) << "cancel sends nothing";

    editor.handleMenuResult (MenuId::revertDefault);
    dialogAs<RevertDefaultPresetOverlay> (editor)->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_FALSE (controller.lockManager()->isSlotUsed (0));
}

TEST_F (EditorTest, RequestsOfADialogThatClosedMeanwhileDoNothing)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    const float scale = editor.getScale();

    // Confirmed, then replaced by another dialog before the request arrives.
    editor.handleMenuResult (MenuId::saveAsUserPreset);
    auto* add = dialogAs<AddUserPresetOverlay> (editor);
    ASSERT_NE (add, nullptr);
    MessagePump::type (add->getNameEditor(), "Too Late");
    add->getConfirmButton().triggerClick();
    editor.handleMenuResult (MenuId::shareState);

    editor.openSettingsPage();
    ASSERT_NE (editor.settingsPage, nullptr);
    editor.settingsPage->send (OverlayRequests::SetScale { 1.5f });
    editor.settingsPage->send (OverlayRequests::SetSliderMode { true });
    editor.handleMenuResult (MenuId::shareState);
    MessagePump::run (20);

    EXPECT_EQ (controller.findFreeUserSlot(), 8);
    EXPECT_FALSE (controller.presetNameExists ("Too Late"));
    EXPECT_EQ (editor.getScale(), scale);
    EXPECT_EQ (processor.getGlobalParams().getIntValue (GlobalParamList::sliderMode), 0);
    EXPECT_NE (dialogAs<SharePresetOverlay> (editor), nullptr);
    EXPECT_TRUE (launcher.openedUrls.empty());

    // The rename dialog renames its instance itself: the editor does nothing.
    editor.handleRequest (OverlayRequests::InstanceRenamed {});
    MessagePump::run (5);
    EXPECT_EQ (controller.findFreeUserSlot(), 8);
    EXPECT_EQ (editor.getScale(), scale);
    EXPECT_NE (dialogAs<SharePresetOverlay> (editor), nullptr);
    EXPECT_TRUE (launcher.openedUrls.empty());
}

TEST_F (EditorTest, SettingsPageRequests)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    auto& globals = processor.getGlobalParams();

    editor.getToolbarButtons().settings.triggerClick();
    MessagePump::flush();
    ASSERT_EQ (editor.settingsPageRequests, 1);
    auto* page = dialogAs<FakeSettingsPage> (editor);
    ASSERT_NE (page, nullptr);

    page->send (OverlayRequests::SetScale { 1.25f });
    page->send (OverlayRequests::SetSliderMode { true });
    page->send (OverlayRequests::SetSliderIncrementMode { false });
    page->send (OverlayRequests::SetMouseSensitivity { 40 });
    page->send (OverlayRequests::SetUpdateChecks { false });
    page->send (OverlayRequests::SetHighestQualityRendering { true });
    page->send (OverlayRequests::CheckForUpdates {});

    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.updateChecks == 1; }));
    EXPECT_EQ (editor.getScale(), 1.25f);
    EXPECT_EQ (editor.getDialog()->getScale(), 1.25f);
    EXPECT_EQ (page->getScale(), 1.25f);
    EXPECT_EQ (globals.getIntValue (GlobalParamList::sliderMode), 1);
    EXPECT_EQ (globals.getIntValue (GlobalParamList::mouseSensitivity), 40);
    EXPECT_EQ (globals.getIntValue (GlobalParamList::checkForUpdate), 0);
    EXPECT_EQ (globals.getIntValue (GlobalParamList::showUpdateNotifications), 0);
    EXPECT_EQ (readSetting (controller, "sliderIncrement", "mode"), "1");
    EXPECT_EQ (readSetting (controller, "rendering", "always_highest_quality"), "yes");
    EXPECT_TRUE (processor.getAlwaysHighestQuality());

    // The global settings reached the file that every instance reads.
    GlobalParamList fromFile;
    fromFile.setFile();
    EXPECT_EQ (fromFile.getIntValue (GlobalParamList::mouseSensitivity), 40);
    EXPECT_EQ (fromFile.getIntValue (GlobalParamList::sliderMode), 1);

    editor.frameTick();
    ASSERT_FALSE (editor.sliderSettings.empty());
    EXPECT_EQ (editor.sliderSettings.back().increment, 1) << "the new increment mode reaches the sliders";
}

TEST_F (EditorTest, HelpOverlayTakesTheToolbarAreasAndSilencesTooltips)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();
    auto& b = editor.getToolbarButtons();

    b.help.triggerClick();
    MessagePump::flush();
    ASSERT_NE (editor.helpOverlay, nullptr);
    ASSERT_EQ (editor.getOverlay(), editor.helpOverlay);
    auto& tips = editor.getTooltipWindow();
    EXPECT_FALSE (tips.areTipsEnabled());
    EXPECT_TRUE (tips.getTipFor (b.copyAToB).isEmpty());
    EXPECT_EQ (editor.helpOverlay->getBounds(), editor.getLocalBounds());

    const auto& areas = editor.helpOverlay->areas;
    ASSERT_EQ (areas.size(), 5u);
    EXPECT_EQ (areas[0].key, "undoRedo");
    EXPECT_EQ (areas[0].bounds, b.undo.getBounds().getUnion (b.redo.getBounds()));
    EXPECT_EQ (areas[1].key, "presetManagement");
    EXPECT_EQ (areas[1].bounds, juce::Rectangle<int> (66, 3, 154, 22));
    EXPECT_EQ (areas[2].key, "abStates");
    EXPECT_EQ (areas[2].bounds, juce::Rectangle<int> (234, 3, 73, 22));
    EXPECT_EQ (areas[3].key, "settings");
    EXPECT_EQ (areas[4].key, "help");
    for (const auto& area : areas)
        EXPECT_EQ (area.side, 0);

    // Every frame refreshes them.
    editor.helpOverlay->areas.clear();
    editor.frameTick();
    EXPECT_EQ (editor.helpOverlay->areas.size(), 5u);

    b.help.triggerClick();
    MessagePump::flush();
    EXPECT_EQ (editor.getOverlay(), nullptr);
    EXPECT_TRUE (tips.areTipsEnabled());
    // What the framework's window would show (nothing while another program
    // of the shared test display has the focus).
    EXPECT_EQ (tips.getTipFor (b.copyAToB), tips.juce::TooltipWindow::getTipFor (b.copyAToB));
}

TEST_F (EditorTest, ProductPageAndTheUpdateNotice)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    auto& notifications = processor.getGlobalParams()[GlobalParamList::showUpdateNotifications];
    notifications.setValueNormalised (1.0f, true, ParameterChangeBits::allValueBits);

    editor.getToolbarButtons().productPage.triggerClick();
    MessagePump::flush();
    ASSERT_EQ (launcher.openedUrls.size(), 1u);
    EXPECT_EQ (launcher.openedUrls[0], WebAddresses::productPage);
    EXPECT_TRUE (juce::String (WebAddresses::productPage).contains (".example/"));

    // Shown an hour ago: not again within a day.
    const auto hourAgo = juce::Time::currentTimeMillis() - 3600000;
    controller.setSetting ("last_update_check", "last_popup_time", juce::String (hourAgo));
    editor.setLatestVersion ("1.2.0", true);

    for (int i = 0; i < 400; ++i)
        editor.frameTick();
    EXPECT_EQ (editor.getInfoBanner(), nullptr);
    EXPECT_TRUE (editor.isUpdateAvailable());

    controller.setSetting ("last_update_check", "last_popup_time", "0");

    for (int i = 0; i < 200 && editor.getInfoBanner() == nullptr; ++i)
        editor.frameTick();

    auto* banner = editor.getInfoBanner();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "Version 1.2.0 now available! Click here to open the product page.");
    EXPECT_EQ (banner->getColour(), juce::Colour (0xff9acd32));
    EXPECT_FALSE (editor.isUpdateAvailable());
    EXPECT_GT (readSetting (controller, "last_update_check", "last_popup_time").getLargeIntValue(), hourAgo);

    clickBannerText (*banner);
    MessagePump::flush();
    ASSERT_EQ (launcher.openedUrls.size(), 2u);
    EXPECT_EQ (launcher.openedUrls[1], WebAddresses::productPage);
    EXPECT_EQ (editor.getInfoBanner(), banner) << "a banner with an action stays";
}

TEST_F (EditorTest, ShareAndRenameDialogsFromTheMenus)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    editor.handleMenuResult (MenuId::shareState);
    auto* share = dialogAs<SharePresetOverlay> (editor);
    ASSERT_NE (share, nullptr);
    EXPECT_EQ (editor.getDialog()->getName(), "SHARE PRESET");
    EXPECT_EQ (share->getCode(), ShareCode::write (processor.getParamController(), "KVLBrackwater"));
    EXPECT_EQ (share->getCodeEditor().getText(), share->getCode());
    EXPECT_TRUE (share->getNameEditor().getText().isEmpty());

    editor.handleMenuResult (MenuId::renameInstance);
    auto* rename = dialogAs<EditInstanceNameOverlay> (editor);
    ASSERT_NE (rename, nullptr) << "a new dialog replaces the open one";
    EXPECT_EQ (rename->getNameEditor().getText(), processor.getInstanceName());
    MessagePump::type (rename->getNameEditor(), "Kick Bus");
    rename->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_EQ (processor.getInstanceName(), "Kick Bus");
}

TEST_F (EditorTest, TheDialogWindowsCloseButtonDeletesIt)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();

    editor.handleMenuResult (MenuId::shareState);
    ASSERT_NE (editor.getDialog(), nullptr);
    const juce::Component::SafePointer<juce::Component> panel (editor.getDialogOverlay());

    editor.getDialog()->closeButtonPressed();
    EXPECT_EQ (editor.getDialog(), nullptr);
    EXPECT_EQ (editor.getDialogOverlay(), nullptr);
    EXPECT_EQ (panel.getComponent(), nullptr);
}

TEST_F (EditorTest, DialogsOvertakenByTheHostSayWhyNothingHappened)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();
    auto& controller = processor.getParamController();
    ASSERT_TRUE (controller.saveAsUserPreset (8, "Mine"));

    struct Case
    {
        int menuId;
        const char* title;
        const char* text;
    };

    const Case cases[] = {
        { MenuId::overwriteUserPreset, "Preset not overwritten",
          "The host selected another preset while the dialog was open, so \"Mine\" has not been overwritten. Select "
          "it again to have it overwritten." },
        { MenuId::deleteUserPreset, "Preset not deleted",
          "The host selected another preset while the dialog was open, so \"Mine\" has not been deleted. Select it "
          "again to have it deleted." },
    };

    for (const auto& c : cases)
    {
        controller.setCurrentPreset (8);
        editor.handleMenuResult (c.menuId);
        auto* dialog = editor.getDialogOverlay();
        ASSERT_NE (dialog, nullptr) << c.title;

        if (auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (dialog))
            MessagePump::type (overwrite->getNameEditor(), "Renamed");

        controller.setCurrentPreset (2);
        prompts.prompts.clear();

        if (auto* overwrite = dynamic_cast<OverwriteUserPresetOverlay*> (dialog))
            overwrite->getConfirmButton().triggerClick();
        else
            dynamic_cast<DeleteUserPresetOverlay*> (dialog)->getConfirmButton().triggerClick();

        EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; })) << c.title;
        ASSERT_EQ (prompts.prompts.size(), 1u) << c.title;
        EXPECT_EQ (prompts.prompts[0].kind, PromptLayer::Kind::information);
        EXPECT_EQ (prompts.prompts[0].title, c.title);
        EXPECT_EQ (prompts.prompts[0].text, c.text);
        EXPECT_EQ (prompts.prompts[0].associatedComponent, &editor);
        EXPECT_TRUE (controller.lockManager()->isSlotUsed (8)) << c.title;
        EXPECT_EQ (controller.getPresetName (8), "Mine") << c.title;
        EXPECT_EQ (controller.lockManager()->getCurrentPreset(), 2) << c.title;
    }

    // On the preset it was opened for, a dialog does its work without a word.
    controller.setCurrentPreset (8);
    prompts.prompts.clear();
    editor.handleMenuResult (MenuId::deleteUserPreset);
    dialogAs<DeleteUserPresetOverlay> (editor)->getConfirmButton().triggerClick();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return editor.getDialog() == nullptr; }));
    EXPECT_FALSE (controller.lockManager()->isSlotUsed (8));
    EXPECT_TRUE (prompts.prompts.empty());
}
