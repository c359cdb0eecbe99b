#include "tests/common/MessagePump.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

// JUCE's VST3 hosting with the plug-in's editor open in a window of the
// host: the host's run loop drives the plug-in, so the host's message thread
// is the plug-in's. A program the host picks (from its program list, or
// through the program parameter) shows in the host's own view of the
// parameters once its message loop has run after the call, on its thread,
// and stays there; the plug-in asks nothing of the host inside the call.

namespace HostedProgramViewTest
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int morningCoffee = 5; // linear phase, 60 Hz, Even and Odd on
constexpr int numPrograms = 38;

// Whether every change of the host's view came on the host's thread.
struct ViewThreads : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offHostThread;
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<int> offHostThread { 0 };
};

class HostedProgramViewWithEditor : public ::testing::TestWithParam<bool>
{
};
} // namespace

TEST_P (HostedProgramViewWithEditor, ShowsTheProgramAfterTheHostsCall)
{
    const bool throughProgramList = GetParam();
    Vst3TestHost host (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
    ASSERT_FALSE (host.getDescriptions().isEmpty());
    juce::String error;
    auto instance = host.createInstance (host.getDescriptions()[0]->name, sampleRate, blockSize, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ViewThreads threads;

    for (auto* parameter : instance->getParameters())
        parameter->addListener (&threads);

    auto* phase = instance->getParameters()[Vst3TestHost::findParameter (*instance, "Phase")];
    auto* program = instance->getParameters()[instance->getParameters().size() - 1];
    ASSERT_EQ (program->getName (64), "Program");
    ASSERT_LT (phase->getValue(), 0.5f);

    if (throughProgramList)
        instance->setCurrentProgram (morningCoffee);
    else
        program->setValueNotifyingHost ((float) morningCoffee / (float) (numPrograms - 1));

    EXPECT_TRUE (MessagePump::runUntil ([&] { return phase->getValue() > 0.5f && instance->getLatencySamples() == 7200; }))
        << "the host never saw the program";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_GT (phase->getValue(), 0.5f) << "something came back over the program";
    EXPECT_EQ (instance->getCurrentProgram(), morningCoffee);
    EXPECT_EQ (instance->getLatencySamples(), 7200);
    EXPECT_EQ (threads.offHostThread.load(), 0) << "the host's view changed on a thread of the plug-in's";

    for (auto* parameter : instance->getParameters())
        parameter->removeListener (&threads);

    window.removeChildComponent (editor.get());
    editor.reset();
    window.removeFromDesktop();
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Routes, HostedProgramViewWithEditor, ::testing::Values (true, false),
                          [] (const ::testing::TestParamInfo<bool>& paramInfo) {
                              return std::string (paramInfo.param ? "ProgramList" : "ProgramParameter");
                          });
} // namespace HostedProgramViewTest
