/*
 * Checks the settings overlay as the user meets it. It covers pixel layout at the 1.0, 1.25 and
 * 1.5 scales, tab switching and the tab remembered across pages, and the request each control
 * sends. It also covers the status and about texts, the AAX-only section with its stored flags,
 * and the export, import and delete boxes of the local data manager. Each test builds a fresh
 * processor in a fresh data folder and opens a page through open(). Clicks go through click(), so
 * the message loop and any import run to their end before results are read. Boxes, file choosers
 * and opened addresses are read back from the recording prompts and launcher, and requests from
 * the log.
 */
#include "core/controller/ParamController.h"
#include "core/settings/DataFolder.h"
#include "overlays/settings/SettingsOverlay.h"
#include "overlays/settings/SettingsTexts.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "services/localdata/FolderRemoval.h"
#include "tests/common/FillingDisk.h"
#include "tests/common/HostilePackages.h"
#include "tests/common/MessagePump.h"
#include "tests/common/MountedFolder.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/RenderInspection.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/overlays/OverlayLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// The settings page on its own: layout at each scale, tabs, what each
// control sends or does, the texts, and the local data manager's boxes.

namespace
{
using P = juce::AudioProcessor;
using R = juce::Rectangle<int>;

// Fixture holding one processor, at most one open page, and the recorders the tests read back.
// Tests that reopen the page replace it, so only the newest page exists at any time.
class SettingsOverlayTest : public ::testing::Test
{
protected:
    // Runs before each test and is also called by hand in the mounted-folder test to start a
    // second case from scratch.
    void SetUp() override
    {
        // Each test gets its own empty data folder; root is its base, so files made beside the
        // data (packages, backups, neighbours) stay inside it.
        root = juce::File (TestDataFolder::makeFresh());
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        // The last chosen tab is kept beyond a single page (see the tab test). Resetting it here
        // makes every test's first page open on the first tab rather than on whatever an earlier
        // test left.
        SettingsOverlay::setLastSettingsTab (0);
    }

    // Releases in reverse order of dependence and then drains the message queue, so no pending
    // callback of this test reaches the next one.
    void TearDown() override
    {
        // The page holds the processor's ParamController by reference, so it must go before the
        // processor does.
        page.reset();
        processor.reset();
        // Gives messages posted during teardown a short run of the loop before the next test
        // starts.
        MessagePump::run (10);
    }

    ParamController& controller() { return processor->getParamController(); }

    // A click as the user makes it: delivered through the message loop, and
    // an import it started run to its end, as the user waits for its box.
    void click (juce::Button& button)
    {
        // triggerClick posts the click instead of running it, so the flush is what makes the
        // button's handler actually run.
        button.triggerClick();
        MessagePump::flush();

        if (page != nullptr)
        {
            // An import keeps running after its click returns. Waiting until isImportUnderWay
            // turns false lets each test read the final box. If the wait gives up, the failure is
            // reported here rather than as a wrong box later.
            EXPECT_TRUE (MessagePump::runUntil ([this] { return ! page->isImportUnderWay(); }));
        }
    }

    // Builds a new page and replaces any earlier one, as a host reopening the overlay would. The
    // wrapper decides whether the AAX section and tab exist, and scale sets the pixel size.
    SettingsOverlay& open (P::WrapperType wrapper = P::wrapperType_VST3, float scale = 1.0f)
    {
        page = std::make_unique<SettingsOverlay> ("SETTINGS", wrapper, controller(), nullptr,
                                                  processor->getIdentity());
        // Every request the page raises lands in log, which the tests compare against the expected
        // action names and payloads.
        page->setRequestHandler ([this] (const OverlayRequest& request) { log.record (request); });
        page->setScale (scale);
        // Putting the page on the desktop gives it a peer. Without one, isShowing and the snapshot
        // tests would see nothing.
        page->addToDesktop (0);
        page->setVisible (true);
        // Fills the page with slider mode 0, sensitivity 100, increment mode 0 and daily checks
        // on. It also passes the given scale, 512 samples of latency at 48000 Hz, and highest
        // quality off. Later tests rely on these starting values, e.g. the first click on
        // dailyCheck sends "off".
        page->refreshFromSettings (0, 100, 0, true, true, scale, 512, 48000.0, false);
        return *page;
    }

    // Reads a stored setting. A key that is not there comes back as "<missing>", so a failed
    // comparison shows that the key was absent rather than empty.
    juce::String setting (const juce::String& section, const juce::String& key)
    {
        juce::String value;
        // getSetting reports through its return value whether the key exists, and only then is
        // value meaningful.
        return controller().getSetting (section, key, value) ? value : juce::String ("<missing>");
    }

    // Where linkDataFolderToSyncedFolder moves the data.
    juce::File syncedFolder() const { return root.getChildFile ("Synced"); }

    // Moves the data into syncedFolder() and makes the data folder a link to
    // it, as a user who keeps the data in a synced folder has it.
    void linkDataFolderToSyncedFolder() const
    {
        // The data folder is moved rather than copied, so afterwards only the link stands at the
        // data folder's path and all contents live in syncedFolder().
        const auto data = DataFolder::getFolder();
        ASSERT_TRUE (data.moveFileTo (syncedFolder()));
        // createSymbolicLink is called on the link's target with the data path as the link. The
        // link's name is the original folder path, so DataFolder::getFolder() still finds it.
        ASSERT_TRUE (syncedFolder().createSymbolicLink (data, false));
    }

    // Base of this test's fresh data area, as returned by TestDataFolder::makeFresh.
    juce::File root;
    // The tests read openedUrls, openedDocuments and revealedFiles from launcher, and boxes, file
    // requests and scripted answers from prompts (fileAnswer, confirmAnswers).
    RecordingLauncher launcher;
    RecordingPrompts prompts;
    LocalClipboard clipboard;
    // Owned here so it can be rebuilt mid-test, e.g. after the data folder is replaced by a file.
    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<SettingsOverlay> page;
    OverlayLog log; // the page's requests only
};
} // namespace

// Checks page size, tab column and content area at each scale. The numbers grow with the scale and
// are rounded: width 460 gives 575 at 1.25 and 690 at 1.5, and the tab step 23 gives 29 and 35.
TEST_F (SettingsOverlayTest, PageSizeTabsAndContentAreaAtEachScale)
{
    struct Case
    {
        float scale;
        int width, height;
        R content;
        R firstTab;
        int tabStep;
        R marker;
    };

    // Each row gives scale, page width and height, content rectangle, first tab's rectangle,
    // vertical distance between tabs, and the update marker's rectangle. For scale 1 the marker's
    // y is 113: the tab in the fifth row starts at 15 + 4 * 23 = 107, and (22 - 10) / 2 = 6
    // centres the 10-pixel marker in it.
    const Case cases[] = {
        { 1.0f, 460, 360, { 120, 15, 325, 340 }, { 15, 15, 100, 22 }, 23, { 66, 113, 10, 10 } },
        { 1.25f, 575, 450, { 150, 19, 406, 425 }, { 19, 19, 125, 28 }, 29, { 83, 143, 13, 13 } },
        { 1.5f, 690, 540, { 180, 23, 487, 510 }, { 23, 23, 150, 33 }, 35, { 99, 172, 15, 15 } },
    };

    for (const auto& c : cases)
    {
        auto& p = open (P::wrapperType_VST3, c.scale);
        auto& k = p.getControls();
        EXPECT_EQ (p.getWidth(), c.width) << c.scale;
        EXPECT_EQ (p.getHeight(), c.height) << c.scale;
        EXPECT_EQ (k.contentArea.getBounds(), c.content) << c.scale;

        // Seven tabs: "AAX Config" takes no place outside the AAX wrapper.
        int row = 0;

        // row counts only visible tabs, so the tab after a hidden one takes the hidden one's place
        // in the column.
        for (int i = 0; i < SettingsOverlay::numSections; ++i)
        {
            if (i == SettingsOverlay::aaxConfig)
            {
                EXPECT_FALSE (k.tabs[(size_t) i].isVisible());
                continue;
            }

            EXPECT_TRUE (k.tabs[(size_t) i].isVisible()) << i;
            // Tab rows stack from the first tab's rectangle. At scale 1.25 the third visible tab
            // sits at y = 19 + 2 * 29 = 77.
            EXPECT_EQ (k.tabs[(size_t) i].getBounds(), c.firstTab.withY (c.firstTab.getY() + row * c.tabStep))
                << c.scale << " tab " << i;
            EXPECT_EQ (k.tabs[(size_t) i].getButtonText(), SettingsOverlay::sectionNames[(size_t) i]);
            ++row;
        }

        // Every section fills the whole content area in its own coordinates, from 0,0 to the
        // content's width and height.
        EXPECT_EQ (k.updateMarker.getBounds(), c.marker) << c.scale;

        for (auto& section : k.sections)
            EXPECT_EQ (section.getBounds(), R (0, 0, c.content.getWidth(), c.content.getHeight())) << c.scale;
    }
}

