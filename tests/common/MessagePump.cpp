#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace MessagePump
{
void run (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void flush()
{
    // Each round's marker goes behind whatever the rounds before it posted.
    for (int round = 0; round < 4; ++round)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        runUntil ([done] { return *done; }, 0, [] { run (1); });
    }
}

void type (juce::Component& textEditor, const juce::String& text)
{
    auto& editor = dynamic_cast<juce::TextEditor&> (textEditor);
    editor.setText (text, true);
    flush();
}

bool runUntil (const std::function<bool()>& condition)
{
    return runUntil (condition, 0);
}

bool runUntil (const std::function<bool()>& condition, int limitMs)
{
    return runUntil (condition, limitMs, [] { run (5); });
}

bool runUntil (const std::function<bool()>& condition, int limitMs, const std::function<void()>& wait)
{
    const auto end = std::chrono::steady_clock::now() + WaitLimits::hang (std::chrono::milliseconds (limitMs));

    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= end)
            return condition();

        wait();
    }

    return true;
}
} // namespace MessagePump
