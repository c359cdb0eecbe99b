#include <gtest/gtest.h>

#include "core/controller/ParamController.h"
#include "core/processor/StateCodec.h"
#include "tests/common/TestDataFolder.h"
#include "tests/core/processor/TestProductProcessor.h"

#include <cstring>
#include <limits>

namespace
{
using T = TestProductProcessor;

// A parameter controller on the test product's parameters and its codec.
class StateCodecOnTheTestProduct : public ::testing::Test
{
protected:

    static juce::MemoryBlock chunkOf (const juce::XmlElement& element)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (element, chunk);
        return chunk;
    }

    std::optional<BoundedXml::Refusal> restore (const juce::MemoryBlock& chunk)
    {
        return codec.restore (chunk.getData(), (int) chunk.getSize(), [this] (const juce::XmlElement& element) {
            migrated.push_back (element.getTagName());
            gainWhenMigrated = parameter (T::gain).getValue();
        });
    }

    Parameter& parameter (int index) { return controller.getParameters()[index]; }

    const std::string dataFolder = TestDataFolder::makeFresh(); // before the controller reads it
    ParamController controller { T::createParamManager(), "KVL Brackwater.conf" };
    StateCodec codec { controller, "Product" };
    std::vector<juce::String> migrated;
    double gainWhenMigrated = -100.0;
};
} // namespace

// The plain values come back to the last bit, with the current preset.
TEST_F (StateCodecOnTheTestProduct, AChunkCarriesEveryStoredValueExactlyAndTheCurrentPreset)
{
    controller.selectPresetIfAvailable (3);
    parameter (T::gain).setValue (1.0 / 3.0, true);
    parameter (T::mix).setValue (std::nextafter (50.0, 100.0), true);

    juce::MemoryBlock chunk;
    codec.write (chunk);

    ParamController other { T::createParamManager(), "KVL Brackwater.conf" };
    StateCodec otherCodec { other, "Product" };
    ASSERT_FALSE (otherCodec.restore (chunk.getData(), (int) chunk.getSize(), {}).has_value());

    EXPECT_EQ (other.getParameters()[T::gain].getValue(), 1.0 / 3.0);
    EXPECT_EQ (other.getParameters()[T::mix].getValue(), std::nextafter (50.0, 100.0));
    EXPECT_EQ (other.lockManager()->getCurrentPreset(), 3);

    juce::MemoryBlock again;
    otherCodec.write (again);
    EXPECT_EQ (again, chunk);
}

// A value is read from the exact plain value where there is a usable one,
// else from its text; one that is neither stays as the reset left it.
TEST_F (StateCodecOnTheTestProduct, ThePlainValueWinsOverTheTextAndAbsentValuesKeepTheReset)
{
    struct Case
    {
        const char* what;
        const char* text;     // the value text attribute, or null
        const char* logical;  // the plain value in "logical", or null
        double expected;
    };

    const Case cases[] = {
        { "both", "3.0", "2.5", 2.5 },
        { "text only", "3.0", nullptr, 3.0 },
        { "plain value only", nullptr, "-4.25", -4.25 },
        { "plain value not a number", "3.0", "nan", 3.0 },
        { "plain value infinite", "3.0", "inf", 3.0 },
        { "plain value with trailing text", "3.0", "2.5dB", 3.0 },
        { "neither", nullptr, nullptr, 0.0 },   // the Default program's gain
        { "text unreadable", "loud", nullptr, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        parameter (T::gain).setValue (9.0, true);

        juce::XmlElement state ("Product");
        auto* logical = state.createNewChildElement ("logical");

        if (c.text != nullptr)
            state.setAttribute ("gain", c.text);
        if (c.logical != nullptr)
            logical->setAttribute ("gain", c.logical);

        ASSERT_FALSE (restore (chunkOf (state)).has_value());
        EXPECT_DOUBLE_EQ (parameter (T::gain).getValue(), c.expected);
    }
}

// Whatever the chunk holds decides what changes and whether the product's
// migration sees it; the migration runs after the values are applied.
TEST_F (StateCodecOnTheTestProduct, WhatAChunkHoldsDecidesTheRestoreAndTheMigration)
{
    juce::XmlElement ours ("Product");
    ours.setAttribute ("gain", "6.0");
    juce::XmlElement foreign ("SomethingElse");
    foreign.setAttribute ("gain", "6.0");

    auto cut = chunkOf (ours);
    cut.setSize (cut.getSize() - 6);

    juce::MemoryBlock randomBytes (64);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) (i * 37 + 11);

    struct Case
    {
        const char* what;
        juce::MemoryBlock chunk;
        bool refused;
        double gainAfter;            // 9.0: unchanged; 0.0: reset to the Default program
        std::vector<juce::String> migrated;
    };

    const Case cases[] = {
        { "our element", chunkOf (ours), false, 6.0, { "Product" } },
        { "another element", chunkOf (foreign), false, 0.0, { "SomethingElse" } },
        { "random bytes", randomBytes, false, 0.0, {} },
        { "a cut chunk", cut, true, 9.0, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        parameter (T::gain).setValue (9.0, true);
        migrated.clear();

        const auto refusal = restore (c.chunk);
        EXPECT_EQ (refusal.has_value(), c.refused);
        EXPECT_DOUBLE_EQ (parameter (T::gain).getValue(), c.gainAfter);
        EXPECT_EQ (migrated, c.migrated);

        if (! c.migrated.empty())
        {
            EXPECT_DOUBLE_EQ (gainWhenMigrated, c.gainAfter) << "migrated before the values were applied";
        }
    }
}