// Compares the rectangle of each named control with fixed values at scale 1, then a subset at
// scale 1.5 on the same page. The page is resized in place by setScale rather than built anew.
TEST_F (SettingsOverlayTest, ControlRectanglesAtOneAndOneAndAHalf)
{
    struct Case
    {
        float scale;
        std::vector<std::pair<const char*, R>> expected;
    };

    auto& p = open();
    auto& k = p.getControls();
    // Short names for the controls, used as keys in the expected tables. at() throws on a mistyped
    // name, so a bad table entry cannot pass silently.
    const std::map<juce::String, juce::Component*> byName {
        { "velocity", &k.velocity },       { "linear", &k.linear },         { "drag", &k.dragSensitivity },
        { "invert", &k.invertButtons },    { "mouse", &k.mouseToggle },     { "100", &k.scale100 },
        { "125", &k.scale125 },            { "150", &k.scale150 },          { "fpsHeading", &k.frameRateHeading },
        { "fps", &k.frameRate },           { "processing", &k.processingText }, { "hq", &k.highestQuality },
        { "delete", &k.deleteData },       { "view", &k.viewData },         { "description", &k.dataDescription },
        { "exportHeading", &k.exportHeading }, { "exportText", &k.exportText }, { "export", &k.exportZip },
        { "importHeading", &k.importHeading }, { "importText", &k.importText }, { "import", &k.importZip },
        { "status", &k.updateStatus },     { "check", &k.checkNow },        { "download", &k.download },
        { "lookups", &k.lookupsHeading },  { "daily", &k.dailyCheck },      { "manual", &k.manual },
        { "tutorial", &k.tutorial },       { "bug", &k.bugReport },         { "support", &k.support },
        { "logo", &k.logo },               { "name", &k.productName },      { "web", &k.web },
        { "facebook", &k.facebook },       { "twitter", &k.twitter },       { "about", &k.aboutText },
    };

    // Rectangles are relative to each control's parent section, so controls of different tabs can
    // share a position, e.g. "velocity" and "100" both start at y 34. At 1.5 most values are the
    // 1.0 values times 1.5, such as velocity 110 by 22 becoming 165 by 33, though some spacings do
    // not scale exactly.
    const Case cases[] = {
        { 1.0f,
          { { "velocity", { 0, 34, 110, 22 } }, { "linear", { 110, 34, 64, 22 } }, { "drag", { 0, 102, 60, 18 } },
            { "invert", { 0, 170, 325, 22 } }, { "mouse", { 0, 204, 192, 56 } }, { "100", { 0, 34, 325, 22 } },
            { "125", { 0, 62, 325, 22 } }, { "150", { 0, 90, 325, 22 } }, { "fpsHeading", { 0, 134, 325, 22 } },
            { "fps", { 0, 168, 60, 22 } }, { "processing", { 0, 34, 325, 45 } }, { "hq", { 0, 89, 325, 22 } },
            { "delete", { 269, 0, 26, 22 } }, { "view", { 297, 0, 26, 22 } }, { "description", { 0, 34, 325, 85 } },
            { "exportHeading", { 0, 132, 240, 22 } }, { "exportText", { 0, 156, 325, 30 } },
            { "export", { 0, 191, 225, 22 } }, { "importHeading", { 0, 225, 325, 22 } },
            { "importText", { 0, 249, 325, 30 } }, { "import", { 0, 284, 325, 22 } },
            { "status", { 0, 34, 325, 35 } }, { "check", { 0, 79, 325, 22 } }, { "download", { 0, 103, 325, 22 } },
            { "lookups", { 0, 137, 325, 22 } }, { "daily", { 0, 161, 325, 22 } }, { "manual", { 0, 34, 325, 22 } },
            { "tutorial", { 0, 58, 325, 22 } }, { "bug", { 0, 92, 325, 22 } }, { "support", { 0, 116, 325, 22 } },
            { "logo", { 0, 0, 26, 25 } }, { "name", { 32, 1, 241, 22 } }, { "web", { 241, 0, 26, 22 } },
            { "facebook", { 269, 0, 26, 22 } }, { "twitter", { 297, 0, 26, 22 } }, { "about", { 0, 34, 325, 311 } } } },
        { 1.5f,
          { { "velocity", { 0, 51, 165, 33 } }, { "linear", { 165, 51, 96, 33 } }, { "drag", { 0, 153, 90, 27 } },
            { "invert", { 0, 255, 487, 33 } }, { "mouse", { 0, 306, 288, 84 } }, { "125", { 0, 93, 487, 33 } },
            { "fps", { 0, 252, 90, 33 } }, { "hq", { 0, 134, 487, 33 } }, { "delete", { 403, 0, 39, 33 } },
            { "exportHeading", { 0, 198, 360, 33 } }, { "export", { 0, 287, 337, 33 } },
            { "import", { 0, 427, 487, 33 } }, { "download", { 0, 155, 487, 33 } }, { "daily", { 0, 242, 487, 33 } },
            { "support", { 0, 174, 487, 33 } }, { "name", { 48, 1, 361, 33 } }, { "twitter", { 445, 0, 39, 33 } },
            { "about", { 0, 51, 487, 464 } } } },
    };

    for (const auto& c : cases)
    {
        // The loop changes the scale of the one page opened above, so layout is checked after an
        // in-place rescale as well.
        p.setScale (c.scale);

        for (const auto& [name, bounds] : c.expected)
            EXPECT_EQ (byName.at (name)->getBounds(), bounds) << c.scale << " " << name;
    }
}

// Only the selected section is a child of the content area, and switching tabs sends no request.
TEST_F (SettingsOverlayTest, TabsShowOneSectionAndTheLastOneIsRemembered)
{
    auto& p = open();
    auto& k = p.getControls();
    EXPECT_EQ (k.contentArea.getNumChildComponents(), 1);
    EXPECT_EQ (k.contentArea.getChildComponent (0), &k.sections[SettingsOverlay::sliders]);
    EXPECT_TRUE (k.tabs[0].getToggleState());

    // click also flushes the loop, so the section swap triggered by the tab has happened by the
    // next line.
    click (k.tabs[SettingsOverlay::help]);
    EXPECT_EQ (k.contentArea.getNumChildComponents(), 1);
    EXPECT_EQ (k.contentArea.getChildComponent (0), &k.sections[SettingsOverlay::help]);
    EXPECT_TRUE (k.tabs[SettingsOverlay::help].getToggleState());
    EXPECT_FALSE (k.tabs[0].getToggleState());
    EXPECT_TRUE (k.manual.isShowing());
    // Switching tabs is a purely local view change, so the request log must stay empty.
    EXPECT_TRUE (log.actions.isEmpty()) << "tabs send nothing";

    // The next page of the process opens on "Help".
    auto& next = open();
    EXPECT_EQ (next.getControls().contentArea.getChildComponent (0), &next.getControls().sections[SettingsOverlay::help]);
    EXPECT_TRUE (next.getControls().tabs[SettingsOverlay::help].getToggleState());
}

