// When the bypass switch acts: both edges of its cross-fade start in the block
// that carries the switch, wherever in the engine's round of parameter
// updates that block falls and whichever path set the switch.
//
// Two processors run the same signal block by block through the host's float
// entry; one of them is switched, the other is not. The first sample where
// their outputs part is where the switch was first heard.

#include "plugin/KvlHalyardAudioProcessor.h"
#include "core/params/Parameter.h"
#include "tests/common/FreshSettingsTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using P = KvlHalyardAudioProcessor;

constexpr double fadeTestRate = 44100.0;
// One block per step of the round in which the audio thread pushes one
// parameter per 32 samples: the table below can then name every step.
constexpr int fadeTestBlock = 32;
constexpr int roundSteps = P::numParameters;
// Leaving bypass holds the dry signal for the linear-phase crossover's
// latency (in both phase modes) before the fade moves: 6615 samples at 44.1 kHz.
constexpr int holdOnLeaving = 6615;

// Multiples of 2^-12, so mid and side and their sum come back exactly and
// the dry signal of the fade equals the bypassed output sample for sample:
// only the fade itself can make the two processors part. A 30 Hz side that
// the crossover takes away and a 1 kHz mid.
float fadeTestSample (int channel, int index)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double side = 0.45 * std::sin (twoPi * 30.0 * index / fadeTestRate + 0.4);
    const double mid = 0.3 * std::sin (twoPi * 1000.0 * index / fadeTestRate);
    return (float) (std::round (4096.0 * (channel == 0 ? mid + side : mid - side)) / 4096.0);
}

// One processor driven as a host drives it, recording what comes out.
struct FadeTestInstance
{
    FadeTestInstance()
    {
        processor->setRateAndBufferSizeDetails (fadeTestRate, fadeTestBlock);
    }

    Parameter& bypass() { return processor->getParamController().getParameters()[P::bypass]; }

    // The host's bypass switch, as JUCE's wrappers set it before a block.
    void setHostBypass (bool on) { processor->getBypassParameter()->setValue (on ? 1.0f : 0.0f); }

    // Processing starts with the bypass fade resting on the given side: the
    // first block (block 0 of the output) takes the switch up, and the engine,
    // reset as preparing leaves it, puts the fade at its end. The round of
    // parameter updates started with block 0.
    void startAtRest (bool bypassed)
    {
        bypass().setValue (bypassed ? 1.0 : 0.0, true);
        processor->prepareToPlay (fadeTestRate, fadeTestBlock);
        runBlocks (1);
        processor->getEngine().reset();
    }

    // The step of the round in which the next block falls.
    int nextRoundStep() { return (processor->getParameterFlusher().getCounter() / fadeTestBlock) % roundSteps; }

    void runBlocks (int count)
    {
        juce::AudioBuffer<float> block (2, fadeTestBlock);
        juce::MidiBuffer midi;

        for (int b = 0; b < count; ++b)
        {
            const int start = (int) left.size();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < fadeTestBlock; ++i)
                    block.setSample (c, i, fadeTestSample (c, start + i));

            processor->processBlock (block, midi);

            for (int i = 0; i < fadeTestBlock; ++i)
            {
                left.push_back (block.getSample (0, i));
                right.push_back (block.getSample (1, i));
            }
        }
    }

    int blocksRun() const { return (int) left.size() / fadeTestBlock; }

    std::unique_ptr<P> processor = std::make_unique<P>();
    std::vector<float> left, right;
    juce::MemoryBlock savedState;
    std::optional<int> savedSlot;
};

