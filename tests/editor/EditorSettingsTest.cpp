#include "tests/editor/EditorTestSupport.h"

#include "editor/base/EditorScale.h"
#include "tests/common/TestDataFolder.h"

// What the editor reads from the settings when it is built, what it writes
// back, and how a scale chosen in one editor reaches the others.

TEST_F (EditorTest, ScaleSettingIsReadClampedAndWrittenBackWhenMissing)
{
    struct Case
    {
        const char* stored;  // nullptr: no setting
        float scale;
        const char* afterwards;
    };

    const Case cases[] = {
        { nullptr, 1.0f, "1.0" },   // missing: written with the default
        { "", 1.0f, "1.0" },        // empty counts as missing
        { "1.25", 1.25f, "1.25" },
        { "1,25", 1.25f, "1,25" },  // a decimal comma is read as a point
        { "1.5", 1.5f, "1.5" },
        { "3", 1.5f, "3" },         // clamped to the largest scale
        { "0.5", 1.0f, "0.5" },
        { "big", 1.0f, "big" },     // not a number: 0, clamped to 1.0
    };

    for (const auto& c : cases)
    {
        TestDataFolder::makeFresh();
        KvlHalyardAudioProcessor processor;
        auto& controller = processor.getParamController();

        if (c.stored != nullptr)
            controller.setSetting ("ui_scale", "scale", c.stored);

        TestEditor editor (processor, false);
        EXPECT_FLOAT_EQ (editor.getScale(), c.scale) << (c.stored ? c.stored : "missing");
        EXPECT_EQ (readSetting (controller, "ui_scale", "scale"), c.afterwards) << (c.stored ? c.stored : "missing");
    }
}

TEST_F (EditorTest, FrameRateSettingIsReadClampedAndWrittenBackWhenMissing)
{
    struct Case
    {
        const char* stored;
        int rate, waitMs;
        const char* afterwards;
    };

    const Case cases[] = {
        { nullptr, 25, 40, "25" },
        { "25", 25, 40, "25" },
        { "500", 100, 10, "500" },
        { "2", 5, 200, "2" },
        { "-3", 100, 10, "-3" },   // taken as unsigned: far above the limit
        { "fast", 5, 200, "fast" },
        { "60", 60, 16, "60" },
    };

    for (const auto& c : cases)
    {
        TestDataFolder::makeFresh();
        KvlHalyardAudioProcessor processor;
        auto& controller = processor.getParamController();

        if (c.stored != nullptr)
            controller.setSetting ("refreshRate", "fps", c.stored);

        TestEditor editor (processor);
        const auto label = c.stored ? c.stored : "missing";
        EXPECT_EQ (editor.getFrameRate(), c.rate) << label;
        EXPECT_EQ (editor.getTimerThread().getWaitMs(), c.waitMs) << label;
        EXPECT_TRUE (editor.getTimerThread().isThreadRunning()) << label;
        EXPECT_EQ (readSetting (controller, "refreshRate", "fps"), c.afterwards) << label;
    }
}

TEST_F (EditorTest, SetUIScaleKeepsOnlyTheKnownScalesAndSizesTheEditor)
{
    struct Case
    {
        float requested, scale;
        int toolbar, width, height;
        const char* stored;
    };

    // The test editor's content is 400 x 300 below the toolbar.
    const Case cases[] = {
        { 1.0f, 1.0f, 28, 400, 328, "1.00" },
        { 1.25f, 1.25f, 35, 500, 410, "1.25" },
        { 1.5f, 1.5f, 42, 600, 492, "1.50" },
        { 1.3f, 1.0f, 28, 400, 328, "1.00" },
        { 2.0f, 1.0f, 28, 400, 328, "1.00" },
        { 0.0f, 1.0f, 28, 400, 328, "1.00" },
    };

    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    for (const auto& c : cases)
    {
        editor.setUIScale (c.requested);
        EXPECT_FLOAT_EQ (editor.getScale(), c.scale) << c.requested;
        EXPECT_EQ (editor.getToolbarHeight(), c.toolbar) << c.requested;
        EXPECT_EQ (editor.getWidth(), c.width) << c.requested;
        EXPECT_EQ (editor.getHeight(), c.height) << c.requested;
        EXPECT_EQ (readSetting (processor.getParamController(), "ui_scale", "scale"), c.stored) << c.requested;
    }
}