// Feeds refreshFromSettings a series of stored values and checks that each control mirrors them
// without sending any request.
TEST_F (SettingsOverlayTest, ControlsFollowTheStoredSettings)
{
    auto& p = open();
    auto& k = p.getControls();

    struct Case
    {
        int mode, sensitivity, increment;
        bool check;
        float scale;
        bool hq;
        bool velocity, linear, mouse, invert;
        float selected;
    };

    // Fields, in order: slider mode, sensitivity, increment mode, update checks, scale, highest
    // quality, then the expected velocity, linear, mouse and invert states and the selected scale.
    // Mode 0 turns velocity on and mode 1 turns linear on. Increment 0 turns the mouse toggle on,
    // while 1 and 7 both turn invert on. Scale 1.1, which has no button, leaves the selected scale
    // at 1.0.
    const Case cases[] = {
        { 0, 100, 0, true, 1.0f, false, true, false, true, false, 1.0f },
        { 1, 37, 1, false, 1.25f, true, false, true, false, true, 1.25f },
        { 1, 200, 7, true, 1.5f, false, false, true, false, true, 1.5f },
        { 2, 1, 0, false, 1.1f, true, false, true, true, false, 1.0f }, // mode 2 leaves both as they were
    };

    for (const auto& c : cases)
    {
        // The cases run in order on one page, so "leaves both as they were" in the last row means
        // the linear state set by the row before.
        p.refreshFromSettings (c.mode, c.sensitivity, c.increment, c.check, true, c.scale, 0, 44100.0, c.hq);
        EXPECT_EQ (k.velocity.getToggleState(), c.velocity) << c.mode;
        EXPECT_EQ (k.linear.getToggleState(), c.linear) << c.mode;
        EXPECT_EQ (p.isLinearMode(), c.linear);
        EXPECT_EQ (p.getMouseToggleState(), c.mouse);
        EXPECT_EQ (k.invertButtons.getToggleState(), c.invert);
        EXPECT_EQ (p.getMouseSensitivity(), c.sensitivity);
        EXPECT_EQ (p.getCheckForUpdateState(), c.check);
        EXPECT_EQ (p.getHighestQualityState(), c.hq);
        EXPECT_EQ (p.getSelectedScale(), c.selected);
        // A scale button is lit exactly when the stored scale is one of the three offered values,
        // so for 1.1 none is lit.
        EXPECT_EQ (k.scale100.getToggleState() || k.scale125.getToggleState() || k.scale150.getToggleState(),
                   c.scale == 1.0f || c.scale == 1.25f || c.scale == 1.5f);
    }

    EXPECT_TRUE (log.actions.isEmpty()) << "filling the page sends nothing";
    // The frame rate stays at the 100 given by open(), since the refreshes above pass nothing for
    // it, and its control is shown disabled.
    EXPECT_EQ (p.getFrameRate(), 100);
    EXPECT_FALSE (k.frameRate.isEnabled());
}

// Each control sends its one request with the new choice, and the paired mouse and invert buttons
// always show opposite states of one setting.
TEST_F (SettingsOverlayTest, EachControlSendsItsAction)
{
    auto& p = open();
    auto& k = p.getControls();
    using namespace OverlayRequests;

    struct Case
    {
        juce::Button* button;
        const char* action;
        std::function<bool (const OverlayRequest&)> carriesTheChoice;
    };

    // Each case names the control, the action name logged, and a check that the request's payload
    // holds the new choice. dailyCheck sends on = false because open() stored checks as on and the
    // click turns them off.
    const Case cases[] = {
        { &k.linear, "changeSettings_sliderMode",
          [] (const OverlayRequest& r) { return std::get<SetSliderMode> (r).linear; } },
        { &k.velocity, "changeSettings_sliderMode",
          [] (const OverlayRequest& r) { return ! std::get<SetSliderMode> (r).linear; } },
        { &k.highestQuality, "changeSettings_useHighestQualityRendering",
          [] (const OverlayRequest& r) { return std::get<SetHighestQualityRendering> (r).on; } },
        { &k.dailyCheck, "changeSettings_checkForUpdate",
          [] (const OverlayRequest& r) { return ! std::get<SetUpdateChecks> (r).on; } },
        { &k.scale125, "changeSettings_scale",
          [] (const OverlayRequest& r) { return std::get<SetScale> (r).scale == 1.25f; } },
        { &k.checkNow, "infoOverlay_checkForUpdate",
          [] (const OverlayRequest& r) { return std::holds_alternative<CheckForUpdates> (r); } },
    };

    for (const auto& c : cases)
    {
        log.clearRequests();
        // The extra flush after click lets any request posted from inside the handler arrive
        // before the log is compared.
        click (*c.button);
        MessagePump::flush();
        EXPECT_EQ (log.actions, juce::StringArray (c.action)) << c.action;

        // Exactly one request per click: a second one, e.g. a duplicate from the paired button,
        // would fail here.
        ASSERT_EQ (log.requests.size(), 1u) << c.action;
        EXPECT_TRUE (c.carriesTheChoice (log.requests[0])) << c.action;
    }

    // The page's own state also changed: the last scale clicked was 1.25, and "check now" left the
    // status reading "Searching...".
    EXPECT_EQ (p.getSelectedScale(), 1.25f);
    EXPECT_EQ (k.updateStatus.getText(), "Searching...");

    // The mouse toggle and "Invert Left/Right Buttons" show one setting from both sides.
    log.clearRequests();
    // Starting from increment mode 0 (mouse on, invert off), three clicks flip the shared setting
    // three times. Each click updates both buttons and sends one request whose continuous flag
    // equals the mouse toggle's new state.
    click (k.invertButtons);
    EXPECT_TRUE (k.invertButtons.getToggleState());
    EXPECT_FALSE (k.mouseToggle.getToggleState());
    click (k.invertButtons);
    EXPECT_FALSE (k.invertButtons.getToggleState());
    EXPECT_TRUE (k.mouseToggle.getToggleState());
    click (k.mouseToggle);
    EXPECT_FALSE (k.mouseToggle.getToggleState());
    EXPECT_TRUE (k.invertButtons.getToggleState());
    EXPECT_EQ (log.actions, juce::StringArray ({ "changeSettings_sliderIncrementMode", "changeSettings_sliderIncrementMode",
                                                 "changeSettings_sliderIncrementMode" }));
    std::vector<bool> continuous;
    for (const auto& r : log.requests)
        continuous.push_back (std::get<SetSliderIncrementMode> (r).continuous);
    EXPECT_EQ (continuous, (std::vector<bool> { false, true, false })) << "the mouse toggle's state after each click";

    log.clearRequests();
    // Setting the slider's value directly also sends the request and updates the page's stored
    // sensitivity.
    k.dragSensitivity.setValue (150.0);
    MessagePump::flush();
    EXPECT_EQ (log.actions, juce::StringArray ("changeSettings_mouseSensitivity"));
    ASSERT_EQ (log.requests.size(), 1u);
    EXPECT_EQ (std::get<SetMouseSensitivity> (log.requests[0]).sensitivity, 150);
    EXPECT_EQ (p.getMouseSensitivity(), 150);
}

