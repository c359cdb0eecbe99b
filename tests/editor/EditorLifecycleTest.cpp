#include "tests/editor/EditorTestSupport.h"

#include "editor/base/FrameTimerThread.h"
#include "editor/base/LiveEditorRegistry.h"

// The editor's life: the frame timer, the live-editor registry, the curtain,
// the default look-and-feel and repeated opening and closing.

namespace
{
class CountingClient final : public FrameClient
{
public:
    void deliverFrame() override { ++frames; }
    int frames = 0;
};
} // namespace

TEST_F (EditorTest, CurtainCoversTheFirstFrames)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();
    auto& curtain = editor.getCurtain();

    struct Step
    {
        int tick;
        bool covered;
        float alpha;
    };

    for (const auto& step : { Step { 1, true, 1.0f }, Step { 2, true, 1.0f }, Step { 3, true, 0.5f },
                              Step { 4, false, 0.5f }, Step { 5, false, 0.5f } })
    {
        editor.frameTick();
        EXPECT_EQ (editor.getTickCount(), step.tick);
        EXPECT_EQ (curtain.getParentComponent() == &editor, step.covered) << step.tick;
        EXPECT_NEAR (curtain.getAlpha(), step.alpha, 0.01f) << step.tick; // kept as 8 bits
    }

    EXPECT_EQ (curtain.getBounds(), editor.getLocalBounds());

    for (int i = 0; i < 100; ++i)
        editor.frameTick();
    EXPECT_EQ (editor.getTickCount(), 50) << "the count stops at 50";
}

TEST_F (EditorTest, FramesArriveWhileTheEditorLivesAndNeverAfter)
{
    const int before = LiveEditorRegistry::size();
    auto& editor = openEditor (makeProcessor());
    EXPECT_EQ (LiveEditorRegistry::size(), before + 1);
    EXPECT_TRUE (runFrames (editor, 3));

    // A frame message that is still on its way when its editor goes.
    FrameMessage::Ptr late (new FrameMessage (editor.getFrameSerial()));
    const auto serial = editor.getFrameSerial();
    EXPECT_EQ (editor.getFramesInDelivery(), 0);

    closeEditor (editor);
    EXPECT_FALSE (LiveEditorRegistry::contains (serial));
    EXPECT_EQ (LiveEditorRegistry::size(), before);

    late->messageCallback();
    EXPECT_TRUE (late->delivered.wait (0)) << "the timer thread is woken all the same";
}

TEST_F (EditorTest, FrameTimerPacesItsClientAndStopsCleanly)
{
    CountingClient client;
    LiveEditorRegistry::add (client);

    FrameTimerThread timer;
    timer.setClient (&client, 10);
    timer.startThread();

    EXPECT_TRUE (MessagePump::runUntil ([&] { return client.frames >= 5; }));
    EXPECT_GT (FrameTimerThread::getLastFrameTime(), 0u);
    EXPECT_EQ (client.getFramesInDelivery(), 0);

    EXPECT_TRUE (timer.stopThread (WaitLimits::hangMs()));
    LiveEditorRegistry::remove (client);

    // Whatever was still queued finds the client gone.
    const int frames = client.frames;
    MessagePump::run (50);
    EXPECT_EQ (client.frames, frames);
}

TEST_F (EditorTest, ManyEditorsOpenAndCloseOnSeveralProcessors)
{
    const int before = LiveEditorRegistry::size();
    std::vector<KvlHalyardAudioProcessor*> ps { &makeProcessor(), &makeProcessor(), &makeProcessor() };

    for (int round = 0; round < 4; ++round)
    {
        std::vector<TestEditor*> open;
        for (auto* p : ps)
            open.push_back (&openEditor (*p));

        EXPECT_EQ (LiveEditorRegistry::size(), before + 3);

        for (auto* e : open)
            EXPECT_TRUE (runFrames (*e, 2)) << "round " << round;

        // Close in a different order each round, one with a dialog and a banner open.
        open[(size_t) round % 3]->handleMenuResult (7);
        open[(size_t) (round + 1) % 3]->showInfoBanner (juce::Colours::white, "x", {}, 0);
        std::rotate (open.begin(), open.begin() + round % 3, open.end());

        for (auto* e : open)
        {
            EXPECT_TRUE (e->getTimerThread().isThreadRunning());
            closeEditor (*e);
        }

        EXPECT_EQ (LiveEditorRegistry::size(), before) << "round " << round;
    }
}

TEST_F (EditorTest, TheDefaultLookAndFeelPassesToAnotherLiveEditor)
{
    auto& first = openEditor (makeProcessor());
    auto* firstDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    auto& second = openEditor (makeProcessor());
    auto* secondDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_NE (firstDefault, secondDefault) << "each editor makes its own overlay look the default";

    closeEditor (second);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), firstDefault);

    // Closing an editor whose look is not the default leaves the default alone.
    auto& third = openEditor (makeProcessor());
    auto* thirdDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    closeEditor (first);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), thirdDefault);

    closeEditor (third);
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), thirdDefault);
}

TEST_F (EditorTest, ControlParameterIndexOfBoundAndOtherComponents)
{
    auto& editor = openEditor (makeProcessor());
    editor.stopFrames();

    juce::ToggleButton bound;
    editor.addAndMakeVisible (bound);
    editor.addControlParameter (bound, 6);
    EXPECT_EQ (editor.getControlParameterIndex (bound), 6);

    bound.setVisible (false);
    EXPECT_EQ (editor.getControlParameterIndex (bound), -1) << "only while showing";
    EXPECT_EQ (editor.getControlParameterIndex (editor.getToolbarButtons().undo), -1);
}
