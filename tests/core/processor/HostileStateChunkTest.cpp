/*
 * Checks how a processor restores a state chunk from a session file when the chunk is damaged,
 * foreign or valid. EditedInstance builds an instance whose program, edit and A/B state differ
 * from the defaults. validStateText gives the reference XML that every spoiled, cut and mutated
 * chunk starts from. A refused chunk must leave values, program, modified flag and undo count as
 * they were, and log one line. The mutation test checks the processor's choice against
 * StateChunk::decode, so the two must agree on every chunk.
 */
#include <gtest/gtest.h>

#include "core/processor/StateChunk.h"
#include "tests/common/RecordingLogger.h"
#include "tests/common/HostileDocuments.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

// A session file holds a state chunk that is damaged or hostile: restoring it
// must neither take the host down nor lose what the instance has.

namespace
{
// Program 4 with an edit, the other A/B state different: nothing of it is
// what a reset to the defaults would give.
struct EditedInstance
{
    EditedInstance()
    {
        processor.setCurrentProgram (4);
        processor.setParameterFromEditor (TestProductProcessor::mix, 0.2f);
        processor.settle();
    }

    // Reads every parameter's value in index order, so two snapshots are equal only if no
    // parameter moved.
    std::vector<double> values()
    {
        std::vector<double> v;
        for (int i = 0; i < TestProductProcessor::numParameters; ++i)
            v.push_back (processor.param (i).getValue());
        return v;
    }

    // The string's size bounds the bytes, not a terminator, so binary noise with zero bytes
    // reaches the processor whole.
    void restore (const std::string& chunk) { processor.setStateInformation (chunk.data(), (int) chunk.size()); }

    TestProductProcessor processor;
};

// Saves a fresh processor set to program 2 and turns JUCE's binary state back into single-line XML
// text; AValidChunkStillRestores expects program 2, mix 100 and gain 3 from it.
std::string validStateText()
{
    TestProductProcessor source;
    source.setCurrentProgram (2);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return state->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
}

class HostileStateChunk : public ::testing::Test
{
protected:
    void SetUp() override { TestDataFolder::makeFresh(); }
};
} // namespace

TEST_F (HostileStateChunk, ARefusedChunkLeavesEveryValueAndSaysWhy)
{
    const auto valid = validStateText();

    struct Case
    {
        std::string what, chunk, reason;
    };

    std::vector<Case> cases;
    // The wrong-root case is left out because a well-formed element of another name resets to the
    // defaults rather than being refused; the next test covers it.
    for (const auto& c : HostileDocuments::spoiled ("KVLBrackwater", valid, BoundedXml::stateChunk.maxBytes))
        if (c.what != "wrong root")
            cases.push_back ({ c.what, HostileDocuments::stateChunk (c.bytes), {} });

    // Reasons are set by position, so they hold only while spoiled() returns its cases in this
    // order once the wrong root is removed.
    cases[0].reason = "nested deeper than 64 levels";
    cases[1].reason = "larger than 4 MB";
    cases[2].reason = "not XML";
    cases[3].reason = "not XML: binary data";
    cases[4].reason = "empty";

    // The length says more than the host kept: a chunk cut short in the session file.
    auto cut = HostileDocuments::stateChunk (valid);
    // Halving the wrapped chunk keeps its length field but drops the bytes it counts.
    cases.push_back ({ "cut envelope", cut.substr (0, cut.size() / 2), "not XML" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new instance for each case, so one restore cannot shape the next case's starting
        // state.
        EditedInstance instance;
        const auto before = instance.values();
        const auto undoSteps = instance.processor.getParamController().lockUndoHistory()->getUndoCount();
        RecordingLogger log;

        instance.restore (c.chunk);

        EXPECT_EQ (instance.values(), before);
        EXPECT_EQ (instance.processor.getCurrentProgram(), 4);
        EXPECT_TRUE (instance.processor.getParamController().isPresetModified());
        // Refusing must not add an undo step, nor clear the modified flag checked above.
        EXPECT_EQ (instance.processor.getParamController().lockUndoHistory()->getUndoCount(), undoSteps);
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains ("refused (" + c.reason)) << log.lines[0];
        EXPECT_TRUE (log.lines[0].contains ("every value is kept")) << log.lines[0];
    }
}

// Input that is not this product's state is not refused: it resets the instance to program 0 with
// mix at its default of 100.
TEST_F (HostileStateChunk, DataThatIsNoStateOfOursStillResetsToTheDefaults)
{
    // Bytes without the envelope, and a well-formed element of another name.
    auto noise = HostileDocuments::binary (200, 42);
    noise[0] = 'x';
    const std::string cases[] = {
        noise,
        HostileDocuments::stateChunk ("<SomethingElse mix=\"20\"/>"),
        "",
    };

    for (const auto& chunk : cases)
    {
        EditedInstance instance;
        instance.restore (chunk);
        EXPECT_EQ (instance.processor.getCurrentProgram(), 0);
        EXPECT_DOUBLE_EQ (instance.processor.param (TestProductProcessor::mix).getValue(), 100.0);
    }
}

TEST_F (HostileStateChunk, AValidChunkStillRestores)
{
    EditedInstance instance;
    instance.restore (HostileDocuments::stateChunk (validStateText()));
    EXPECT_EQ (instance.processor.getCurrentProgram(), 2);
    EXPECT_DOUBLE_EQ (instance.processor.param (TestProductProcessor::mix).getValue(), 100.0);
    EXPECT_DOUBLE_EQ (instance.processor.param (TestProductProcessor::gain).getValue(), 3.0);
}

TEST_F (HostileStateChunk, MutatedChunksAreRestoredOrRefusedAsDecoded)
{
    // Seed 77 makes the sequence of mutated chunks the same on every run.
    HostileDocuments::Mutator mutator (HostileDocuments::stateChunk (validStateText()), 77);
    RecordingLogger log;
    EditedInstance instance;
    int refused = 0, restored = 0;

    for (int i = 0; i < 1000; ++i)
    {
        // Each round moves the instance to program 5 with an edited gain, so a refusal can be told
        // apart from a restore.
        instance.processor.setCurrentProgram (5);
        instance.processor.setParameterFromEditor (TestProductProcessor::gain, 0.9f);
        const auto before = instance.values();
        const auto chunk = mutator.next();

        instance.restore (chunk);

        // Only a chunk the decoder refuses must leave values and program alone; a decoded chunk
        // may change anything.
        if (std::holds_alternative<BoundedXml::Refusal> (StateChunk::decode (chunk.data(), (int) chunk.size())))
        {
            ++refused;
            EXPECT_EQ (instance.values(), before) << i;
            EXPECT_EQ (instance.processor.getCurrentProgram(), 5) << i;
        }
        else
        {
            ++restored;
        }

        // Whatever it took in, it hands back a state it reads again.
        juce::MemoryBlock saved;
        instance.processor.getStateInformation (saved);
        // Whatever the restore did, the state saved afterwards must decode without refusal.
        EXPECT_FALSE (std::holds_alternative<BoundedXml::Refusal> (StateChunk::decode (saved.getData(), (int) saved.getSize()))) << i;
    }

    // Both counts must pass 50 of 1000, so the mutator is known to reach both outcomes.
    EXPECT_GT (refused, 50);
    EXPECT_GT (restored, 50);
}