// Link buttons open addresses through the launcher and send no overlay request.
TEST_F (SettingsOverlayTest, LinksOpenThroughTheLauncher)
{
    auto& p = open();
    auto& k = p.getControls();

    // Eight buttons are clicked but only seven addresses open, because the tutorial has none. The
    // indices below therefore skip it: 0 manual, 1 bug report, 2 support, 3 download, 4 web, 5 and
    // 6 the two social links.
    for (auto* b : { &k.manual, &k.tutorial, &k.bugReport, &k.support, &k.download, &k.web, &k.facebook, &k.twitter })
        click (*b);

    ASSERT_EQ (launcher.openedUrls.size(), 7u) << "the tutorial has no address";
    EXPECT_TRUE (launcher.openedUrls[0].endsWith ("/kvl-brackwater-manual/"));
    EXPECT_TRUE (launcher.openedUrls[1].endsWith ("/fill-a-bug-report/"));
    EXPECT_TRUE (launcher.openedUrls[2].startsWith ("mailto:"));
    EXPECT_TRUE (launcher.openedUrls[2].endsWith ("?subject=Technical%20support%20for%20KVL%20Brackwater"))
        << launcher.openedUrls[2];
    EXPECT_TRUE (launcher.openedUrls[3].endsWith ("/kvl-brackwater/"));
    // Download and the web link lead to the same address.
    EXPECT_EQ (launcher.openedUrls[3], launcher.openedUrls[4]);
    EXPECT_TRUE (launcher.openedUrls[5].contains ("facebook"));
    EXPECT_TRUE (launcher.openedUrls[6].contains ("twitter"));
    EXPECT_TRUE (log.actions.isEmpty());
}

// Checks the processing, about and update-status texts and the update marker's visibility.
TEST_F (SettingsOverlayTest, TextsOfProcessingAboutAndUpdates)
{
    auto& p = open (P::wrapperType_VST);
    auto& k = p.getControls();
    // The latency in milliseconds comes from 512 samples at 48000 Hz: 512 / 48000 = 0.0106667 s,
    // shown as 10.667 ms.
    EXPECT_EQ (k.processingText.getText(), "Plugin Latency: 512 samples (10.667 ms)\n\nI/O Sample-Rate: 48000 Hz");
    EXPECT_EQ (k.aboutText.getText(), SettingsTexts::aboutText ("1.1.0", P::wrapperType_VST));
    EXPECT_TRUE (k.aboutText.getText().contains ("Format:  VST2 64bit"));
    EXPECT_TRUE (k.aboutText.isReadOnly());
    EXPECT_FALSE (k.updateStatus.isCaretVisible());

    // Stored version and time as the update check leaves them.
    const auto now = SettingsTexts::currentTimeMs();
    // Writes the two values an update check stores. The time is two days and one second before
    // now, in milliseconds, and shows as "2 day(s)".
    controller().setSetting ("last_update_check", "version", "1.1.0");
    controller().setSetting ("last_update_check", "time", juce::String (now - 2 * 86400000LL - 1000));
    p.updateStatusText ({});
    // With the stored version equal to the running one, the page reports no update. Check stays
    // available, download is disabled and the tab marker is hidden.
    EXPECT_EQ (k.updateStatus.getText(), "Product is up to date.\nSearched for updates 2 day(s) ago.");
    EXPECT_TRUE (k.checkNow.isEnabled());
    EXPECT_FALSE (k.download.isEnabled());
    p.refreshUpdateMarker();
    EXPECT_FALSE (k.updateMarker.isVisible());

    controller().setSetting ("last_update_check", "version", "1.2.0");
    p.updateStatusText ({});
    EXPECT_EQ (k.updateStatus.getText(), "A product update is available!\nPlease download version 1.2.0");
    EXPECT_TRUE (k.download.isEnabled());
    p.refreshUpdateMarker();
    EXPECT_TRUE (k.updateMarker.isVisible());

    // A non-empty error string replaces the status text but leaves the buttons as the last stored
    // version set them, so download stays enabled here.
    p.updateStatusText ("http error status: 503");
    EXPECT_EQ (k.updateStatus.getText(), "Can't check update, http error status: 503\n");
    EXPECT_TRUE (k.checkNow.isEnabled());
    EXPECT_TRUE (k.download.isEnabled());
}

