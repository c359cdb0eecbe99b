#include "editor/product/KvlHalyardAudioProcessorEditor.h"
#include "plugin/KvlHalyardAudioProcessor.h"
#include "tests/common/AudioFeeder.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/plots/support/PlotRest.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <mutex>

// The product editor shown on a processor that the host does not play: its
// frame tick keeps running a hundred times a second, but once its first
// frames and fades are done the display renders nothing. A parameter change
// from the host, a resize and played audio each bring the frames that show
// them, and the display rests again afterwards. Frames are counted where the
// plot renders them. Each test runs on an X server of its own: the display
// draws a frame whenever its window is exposed, which another test program's
// window passing over it on the shared server would do at any time.

namespace
{
using P = KvlHalyardAudioProcessor;

juce::AudioProcessorParameter* hostParameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* p : processor.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

struct EditorAtRest : ::testing::Test
{
    void SetUp() override
    {
        // The test's first process only starts the one on the X server of its own.
        if (! OwnXServer::isThisProcessOnIt())
            return;

        TestDataFolder::makeFresh();
        processor = std::make_unique<KvlHalyardAudioProcessor>();
        created.reset (processor->createEditorIfNeeded());
        editor = dynamic_cast<KvlHalyardAudioProcessorEditor*> (created.get());
        ASSERT_NE (editor, nullptr);

        editor->getDisplay().getPlot().setFrameCallback ([state = last] (const LineShaderUniforms& u) {
            const std::lock_guard<std::mutex> guard (state->lock);
            state->uniforms = u;
        });

        PlotRest::moveToCorner (*editor);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (MessagePump::runUntil ([this] { return frames() > 0; })) << "no first frame";
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->getDisplay().getPlot().setFrameCallback ({});
            processor->editorBeingDeleted (editor);
        }

        created.reset();
        processor.reset();
    }

    int frames() const { return editor->getDisplay().getPlot().getRenderedFrameCount(); }

    LineShaderUniforms lastUniforms() const
    {
        const std::lock_guard<std::mutex> guard (last->lock);
        return last->uniforms;
    }

    // Runs the editor until its display rendered nothing for half a second
    // while the frame tick went on; the frames rendered until then. After a
    // change that brings frames, the first of them is waited for before any
    // quiet stretch counts (on a busy machine it may come later than the
    // stretch is long). The limit only guards against a hang: there the
    // display's fades and its settling after the audio stops take many times
    // as long as at rest (each frame steps them at most so far), so it is a
    // base of two minutes for the suite's hang bound (tests/common/WaitLimits.h).
    std::optional<int> framesUntilRest (bool afterAFrame = false)
    {
        const int start = frames();

        if (afterAFrame && ! MessagePump::runUntil ([&] { return frames() > start; }))
            return std::nullopt;

        const auto rest = PlotRest::waitFor (editor->getDisplay().getPlot(), 500, 120000);
        return rest.has_value() ? std::optional<int> (*rest - start) : std::nullopt;
    }

    struct LastFrame
    {
        std::mutex lock;
        LineShaderUniforms uniforms;
    };

    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> created;
    KvlHalyardAudioProcessorEditor* editor = nullptr;
    std::shared_ptr<LastFrame> last = std::make_shared<LastFrame>();
};
} // namespace

TEST_F (EditorAtRest, WithoutAudioTheDisplayRendersNothing)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (framesUntilRest().has_value()) << "the display never came to rest";

    // Of up to six stretches of a second in which the frame tick ran on (at
    // least 20 ticks: a busy machine stretches them), one must be quiet.
    int fewest = std::numeric_limits<int>::max();
    int ticks = 0;

    for (int attempt = 0; attempt < 6 && fewest > 0; ++attempt)
    {
        const int ticksBefore = editor->getFrameCount();
        const int before = frames();
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (MessagePump::runUntil ([&] {
            return juce::Time::getMillisecondCounter() - start >= 1000 && editor->getFrameCount() - ticksBefore > 20;
        })) << "the frame tick stopped";
        fewest = std::min (fewest, frames() - before);
        ticks = editor->getFrameCount() - ticksBefore;
    }

    EXPECT_EQ (fewest, 0);
    EXPECT_GT (ticks, 20) << "the frame tick runs on";
}

TEST_F (EditorAtRest, AHostParameterChangeBringsItsFrames)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (framesUntilRest().has_value());
    auto& out = processor->getParamController().getParameters()[P::analyserOut];
    const bool shown = out.getBoolValue();
    auto* hosted = hostParameterNamed (*processor, out.getName());
    ASSERT_NE (hosted, nullptr);

    hosted->setValueNotifyingHost (shown ? 0.0f : 1.0f);
    const auto fade = framesUntilRest (true);
    ASSERT_TRUE (fade.has_value());
    EXPECT_GT (*fade, 0);
    EXPECT_EQ (lastUniforms().lineAlpha[2], shown ? 0.0f : 1.0f) << "the last frame shows the faded spectrum";

    // Bypass from the host dims the display.
    processor->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto dim = framesUntilRest (true);
    ASSERT_TRUE (dim.has_value());
    EXPECT_GT (*dim, 0);
    EXPECT_NEAR (lastUniforms().lineAlpha[0], 0.4f, 1.0e-6f) << "the filter curve dimmed";
}

TEST_F (EditorAtRest, AResizeBringsItsFrames)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (framesUntilRest().has_value());
    editor->setEditorSize (editor->getWidth() + 120, editor->getHeight() + 60);

    const auto resized = framesUntilRest (true);
    ASSERT_TRUE (resized.has_value());
    EXPECT_GT (*resized, 0);
    const auto plotSize = editor->getDisplay().getPlot().getLocalBounds();
    EXPECT_EQ (lastUniforms().resolution[0], (float) plotSize.getWidth());
    EXPECT_EQ (lastUniforms().resolution[1], (float) plotSize.getHeight());
}

TEST_F (EditorAtRest, AfterTheHostStopsTheDisplayComesToRest)
{
    if (OwnXServer::ranThisTestThere())
        return;

    AudioFeeder feeder (*processor);
    feeder.start();

    // New spectra bring frames while the audio plays.
    const int before = frames();
    EXPECT_TRUE (MessagePump::runUntil ([&] { return frames() - before > 20; }));

    feeder.stop();
    EXPECT_TRUE (framesUntilRest().has_value()) << "the spectrum and its DC mark settle";
}