TEST_F (EditorTest, VersionBookkeepingAfterAnInstall)
{
    struct Case
    {
        const char* installed;     // "current_version"/"version"
        const char* lastReported;  // "last_update_check"/"version"
        const char* latest;
        const char* installedAfter;
        const char* lastReportedAfter;
    };

    const Case cases[] = {
        { nullptr, nullptr, "1.1.0", "1.1.0", "1.1.0" },   // first start
        { "1.0.9", "1.2.0", "1.1.0", "1.1.0", "1.1.0" },   // a new install forgets older reports
        { "1.1.0", "1.2.0", "1.2.0", "1.1.0", "1.2.0" },   // a newer version was reported
        { "1.1.0", nullptr, "1.1.0", "1.1.0", "<missing>" },
    };

    for (const auto& c : cases)
    {
        TestDataFolder::makeFresh();
        KvlHalyardAudioProcessor processor;
        auto& controller = processor.getParamController();

        if (c.installed != nullptr)
            controller.setSetting ("current_version", "version", c.installed);
        if (c.lastReported != nullptr)
            controller.setSetting ("last_update_check", "version", c.lastReported);

        TestEditor editor (processor);
        const auto label = juce::String (c.installed ? c.installed : "none") + "/" + (c.lastReported ? c.lastReported : "none");
        EXPECT_EQ (editor.getLatestVersion(), c.latest) << label;
        EXPECT_FALSE (editor.isUpdateAvailable()) << label;
        EXPECT_EQ (readSetting (controller, "current_version", "version"), c.installedAfter) << label;
        EXPECT_EQ (readSetting (controller, "last_update_check", "version"), c.lastReportedAfter) << label;
    }
}

TEST_F (EditorTest, AScaleChosenInOneEditorReachesTheOthers)
{
    auto& first = openEditor (makeProcessor());
    auto& second = openEditor (makeProcessor());

    first.setUIScale (1.25f);
    EXPECT_TRUE (MessagePump::runUntil ([&] { return second.getScale() == 1.25f; }));
    EXPECT_EQ (second.getHeight(), 410);

    // An edit by hand to a scale the editors do not know settles on 1.0 everywhere.
    first.getController().setSetting ("ui_scale", "scale", "2.0");
    EXPECT_TRUE (MessagePump::runUntil ([&] { return first.getScale() == 1.0f && second.getScale() == 1.0f; }));
    EXPECT_TRUE (MessagePump::runUntil ([&]
    {
        return readSetting (first.getController(), "ui_scale", "scale") == "1.00";
    }));
}

TEST_F (EditorTest, SliderFeelFollowsTheGlobalSettings)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    // The first frame always applies the slider feel.
    editor.frameTick();
    ASSERT_EQ (editor.sliderSettings.size(), 1u);
    EXPECT_EQ (editor.sliderSettings[0].sensitivity, 100);

    editor.frameTick();
    EXPECT_EQ (editor.sliderSettings.size(), 1u) << "nothing changed, nothing applied";

    auto& globals = processor.getGlobalParams();
    auto& sensitivity = globals[GlobalParamList::mouseSensitivity];
    sensitivity.setValueNormalised (sensitivity.normalise (40.0), true, ParameterChangeBits::allValueBits);
    processor.getParamController().setSetting ("sliderIncrement", "mode", "1");
    editor.frameTick();

    ASSERT_EQ (editor.sliderSettings.size(), 2u);
    EXPECT_EQ (editor.sliderSettings[1].sensitivity, 40);
    EXPECT_EQ (editor.sliderSettings[1].increment, 1);
}

TEST_F (EditorTest, UpdateQueryStartsOnceAtTheThirtiethFrameWhenAllowed)
{
    for (const bool allowed : { true, false })
    {
        auto& processor = makeProcessor();
        auto& checkForUpdate = processor.getGlobalParams()[GlobalParamList::checkForUpdate];
        checkForUpdate.setValueNormalised (allowed ? 1.0f : 0.0f, true, ParameterChangeBits::allValueBits);

        auto& editor = openEditor (processor);
        editor.stopFrames();

        for (int i = 0; i < 29; ++i)
            editor.frameTick();
        EXPECT_EQ (editor.updateChecks, 0);

        for (int i = 0; i < 40; ++i)
            editor.frameTick();
        EXPECT_EQ (editor.updateChecks, allowed ? 1 : 0);
    }
}

TEST_F (EditorTest, GlobalSettingsSavedElsewhereReachTheSlidersWithinASecond)
{
    auto& processor = makeProcessor();
    auto& editor = openEditor (processor);
    editor.stopFrames();

    juce::int64 now = 1'000'000;
    processor.getGlobalParams().setClock ([&now] { return now; });
    editor.frameTick();
    const auto applied = editor.sliderSettings.size();

    // Another instance (or another plug-in format) saves a new sensitivity.
    GlobalParamList elsewhere;
    elsewhere.setFile();
    auto& sensitivity = elsewhere[GlobalParamList::mouseSensitivity];
    sensitivity.setValueNormalised (sensitivity.normalise (150.0), true, ParameterChangeBits::allValueBits);
    ASSERT_TRUE (elsewhere.save());

    now += 500;
    editor.frameTick();
    EXPECT_EQ (editor.sliderSettings.size(), applied) << "the file is looked at once per second at most";

    now += 600;
    editor.frameTick();
    ASSERT_EQ (editor.sliderSettings.size(), applied + 1);
    EXPECT_EQ (editor.sliderSettings.back().sensitivity, 150);
}