// The AAX section is present only for the AAX wrapper, and its two flags are stored, confirmed in
// a box and read back by a later page.
TEST_F (SettingsOverlayTest, AaxSectionOnlyInTheAaxWrapperAndItsFlagsPersist)
{
    {
        // The inner block keeps the VST3 page's reference from outliving the page, which the next
        // open() replaces.
        auto& vst3 = open (P::wrapperType_VST3);
        EXPECT_FALSE (vst3.showsAaxSection());
        EXPECT_FALSE (vst3.getControls().tabs[SettingsOverlay::aaxConfig].isVisible());
        EXPECT_FALSE (vst3.getControls().oldStepMode.isVisible());
    }

    // The host's plug-in cache beside the data folder goes with the legacy ID flag.
    const auto cache = DataFolder::getFolder().getParentDirectory().getChildFile ("Avid/Pro Tools/InstalledAAXPlugIns");
    cache.getParentDirectory().createDirectory();
    ASSERT_TRUE (cache.replaceWithText ("cache"));

    auto& p = open (P::wrapperType_AAX);
    auto& k = p.getControls();
    EXPECT_TRUE (p.showsAaxSection());
    EXPECT_TRUE (k.tabs[SettingsOverlay::aaxConfig].isVisible());
    // With the AAX tab visible the column has eight rows: AAX Config in the fourth row (15 + 3 *
    // 23 = 84) and About in the eighth (15 + 7 * 23 = 176). The marker moves down one tab step,
    // from 113 to 136.
    EXPECT_EQ (k.tabs[SettingsOverlay::aaxConfig].getBounds(), R (15, 84, 100, 22));
    EXPECT_EQ (k.tabs[SettingsOverlay::about].getBounds(), R (15, 176, 100, 22));
    EXPECT_EQ (k.updateMarker.getBounds(), R (66, 136, 10, 10));
    EXPECT_TRUE (k.aboutText.getText().contains ("Format:  AAX 64bit"));

    click (k.tabs[SettingsOverlay::aaxConfig]);
    EXPECT_TRUE (k.oldStepMode.isShowing());
    EXPECT_TRUE (k.legacyPluginId.isShowing());
    EXPECT_FALSE (k.oldStepMode.getBounds().isEmpty());
    EXPECT_FALSE (k.oldStepMode.getBounds().intersects (k.aaxText2.getBounds()));

    // Each click toggles the flag, stores "1" or "0" under on_load, and shows a plain box. That
    // box has no associated component, unlike the local data boxes.
    click (k.oldStepMode);
    EXPECT_EQ (setting ("on_load", "AAX_stepped_force_old_behavior"), "1");
    ASSERT_EQ (prompts.prompts.size(), 1u);
    EXPECT_EQ (prompts.prompts[0].title, "Flag updated");
    EXPECT_EQ (prompts.prompts[0].text, "Old step mode is now active. Please reload the affected session.");
    EXPECT_EQ (prompts.prompts[0].kind, PromptLayer::Kind::plain);
    EXPECT_EQ (prompts.prompts[0].associatedComponent, nullptr);

    click (k.oldStepMode);
    EXPECT_EQ (setting ("on_load", "AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (prompts.prompts.back().text, "Old step mode is now inactive. Please reload the affected session.");

    click (k.legacyPluginId);
    EXPECT_EQ (setting ("on_load", "AAX_useLegacyPluginID"), "1");
    EXPECT_EQ (prompts.prompts.back().text,
               "Legacy Plugin ID support is now active. Please restart Pro Tools and reload the affected session.");
    // Turning on the legacy ID flag also deletes the host's plug-in cache file made above.
    EXPECT_FALSE (cache.exists());

    // A page built afterwards shows what was stored.
    auto& again = open (P::wrapperType_AAX);
    // The new page reads both flags from storage: old step mode was switched back off, and legacy
    // ID stays on.
    EXPECT_FALSE (again.getControls().oldStepMode.getToggleState());
    EXPECT_TRUE (again.getControls().legacyPluginId.getToggleState());
}

// The export and import round trip through the file chooser, plus a cancelled choice, a package
// that is no zip, and an export without global.conf.
TEST_F (SettingsOverlayTest, ExportAndImportThroughTheChooser)
{
    auto& p = open();
    auto& k = p.getControls();
    const auto data = DataFolder::getFolder();
    ASSERT_TRUE (data.getChildFile ("global.conf").existsAsFile()) << "the processor wrote its settings";
    const auto package = root.getChildFile ("exported.zip");

    // Cancelled: nothing happens.
    prompts.fileAnswer.reset();
    // A reset fileAnswer makes the recording chooser answer as cancelled. The chooser is still
    // asked once with its save settings, but no box follows and no file is written.
    click (k.exportZip);
    ASSERT_EQ (prompts.fileRequests.size(), 1u);
    EXPECT_EQ (prompts.fileRequests[0].title, "File to be exported");
    EXPECT_EQ (prompts.fileRequests[0].mode, PromptLayer::FileRequest::Mode::save);
    EXPECT_TRUE (prompts.fileRequests[0].warnAboutOverwriting);
    EXPECT_EQ (prompts.fileRequests[0].patterns, "*.zip");
    EXPECT_TRUE (prompts.prompts.empty());
    EXPECT_FALSE (package.exists());

    // From here the chooser answers with package, and the later import below reuses this same
    // answer.
    prompts.fileAnswer = package;
    click (k.exportZip);
    ASSERT_EQ (prompts.prompts.size(), 1u);
    EXPECT_EQ (prompts.prompts[0].title, "Local data export complete");
    EXPECT_EQ (prompts.prompts[0].text, "The local data package has been exported.");
    EXPECT_EQ (prompts.prompts[0].buttons, juce::StringArray ("Ok"));
    // The export's box is attached to the page, so it appears over it.
    EXPECT_EQ (prompts.prompts[0].associatedComponent, &p);
    EXPECT_TRUE (package.existsAsFile());

    const auto before = data.getChildFile ("global.conf").loadFileAsString();
    ASSERT_TRUE (data.getChildFile ("global.conf").replaceWithText ("changed"));

    // The import restores the exported global.conf over the "changed" text and names the backup of
    // the previous data, kept beside the data under root. A plain success says nothing of
    // reverting.
    click (k.importZip);
    EXPECT_EQ (prompts.fileRequests.back().title, "Select local data package to be imported");
    EXPECT_EQ (prompts.fileRequests.back().mode, PromptLayer::FileRequest::Mode::open);
    EXPECT_EQ (prompts.prompts.back().title, "Local data import complete");
    EXPECT_TRUE (prompts.prompts.back().text.contains (root.getChildFile ("Sable Moor Labs.old").getFullPathName()))
        << prompts.prompts.back().text;
    EXPECT_FALSE (prompts.prompts.back().text.contains ("revert"));
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), before);

    // A package that is no zip.
    const auto text = root.getChildFile ("text.zip");
    // A text file with a .zip name is turned away, and the data stays as the last import left it.
    ASSERT_TRUE (text.replaceWithText ("no zip"));
    prompts.fileAnswer = text;
    click (k.importZip);
    EXPECT_EQ (prompts.prompts.back().title, "Invalid local data package");
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), before);

    // Without "global.conf" nothing is exported.
    data.getChildFile ("global.conf").deleteFile();
    // Without global.conf the data is not treated as a valid local data folder. Export stops
    // before the chooser and reports the structure error.
    const auto requests = prompts.fileRequests.size();
    click (k.exportZip);
    EXPECT_EQ (prompts.fileRequests.size(), requests) << "no chooser";
    EXPECT_EQ (prompts.prompts.back().title, "Can't find local data");
    EXPECT_EQ (prompts.prompts.back().text, "Error: Invalid local data structure.");
}

// The delete flow under each sequence of answers to its two questions, which must remove nothing
// outside the data folder.
TEST_F (SettingsOverlayTest, DeleteWithEachAnswer)
{
    auto& p = open();
    auto& k = p.getControls();
    const auto data = DataFolder::getFolder();
    // A file in a sibling folder under root must survive every deletion below.
    const auto outside = root.getChildFile ("neighbour/keep.txt");
    outside.getParentDirectory().createDirectory();
    ASSERT_TRUE (outside.replaceWithText ("keep"));

    struct Case
    {
        std::vector<bool> answers;
        size_t questions;
        bool deleted;
    };

    // A "no" to the first question stops after one box. A "yes" then "no" stops after two. Two
    // yeses delete and add a third box. Answers are consumed in order from confirmAnswers.
    for (const auto& c : { Case { { false }, 1, false }, Case { { true, false }, 2, false },
                           Case { { true, true }, 2, true } })
    {
        prompts.prompts.clear();
        prompts.confirmAnswers = c.answers;
        click (k.deleteData);

        ASSERT_GE (prompts.prompts.size(), c.questions);
        EXPECT_EQ (prompts.prompts[0].title, "Deletion of local data");
        EXPECT_EQ (prompts.prompts[0].kind, PromptLayer::Kind::question);
        // The first question names the current user's login name in quotes.
        EXPECT_TRUE (prompts.prompts[0].text.contains ("\"" + juce::SystemStats::getLogonName() + "\""));
        EXPECT_TRUE (prompts.prompts[0].text.endsWith ("\n\nDo you really want to proceed?"));
        EXPECT_EQ (prompts.prompts[0].buttons, juce::StringArray ({ "Yes", "Cancel" }));
        EXPECT_EQ (prompts.prompts[0].associatedComponent, &p);

        if (c.questions == 2)
        {
            EXPECT_EQ (prompts.prompts[1].title, "Confirm deletion of local data");
            EXPECT_EQ (prompts.prompts[1].text, "You are absolutely sure?");
            EXPECT_EQ (prompts.prompts[1].buttons, juce::StringArray ({ "Yes, totally!", "Cancel" }));
        }

        // Only the last case deletes, and the neighbour outside the data folder survives every
        // case.
        EXPECT_EQ (data.exists(), ! c.deleted);
        EXPECT_TRUE (outside.existsAsFile());

        if (c.deleted)
        {
            ASSERT_EQ (prompts.prompts.size(), 3u);
            EXPECT_EQ (prompts.prompts[2].title, "Local data deleted");
            EXPECT_EQ (prompts.prompts[2].text, "Local data has been deleted.");
            // The closing "deleted" box has no associated component, unlike the questions, which
            // are attached to the page.
            EXPECT_EQ (prompts.prompts[2].associatedComponent, nullptr);
        }
        else
        {
            EXPECT_EQ (prompts.prompts.size(), c.questions);
        }
    }
}