// The first sample at which the two outputs differ, or nothing.
std::optional<int> firstDifference (const FadeTestInstance& a, const FadeTestInstance& b)
{
    for (size_t i = 0; i < a.left.size() && i < b.left.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return (int) i;

    return std::nullopt;
}

enum class Edge
{
    enter,            // from the processed sound at rest
    leaveDuringFade,  // a few blocks after entering, its fade still running
    leaveFromRest,    // from bypass at rest: the hold, then the fade
};

const char* edgeName (Edge edge)
{
    switch (edge)
    {
        case Edge::enter: return "entering bypass";
        case Edge::leaveDuringFade: return "leaving bypass while its fade runs";
        case Edge::leaveFromRest: return "leaving bypass at rest";
    }

    return "?";
}

bool isLeaving (Edge edge) { return edge != Edge::enter; }

// Where the switch must first be heard: in the block that carries it, or as
// many samples later as leaving bypass at rest holds the dry signal.
int heardFrom (Edge edge, int carryingBlock)
{
    return carryingBlock * fadeTestBlock + (edge == Edge::leaveFromRest ? holdOnLeaving : 0);
}

// Long enough to hear a switch that came a whole round late.
int blocksToHear (Edge edge)
{
    return (edge == Edge::leaveFromRest ? holdOnLeaving / fadeTestBlock : 0) + roundSteps + 2;
}

// The switched output first differs from the kept one where the edge must
// first be heard, within the block that carries the switch.
void expectHeardFromTheCarryingBlock (const FadeTestInstance& switched, const FadeTestInstance& kept, Edge edge,
                                      int carryingBlock)
{
    const auto first = firstDifference (switched, kept);
    const int from = heardFrom (edge, carryingBlock);

    if (! first.has_value())
    {
        ADD_FAILURE() << "the switch was never heard";
        return;
    }

    EXPECT_GE (*first, from);
    EXPECT_LT (*first, from + fadeTestBlock) << "heard " << (*first - from) << " samples after the block that carries it";
}

// The host's audio thread inside a block: it holds the processor's callback
// lock, so a message-thread flush that only tries the lock pushes nothing.
class BlockUnderWay
{
public:
    explicit BlockUnderWay (juce::AudioProcessor& processor)
        : thread ([this, &processor]
                  {
                      const juce::ScopedLock held (processor.getCallbackLock());
                      holding = true;
                      while (! done)
                          std::this_thread::yield();
                  })
    {
        while (! holding)
            std::this_thread::yield();
    }

    ~BlockUnderWay()
    {
        done = true;
        thread.join();
    }

private:
    std::atomic<bool> holding { false }, done { false };
    std::thread thread;
};
} // namespace

//==============================================================================
// For every step of the parameter round the change can land in, entering and
// leaving bypass through the host's switch are heard from the block that
// carries the change on (leaving bypass at rest after its hold). One
// processor is left unswitched for all the steps of an edge.
TEST (BypassFade, BothEdgesStartInTheBlockThatCarriesTheSwitchAtEveryStepOfTheRound)
{
    // Carrying blocks roundSteps ... 2 * roundSteps - 1 fall on steps 0 ... 16.
    const int firstCarryingBlock = roundSteps;
    // Leaving while the fade runs: bypass went on a few blocks before, well
    // within its fade of 0.25 s.
    const int enteringBlock = firstCarryingBlock - 3;

    for (const auto edge : { Edge::enter, Edge::leaveDuringFade, Edge::leaveFromRest })
    {
        const auto startRun = [edge] (FadeTestInstance& instance)
        {
            instance.startAtRest (edge == Edge::leaveFromRest);

            if (edge == Edge::leaveDuringFade)
            {
                instance.runBlocks (enteringBlock - instance.blocksRun());
                instance.setHostBypass (true);
            }
        };

        FadeTestInstance kept;
        startRun (kept);
        kept.runBlocks (firstCarryingBlock + roundSteps + blocksToHear (edge) - kept.blocksRun());

        for (int step = 0; step < roundSteps; ++step)
        {
            SCOPED_TRACE (juce::String (edgeName (edge)) + " at step " + juce::String (step) + " of the round");
            const int carryingBlock = firstCarryingBlock + step;
            FadeTestInstance switched;
            startRun (switched);
            switched.runBlocks (carryingBlock - switched.blocksRun());
            ASSERT_EQ (switched.nextRoundStep(), step);

            switched.setHostBypass (! isLeaving (edge));
            switched.runBlocks (blocksToHear (edge));

            expectHeardFromTheCarryingBlock (switched, kept, edge, carryingBlock);
        }
    }
}

//==============================================================================
// Whoever switches bypass (the host, the editor, undo, A/B, a program, a state
// load), both edges are heard from the next block on, also when a message-
// thread change finds the callback lock held by a block under way and leaves
// the change to the audio thread. The change lands right after the bypass
// parameter's turn in the round.
class BypassFadePaths : public FreshSettingsTest
{
};

