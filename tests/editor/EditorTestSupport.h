#pragma once

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "editor/base/SableMoorLabsEditor.h"
#include "overlays/base/AbstractOverlay.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Ctrl+V, as the editor's key handler sees it.
inline const juce::KeyPress ctrlV ('v', juce::ModifierKeys::ctrlModifier, 0);

// Every parameter's value text, in index order.
inline std::vector<juce::String> valueTexts (ParamController& controller)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < controller.getParameters().size(); ++i)
        texts.push_back (controller.getParameters()[i].getText());
    return texts;
}

// The inline help as the editor base sees it: an overlay that records the
// help areas it is given.
class RecordingHelpOverlay final : public AbstractOverlay,
                                   public HelpAreaSink
{
public:
    struct Area
    {
        juce::Rectangle<int> bounds;
        juce::String key;
        int side;
    };

    void clearHelpAreas() override { areas.clear(); }
    void addHelpArea (juce::Rectangle<int> bounds, const juce::String& key, int side) override
    {
        areas.push_back ({ bounds, key, side });
    }

    std::vector<Area> areas;
};

// The settings page as the editor sees it: it sends the requests a test
// gives it and records the update status it is handed.
class FakeSettingsPage final : public WindowOverlay,
                               public UpdateStatusSink
{
public:
    FakeSettingsPage() : WindowOverlay ("SETTINGS") { setSize (200, 100); }

    void updateStatusText (const juce::String& errorText) override { statusTexts.push_back (errorText); }

    void send (OverlayRequest request) { sendRequest (std::move (request)); }

    std::vector<juce::String> statusTexts;
};

// The editor base as a product would use it, with the hooks the later
// surfaces fill in replaced by recording stand-ins.
class TestEditor final : public SableMoorLabsEditor
{
public:
    // Like a product editor, it applies the stored scale at the end of its
    // construction unless told not to (to look at what the base read). With
    // an update check configuration (a loopback endpoint), its version
    // queries go out; otherwise they are only counted.
    using SableMoorLabsEditor::handleRequest;

    explicit TestEditor (SableMoorLabsAudioProcessor& p, bool applyStoredScale = true,
                         UpdateCheck::Config updateCheckConfig = {})
        : SableMoorLabsEditor (p, updateCheckConfig),
          queriesGoOut (updateCheckConfig.endpoint.isNotEmpty())
    {
        // One knob bound to "mix", as a product binds its controls.
        mixSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        getBindings().bindSlider (mixSlider, KvlHalyardAudioProcessor::mix);
        addAndMakeVisible (mixSlider);

        if (applyStoredScale)
            setUIScale (scale);
    }

    void resized() override
    {
        SableMoorLabsEditor::resized();
        mixSlider.setBounds (20, getToolbarHeight() + 20, 80, 80);
    }

    // Stops the timer thread, so a test can run frames itself.
    void stopFrames() { timerThread.stopThread (WaitLimits::hangMs()); }

    void frameTick() override
    {
        ++frames;
        SableMoorLabsEditor::frameTick();
    }

    void openSettingsPage() override
    {
        ++settingsPageRequests;
        auto page = std::make_unique<FakeSettingsPage>();
        settingsPage = page.get();
        showOverlayInDialog (std::move (page));
    }

    std::unique_ptr<AbstractOverlay> createHelpOverlay() override
    {
        if (useInlineHelp)
            return SableMoorLabsEditor::createHelpOverlay();

        auto help = std::make_unique<RecordingHelpOverlay>();
        helpOverlay = help.get();
        return help;
    }

    void checkForUpdates() override
    {
        ++updateChecks;

        if (queriesGoOut)
            SableMoorLabsEditor::checkForUpdates();
    }

    void applySliderSettings (int mode, int sensitivity, int increment) override
    {
        sliderSettings.push_back ({ mode, sensitivity, increment });
        SableMoorLabsEditor::applySliderSettings (mode, sensitivity, increment);
    }

    struct SliderSettings
    {
        int mode, sensitivity, increment;
    };

    int baseWidthForTest() const { return baseWidth; }
    int baseHeightForTest() const { return baseHeight; }

    BetterSlider mixSlider;
    const bool queriesGoOut;
    // The real inline help instead of the recording stand-in.
    bool useInlineHelp = false;
    int frames = 0;
    int settingsPageRequests = 0;
    int updateChecks = 0;
    std::vector<SliderSettings> sliderSettings;
    FakeSettingsPage* settingsPage = nullptr;
    RecordingHelpOverlay* helpOverlay = nullptr;
};

// A menu as lines: "id text" with " [off]" for a disabled item and " [x]"
// for a ticked one, "---" for a separator and "# text" for a section header.
std::vector<juce::String> describeMenu (const juce::PopupMenu& menu);

// A click released on the banner's text, as the user's would be.
void clickBannerText (InfoBanner& banner);

// A fresh data folder, the fakes of the outside world, and helpers to build
// processors and editors shown on the (virtual) desktop.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A processor whose editor is shown on the desktop; the editor's timer
    // runs unless the test stops it.
    TestEditor& openEditor (KvlHalyardAudioProcessor& processor, bool applyStoredScale = true,
                            UpdateCheck::Config updateCheckConfig = {});
    void closeEditor (TestEditor& editor);

    // A product processor kept until the test ends.
    KvlHalyardAudioProcessor& makeProcessor();

    // Runs frames until the editor has delivered n more.
    bool runFrames (TestEditor& editor, int n);

    static juce::String readSetting (ParamController& controller, const juce::String& section, const juce::String& key);

    RecordingLauncher launcher;
    RecordingPrompts prompts;
    LocalClipboard clipboard;
    std::vector<std::unique_ptr<KvlHalyardAudioProcessor>> processors;
    std::vector<std::unique_ptr<TestEditor>> editors;
};