// The view button opens the data folder, and opening a page probes the folder for write access.
TEST_F (SettingsOverlayTest, ViewAndWriteProbe)
{
    auto& p = open();
    click (p.getControls().viewData);
    ASSERT_EQ (launcher.openedDocuments.size(), 1u);
    EXPECT_EQ (launcher.openedDocuments[0], DataFolder::getFolder());
    EXPECT_TRUE (prompts.prompts.empty()) << "the data folder is writable";
    // The probe file used to test write access is removed again after the check.
    EXPECT_FALSE (DataFolder::getFile (".tmp").exists());

    // The data folder's place is taken by a file.
    page.reset();
    // Page first, then processor, for the reason given in TearDown, so the processor can be
    // rebuilt against a changed data path.
    processor.reset();
    TestDataFolder::makeFresh();
    // A file at the data folder's path makes the write probe fail when the page opens.
    ASSERT_TRUE (DataFolder::getFolder().replaceWithText ("not a folder"));
    processor = std::make_unique<KvlHalyardAudioProcessor>();
    open();
    ASSERT_FALSE (prompts.prompts.empty());
    EXPECT_EQ (prompts.prompts.back().title, "KVL Brackwater");
    EXPECT_EQ (prompts.prompts.back().kind, PromptLayer::Kind::warning);
    EXPECT_EQ (prompts.prompts.back().text, "Can't get write access to config directory: "
                                                + DataFolder::getFolder().getFullPathName()
                                                + "\nPlease verify the access rights for your computer user.");
    // Besides the warning box, the page reveals the blocking path in the system's file browser
    // through the launcher.
    ASSERT_EQ (launcher.revealedFiles.size(), 1u);
    EXPECT_EQ (launcher.revealedFiles[0], DataFolder::getFolder());
}

// Renders every tab at each scale, keeps the images for a person to look at, and checks a few
// pixels of the first tab.
TEST_F (SettingsOverlayTest, DrawnPageAtEachScale)
{
    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        auto& p = open (P::wrapperType_VST3, scale);
        // The marker is forced visible so its colours can be sampled; otherwise it shows only when
        // an update is known.
        p.getControls().updateMarker.setVisible (true);
        const auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), p.getWidth());
        // The snapshot of the first tab is kept to sample below, after the loop has shown and
        // saved every other tab.
        keepForInspection (image, "settings-sliders-" + juce::String (scale));

        for (int section = 1; section < SettingsOverlay::numSections; ++section)
        {
            // showTab switches sections directly, without a click, so no request or message pump
            // is involved.
            p.showTab (section);
            keepForInspection (p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f),
                               "settings-" + juce::String (section) + "-" + juce::String (scale));
        }

        p.showTab (0);

        // The marker: blue with a white mark in its middle.
        const auto marker = p.getControls().updateMarker.getBounds();
        // Sampled one pixel inside the corner so the marker's edge, which may be blended with the
        // background, does not count. The tolerance of 3 allows for rounding in drawing.
        const auto corner = image.getPixelAt (marker.getX() + 1, marker.getY() + 1);
        EXPECT_NEAR (corner.getRed(), 0x00, 3) << scale;
        EXPECT_NEAR (corner.getGreen(), 0x84, 3) << scale;
        EXPECT_NEAR (corner.getBlue(), 0xf2, 3) << scale;
        int whiteInMarker = 0;

        // Counts near-white pixels in the marker. Any one is enough to show the mark is drawn.
        for (int y = marker.getY(); y < marker.getBottom(); ++y)
            for (int x = marker.getX(); x < marker.getRight(); ++x)
                whiteInMarker += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;

        EXPECT_GT (whiteInMarker, 0) << scale;

        // The selected tab's name is drawn darker than the others.
        const auto darkestIn = [&image] (R area)
        {
            float darkest = 1.0f;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());

            return darkest;
        };

        // The selected first tab's darkest pixel must be at least 0.2 darker than the darkest
        // pixel of the second, unselected tab.
        EXPECT_LT (darkestIn (p.getControls().tabs[0].getBounds()) + 0.2f,
                   darkestIn (p.getControls().tabs[1].getBounds()))
            << scale;

        // The section's text: the heading's ink lies in its row.
        const auto content = p.getControls().contentArea.getBounds();
        // The heading's bounds are relative to its section, so the content area's position is
        // added to get image coordinates.
        const auto heading = p.getControls().continuousDragHeading.getBounds() + content.getPosition();
        float darkest = 1.0f;

        for (int y = heading.getY(); y < heading.getBottom(); ++y)
            for (int x = heading.getX(); x < heading.getRight(); ++x)
                darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());

        EXPECT_LT (darkest, 0.5f) << scale << ": the heading is drawn";

        // Below the last control of "Sliders" the section is an even surface.
        const auto flat = image.getPixelAt (content.getRight() - 4, content.getBottom() - 4);
        // Two points near the content's lower right, 4 and 20 pixels in, must match within 2
        // levels, so nothing is drawn there.
        const auto flat2 = image.getPixelAt (content.getRight() - 20, content.getBottom() - 20);
        EXPECT_NEAR (flat.getRed(), flat2.getRed(), 2) << scale;
        EXPECT_NEAR (flat.getGreen(), flat2.getGreen(), 2) << scale;
    }
}