TEST_F (BypassFadePaths, EveryPathThatSwitchesBypassIsHeardFromTheNextBlock)
{
    using Arrange = std::function<void (FadeTestInstance&, bool from, bool to)>;
    using Switch = std::function<void (FadeTestInstance&, bool to)>;

    const auto editorEdit = [] (FadeTestInstance& x, bool on) { x.processor->setParameterFromEditor (P::bypass, on ? 1.0f : 0.0f); };
    const auto afterEditorAction = [] (FadeTestInstance& x) { x.processor->tryFlushAndUpdateHostDisplay(); };

    const struct
    {
        const char* path;
        bool duringABlock; // the message thread finds the callback lock taken
        Arrange arrange;   // sets up the path, leaving the switch at `from`
        Switch switchTo;
    } cases[] = {
        { "the host's switch", false,
          [] (FadeTestInstance& x, bool from, bool) { x.setHostBypass (from); },
          [] (FadeTestInstance& x, bool to) { x.setHostBypass (to); } },
        { "the editor", true,
          [=] (FadeTestInstance& x, bool from, bool) { editorEdit (x, from); },
          [=] (FadeTestInstance& x, bool to) { editorEdit (x, to); } },
        { "undo", true,
          [=] (FadeTestInstance& x, bool from, bool to)
          {
              // Each edit a step of its own, however quickly they follow.
              x.processor->getParamController().lockUndoHistory()->setClock ([now = 0u]() mutable { return now += 1000; });
              editorEdit (x, to);
              editorEdit (x, from);
          },
          [=] (FadeTestInstance& x, bool)
          {
              ASSERT_TRUE (x.processor->getParamController().undo());
              afterEditorAction (x);
          } },
        { "A/B", true,
          [=] (FadeTestInstance& x, bool from, bool to)
          {
              auto& controller = x.processor->getParamController();
              controller.copyAToB();
              controller.switchToB();
              editorEdit (x, to);
              controller.switchToA();
              editorEdit (x, from);
          },
          [=] (FadeTestInstance& x, bool)
          {
              x.processor->getParamController().switchToB();
              afterEditorAction (x);
          } },
        { "a program", true,
          [=] (FadeTestInstance& x, bool from, bool to)
          {
              // Another program in between: the current one keeps its edits.
              static int presetNumber = 0;
              editorEdit (x, to);
              x.savedSlot = x.processor->getParamController().saveAsNewUserPreset ("Bypass " + juce::String (++presetNumber)).getSlot();
              x.processor->setCurrentProgram (0);
              editorEdit (x, from);
          },
          [] (FadeTestInstance& x, bool)
          {
              ASSERT_TRUE (x.savedSlot.has_value());
              x.processor->setCurrentProgram (*x.savedSlot);
          } },
        { "a state load", false, // it waits for the callback lock
          [=] (FadeTestInstance& x, bool from, bool to)
          {
              editorEdit (x, to);
              x.processor->getStateInformation (x.savedState);
              editorEdit (x, from);
          },
          [] (FadeTestInstance& x, bool) { x.processor->setStateInformation (x.savedState.getData(), (int) x.savedState.getSize()); } },
    };

    // The bypass parameter's turn comes after the block at step 0 of the
    // round; each path is set up a few blocks before.
    const int carryingBlock = roundSteps + 1;
    const int arrangingBlock = carryingBlock - 3;

    for (const auto edge : { Edge::enter, Edge::leaveDuringFade })
    {
        const bool to = ! isLeaving (edge);

        // Setting a path up changes nothing that is heard but the switch: one
        // processor switched to `from` by the host stays unswitched for all.
        FadeTestInstance kept;
        kept.startAtRest (false);
        kept.runBlocks (arrangingBlock - kept.blocksRun());
        kept.setHostBypass (! to);
        kept.runBlocks (carryingBlock - arrangingBlock + blocksToHear (edge));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (edgeName (edge)) + " through " + c.path);
            FadeTestInstance switched;
            switched.startAtRest (false);
            switched.runBlocks (arrangingBlock - switched.blocksRun());
            c.arrange (switched, ! to, to);
            switched.runBlocks (carryingBlock - arrangingBlock);
            ASSERT_EQ (switched.bypass().getBoolValue(), ! to);

            {
                std::optional<BlockUnderWay> block;

                if (c.duringABlock)
                    block.emplace (*switched.processor);

                c.switchTo (switched, to);
            }

            ASSERT_EQ (switched.bypass().getBoolValue(), to);
            switched.runBlocks (blocksToHear (edge));

            expectHeardFromTheCarryingBlock (switched, kept, edge, carryingBlock);
        }
    }
}
