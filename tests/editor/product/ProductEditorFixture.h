#pragma once

#include "core/controller/ParamController.h"
#include "core/presets/ParamManager.h"
#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "overlays/help/HelpAreaList.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RecordingServices.h"
#include "tests/common/WaitLimits.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// What the desktop says about the foreground window, as a test scripts it.
struct ScriptedForeground
{
    ForegroundOwner owner = ForegroundOwner::none;
};

class ScriptedForegroundProbe final : public ForegroundWindowProbe
{
public:
    explicit ScriptedForegroundProbe (std::shared_ptr<ScriptedForeground> s) : state (std::move (s)) {}
    ForegroundOwner getForegroundOwner() override { return state->owner; }

private:
    std::shared_ptr<ScriptedForeground> state;
};

// The help areas an editor registers, in their order.
class RecordingHelpAreas final : public HelpAreaSink
{
public:
    void clearHelpAreas() override { list.clear(); }
    void addHelpArea (juce::Rectangle<int> bounds, const juce::String& key, int side) override
    {
        list.add (bounds, key, side);
    }

    // The first area registered under the key; nothing for none.
    [[nodiscard]] std::optional<HelpArea> find (const juce::String& key) const
    {
        for (int i = 0; i < list.size(); ++i)
            if (list.get (i).key == key)
                return list.get (i);

        return std::nullopt;
    }

    HelpAreaList list;
};

// The product editor with its frame timer stopped, so that a test runs its
// frames itself, one at a time.
class FramelessProductEditor final : public KvlHalyardAudioProcessorEditor
{
public:
    FramelessProductEditor (KvlHalyardAudioProcessor& p, std::shared_ptr<ScriptedForeground> foreground)
        : KvlHalyardAudioProcessorEditor (p, std::make_unique<ScriptedForegroundProbe> (std::move (foreground)))
    {
        timerThread.stopThread (WaitLimits::hangMs());
    }

    [[nodiscard]] bool isTimerRunning() const { return timerThread.isThreadRunning(); }
    [[nodiscard]] int getTimerWaitMs() const { return timerThread.getWaitMs(); }
};

// A fresh data folder and a real product processor; the editor goes on the
// (virtual) desktop.
class ProductEditorTest : public ::testing::Test
{
protected:
    using P = KvlHalyardAudioProcessor;

    void SetUp() override;
    void TearDown() override;

    FramelessProductEditor& openEditor();
    void closeEditor();

    // Runs the editor's frame n times.
    void tick (int n = 1);

    ParamController& controller() { return processor->getParamController(); }
    Parameter& param (int index) { return controller().getParameters()[index]; }
    juce::String readSetting (const juce::String& section, const juce::String& key);

    // A mouse event on the editor at a position in its coordinates.
    juce::MouseEvent mouseAt (juce::Point<int> position, juce::ModifierKeys mods) const;

    // Nothing leaves the test process: browser, prompts and clipboard are recorded.
    RecordingLauncher launcher;
    RecordingPrompts prompts;
    LocalClipboard clipboard;

    std::shared_ptr<ScriptedForeground> foreground = std::make_shared<ScriptedForeground>();
    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<FramelessProductEditor> editor;
};