// Failures while importing or deleting leave the data as it was and show a warning that says why.
TEST_F (SettingsOverlayTest, FailuresOfImportAndDeleteAreReported)
{
    auto& p = open();
    auto& k = p.getControls();
    const auto data = DataFolder::getFolder();
    const auto global = data.getChildFile ("global.conf").loadFileAsString();

    // The backup folder cannot be made: nothing changes, and the box says so.
    ASSERT_TRUE (root.getChildFile ("plain file").replaceWithText ("x"));
    // A backup path under a plain file can never be created, so the import must fail before
    // touching the data.
    p.getDataManager() = LocalDataManager (data, root.getChildFile ("work"), root.getChildFile ("plain file/old"));
    juce::ZipFile::Builder builder;
    const juce::String newGlobal ("<SableMoorLabs/>");
    // The entry's bytes are copied into the stream (JUCE's keepInternalCopy), so they stay valid
    // until the builder writes them. A compression level of 0 stores them uncompressed.
    builder.addEntry (new juce::MemoryInputStream (newGlobal.toRawUTF8(), newGlobal.getNumBytesAsUTF8(), true), 0,
                      "global.conf", juce::Time::getCurrentTime());
    const auto package = root.getChildFile ("new.zip");
    {
        juce::FileOutputStream out (package);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    prompts.fileAnswer = package;
    click (k.importZip);
    ASSERT_FALSE (prompts.prompts.empty());
    EXPECT_EQ (prompts.prompts.back().title, "Local data import failed");
    EXPECT_EQ (prompts.prompts.back().kind, PromptLayer::Kind::warning);
    EXPECT_TRUE (prompts.prompts.back().text.endsWith ("Nothing has been changed.")) << prompts.prompts.back().text;
    EXPECT_EQ (data.getChildFile ("global.conf").loadFileAsString(), global);

    // A folder that will not go (the system's view of this process) is no
    // "deleted", and the box says why.
    const juce::File fdinfo ("/proc/self/fdinfo");
    // Entries under the process's own fdinfo cannot be unlinked. The test asserts that this fails
    // and keeps the system's error text to match in the box.
    ASSERT_NE (::unlink (fdinfo.findChildFiles (juce::File::findFiles, false)[0].getFullPathName().toRawUTF8()), 0);
    // errno is read right after the failed unlink, before any other call can change it.
    const auto cause = juce::String::fromUTF8 (std::strerror (errno));
    p.getDataManager() = LocalDataManager (fdinfo);
    prompts.confirmAnswers = { true, true };
    click (k.deleteData);
    EXPECT_EQ (prompts.prompts.back().title, "Local data not deleted");
    EXPECT_EQ (prompts.prompts.back().kind, PromptLayer::Kind::warning);
    // The box names the folder, says the deletion was partial, and carries the system's reason in
    // parentheses.
    EXPECT_TRUE (prompts.prompts.back().text.startsWith ("The local data in \"/proc/self/fdinfo\" could not be deleted "
                                                         "completely: "))
        << prompts.prompts.back().text;
    EXPECT_TRUE (prompts.prompts.back().text.contains ("could not be removed (" + cause + ")"))
        << prompts.prompts.back().text;
}

// Each hostile package from the shared set is turned away with its own title and reason, and the
// data folder stays unchanged byte for byte.
TEST_F (SettingsOverlayTest, RefusedPackagesSayWhyInTheBox)
{
    using R = LocalDataManager::ImportResult;
    auto& p = open();
    auto& k = p.getControls();
    const auto data = DataFolder::getFolder();
    const auto package = root.getChildFile ("hostile.zip");
    // Maps each import result a hostile case expects to the title of its box. at() fails loudly on
    // a result missing from the map.
    const std::map<R, juce::String> titles { { R::unpackFailed, "Opening file failed" },
                                             { R::invalidPackage, "Invalid local data package" },
                                             { R::refused, "Local data package refused" } };

    for (const auto& c : HostilePackages::cases())
    {
        const auto bytes = c.makePackage();
        ASSERT_TRUE (HostilePackages::writePackage (package, bytes)) << c.what;
        // A snapshot of the data folder before each import. The same snapshot afterwards proves
        // that nothing was changed.
        const auto before = HostilePackages::snapshot (data);
        const auto shown = prompts.prompts.size();

        prompts.fileAnswer = package;
        click (k.importZip);

        // Exactly one new box per package, attached to the page, whose text contains the case's
        // reason.
        ASSERT_EQ (prompts.prompts.size(), shown + 1) << c.what;
        const auto& box = prompts.prompts.back();
        EXPECT_EQ (box.title, titles.at (c.expected)) << c.what;
        EXPECT_TRUE (box.text.contains (c.because)) << c.what << ": " << box.text;
        EXPECT_EQ (box.associatedComponent, &p) << c.what;
        EXPECT_EQ (HostilePackages::snapshot (data), before) << c.what;
    }

    // The refusal's own box: a warning that nothing changed, then the reason.
    const auto& last = prompts.prompts.back();
    // Reads the box of the last hostile case. These checks hold only while that case ends in a
    // refusal.
    EXPECT_EQ (last.kind, PromptLayer::Kind::warning);
    EXPECT_TRUE (last.text.startsWith ("The package has not been imported, and the local data is unchanged.\n\n"))
        << last.text;
}

// With the data folder a link, export reads through it and import writes into the link's target,
// leaving the link in place.
TEST_F (SettingsOverlayTest, ALinkedDataFolderExportsAndImportsAndStaysLinked)
{
    auto& p = open();
    auto& k = p.getControls();
    // ASSERT_NO_FATAL_FAILURE stops this test if the helper's own assertions failed, since the
    // rest needs the link.
    ASSERT_NO_FATAL_FAILURE (linkDataFolderToSyncedFolder());
    const auto data = DataFolder::getFolder();
    const auto synced = syncedFolder();
    const auto package = root.getChildFile ("exported.zip");

    prompts.fileAnswer = package;
    click (k.exportZip);
    ASSERT_FALSE (prompts.prompts.empty());
    EXPECT_EQ (prompts.prompts.back().title, "Local data export complete") << prompts.prompts.back().text;

    const auto before = synced.getChildFile ("global.conf").loadFileAsString();
    // The change is made in the synced folder, the link's target, and the import must undo it
    // there.
    ASSERT_TRUE (synced.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));
    click (k.importZip);
    EXPECT_EQ (prompts.prompts.back().title, "Local data import complete") << prompts.prompts.back().text;
    // The import must not replace the link with a real folder.
    EXPECT_TRUE (data.isSymbolicLink());
    EXPECT_EQ (synced.getChildFile ("global.conf").loadFileAsString(), before);
}

// Delete on a linked folder, a missing folder and a plain file at the data path: each box says
// what was actually done.
TEST_F (SettingsOverlayTest, DeletingALinkedOrAVanishedDataFolderSaysWhatIsDone)
{
    auto& p = open();
    auto& k = p.getControls();
    ASSERT_NO_FATAL_FAILURE (linkDataFolderToSyncedFolder());
    const auto data = DataFolder::getFolder();
    const auto synced = syncedFolder();

    // The question names the folder that will be emptied.
    prompts.confirmAnswers = { true, true };
    // Two yeses: the first question warns that the link's target will be emptied. The link
    // survives and the target ends with no entries.
    click (k.deleteData);
    ASSERT_EQ (prompts.prompts.size(), 3u);
    EXPECT_TRUE (prompts.prompts[0].text.contains ("The local data folder is a link to \"" + synced.getFullPathName()
                                                   + "\": everything in that folder will be deleted."))
        << prompts.prompts[0].text;
    EXPECT_TRUE (prompts.prompts[0].text.endsWith ("\n\nDo you really want to proceed?"));
    EXPECT_EQ (prompts.prompts[2].title, "Local data deleted");
    EXPECT_EQ (prompts.prompts[2].text, "Local data has been deleted.");
    EXPECT_TRUE (data.isSymbolicLink());
    EXPECT_EQ (synced.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // Nothing there: no deletion is claimed.
    ASSERT_TRUE (data.deleteFile());
    // With the link removed nothing exists at the path. Both questions are still asked, but the
    // closing box is plain and says there was nothing to delete.
    prompts.prompts.clear();
    prompts.confirmAnswers = { true, true };
    click (k.deleteData);
    ASSERT_EQ (prompts.prompts.size(), 3u);
    EXPECT_FALSE (prompts.prompts[0].text.contains ("link"));
    EXPECT_EQ (prompts.prompts[2].title, "No local data");
    EXPECT_EQ (prompts.prompts[2].text,
               "There is no local data to delete: the folder \"" + data.getFullPathName() + "\" does not exist.");
    EXPECT_EQ (prompts.prompts[2].kind, PromptLayer::Kind::plain);

    // A file of the user's in its place stays.
    ASSERT_TRUE (data.replaceWithText ("the user's own"));
    // A plain file at the data path is not local data, so delete leaves it untouched and says so.
    prompts.confirmAnswers = { true, true };
    click (k.deleteData);
    EXPECT_EQ (prompts.prompts.back().title, "Local data not deleted");
    EXPECT_EQ (prompts.prompts.back().text,
               "\"" + data.getFullPathName() + "\" is no folder of local data, so it has been left as it is.");
    EXPECT_EQ (data.loadFileAsString(), "the user's own");
}

// A named pipe chosen as the package is refused as not a file, without hanging the import.
TEST_F (SettingsOverlayTest, AChosenPackageThatIsANamedPipeIsTurnedAwayInItsBox)
{
    auto& p = open();
    const auto pipe = root.getChildFile ("package.zip");
    // Mode 0600 lets only this user read and write the pipe.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto before = HostilePackages::snapshot (DataFolder::getFolder());

    prompts.fileAnswer = pipe;
    {
        // The watch reports the click as hung if it does not return in time, e.g. if the import
        // tried to read the pipe and waited for a writer.
        const SpecialFiles::HangWatch watch ("Importing a named pipe through the settings page");
        click (p.getControls().importZip);
    }

    ASSERT_FALSE (prompts.prompts.empty());
    EXPECT_EQ (prompts.prompts.back().title, "Opening file failed");
    EXPECT_TRUE (prompts.prompts.back().text.contains ("it is a named pipe, not a file")) << prompts.prompts.back().text;
    EXPECT_EQ (HostilePackages::snapshot (DataFolder::getFolder()), before);
}

// On a filling disk, an export fails without damaging an earlier package. A package that import
// would refuse is never exported, and an import into a blocked path changes nothing.
TEST_F (SettingsOverlayTest, ANearlyFullDiskIsToldInTheLocalDataBoxes)
{
    auto& p = open();
    auto& k = p.getControls();
    const auto data = DataFolder::getFolder();
    const auto package = root.getChildFile ("exported.zip");
    ASSERT_TRUE (package.replaceWithText ("an earlier package"));

    // The export fails instead of calling a cut package complete.
    prompts.fileAnswer = package;
    {
        // The disk stays filled only while disk is alive, so the export runs out of space inside
        // this block and later steps have room again.
        FillingDisk disk (1000);
        click (k.exportZip);
    }

    ASSERT_FALSE (prompts.prompts.empty());
    EXPECT_EQ (prompts.prompts.back().title, "Local data export failed");
    EXPECT_EQ (prompts.prompts.back().kind, PromptLayer::Kind::warning);
    EXPECT_TRUE (prompts.prompts.back().text.contains ("No space left on device")) << prompts.prompts.back().text;
    // The earlier package at the chosen path is still intact, so the failed export did not
    // overwrite it.
    EXPECT_EQ (package.loadFileAsString(), "an earlier package");

    // Nor is a package written that the import would turn away.
    const auto broken = data.getChildFile ("Other Plugin.conf");
    // A configuration file that is not complete markup makes the export refuse, naming the file,
    // before any package is written.
    ASSERT_TRUE (broken.replaceWithText ("<SableMoorLabs><cut"));
    click (k.exportZip);
    EXPECT_EQ (prompts.prompts.back().title, "Local data export refused");
    EXPECT_TRUE (prompts.prompts.back().text.contains ("Other Plugin.conf")) << prompts.prompts.back().text;
    EXPECT_EQ (package.loadFileAsString(), "an earlier package");
    ASSERT_TRUE (broken.deleteFile());

    // A package to import, and a file of the user's where the data folder belongs.
    click (k.exportZip);
    // Once the broken file is gone the export succeeds. Its package is the one imported below.
    ASSERT_EQ (prompts.prompts.back().title, "Local data export complete");
    // The data folder is swapped for a user's plain file. The import cannot put data there and
    // must leave the file as it was.
    ASSERT_TRUE (data.deleteRecursively());
    ASSERT_TRUE (data.replaceWithText ("the user's own file"));

    click (k.importZip);
    EXPECT_EQ (prompts.prompts.back().title, "Local data import failed");
    EXPECT_TRUE (prompts.prompts.back().text.contains (data.getFullPathName())) << prompts.prompts.back().text;
    EXPECT_TRUE (prompts.prompts.back().text.endsWith ("Nothing has been changed.")) << prompts.prompts.back().text;
    EXPECT_EQ (data.loadFileAsString(), "the user's own file");
}

// Import, failed imports and delete on a data folder that is a mount point, both directly and
// through a link.
TEST_F (SettingsOverlayTest, AMountedDataFolderIsImportedIntoAndDeletedAndEachFailedImportSaysWhy)
{
    using HostilePackages::snapshot;

    struct Kind
    {
        const char* what;
        bool linked;
    };

    for (const auto& kind : { Kind { "a mount point", false }, Kind { "a link to a mount point", true } })
    {
        SCOPED_TRACE (kind.what);
        // Each kind needs a fresh data folder and processor, so the fixture's teardown and setup
        // are run by hand at the start of each pass.
        TearDown();
        SetUp();
        auto& p = open();
        auto& k = p.getControls();

        if (kind.linked)
        {
            ASSERT_NO_FATAL_FAILURE (linkDataFolderToSyncedFolder());
        }

        const auto data = DataFolder::getFolder();
        // content is where the files really live: the synced folder when the data folder is a
        // link, else the data folder itself.
        const auto content = kind.linked ? syncedFolder() : data;
        const auto backup = root.getChildFile ("Sable Moor Labs.old");
        ASSERT_TRUE (content.getChildFile ("presets/Other Plugin.conf").create());
        ASSERT_TRUE (content.getChildFile ("presets/Other Plugin.conf").replaceWithText ("<SableMoorLabs/>"));
        // The mount lasts to the end of the pass, so every step below sees content as a mount
        // point.
        const MountedFolder mount ({ content });

        const auto package = root.getChildFile ("exported.zip");
        prompts.fileAnswer = package;
        click (k.exportZip);
        ASSERT_EQ (prompts.prompts.back().title, "Local data export complete") << prompts.prompts.back().text;
        const auto exported = snapshot (content);
        ASSERT_TRUE (content.getChildFile ("global.conf").replaceWithText ("<SableMoorLabs/>"));
        const auto changed = snapshot (content);

        // Imported: the package's data in the folder, which stays; the previous
        // in the backup. (The previous entries, put aside in the folder, go
        // after the import has returned.)
        click (k.importZip);
        // Waits for the entries put aside during the import to be removed, so the snapshots below
        // see the final state.
        FolderRemoval::finish();
        EXPECT_EQ (prompts.prompts.back().title, "Local data import complete") << prompts.prompts.back().text;
        EXPECT_EQ (snapshot (content), exported);
        EXPECT_EQ (snapshot (backup), changed);
        EXPECT_EQ (data.isSymbolicLink(), kind.linked);

        // An entry that is a mount point of its own cannot be put aside: nothing changes.
        {
            // A second mount on presets makes that entry impossible to move aside. The import
            // reports the busy device, restores the previous data and leaves content and backup as
            // they were.
            const MountedFolder nested ({ content, content.getChildFile ("presets") });
            click (k.importZip);
        }

        EXPECT_EQ (prompts.prompts.back().title, "Local data import failed");
        EXPECT_EQ (prompts.prompts.back().kind, PromptLayer::Kind::warning);
        EXPECT_TRUE (prompts.prompts.back().text.startsWith ("The imported data could not be put in place. The previous "
                                                             "local data has been restored.\n\n"))
            << prompts.prompts.back().text;
        EXPECT_TRUE (prompts.prompts.back().text.contains ("Device or resource busy")) << prompts.prompts.back().text;
        EXPECT_EQ (snapshot (content), exported);
        EXPECT_EQ (snapshot (backup), changed);

        // No room for the backup's copy: nothing changes.
        {
            // The disk is filled to leave no room for the backup copy. The failure names the
            // backup path and the lack of space, and nothing changes.
            FillingDisk disk (package.getSize() + 10);
            click (k.importZip);
        }

        EXPECT_EQ (prompts.prompts.back().title, "Local data import failed");
        EXPECT_TRUE (prompts.prompts.back().text.startsWith ("The current local data could not be backed up to \""
                                                             + backup.getFullPathName() + "\": "))
            << prompts.prompts.back().text;
        EXPECT_TRUE (prompts.prompts.back().text.contains ("No space left on device")) << prompts.prompts.back().text;
        EXPECT_TRUE (prompts.prompts.back().text.endsWith ("Nothing has been changed.")) << prompts.prompts.back().text;
        EXPECT_EQ (snapshot (content), exported);
        EXPECT_EQ (snapshot (backup), changed);

        // Deleted: the mount point stays, empty.
        prompts.confirmAnswers = { true, true };
        click (k.deleteData);
        EXPECT_EQ (prompts.prompts.back().title, "Local data deleted") << prompts.prompts.back().text;
        // Delete empties the mounted folder but keeps the folder itself, and the link too in the
        // linked case.
        EXPECT_TRUE (content.isDirectory());
        EXPECT_EQ (content.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (data.isSymbolicLink(), kind.linked);
    }
}
