#include "tests/common/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace MessagePump
{
void run (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void flush()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    runUntil ([done] { return *done; });
}

void type (juce::Component& textEditor, const juce::String& text)
{
    auto& editor = dynamic_cast<juce::TextEditor&> (textEditor);
    editor.setText (text, true);
    flush();
}

bool runUntil (const std::function<bool()>& condition, int limitMs)
{
    return runUntil (condition, limitMs, [] { run (5); });
}

bool runUntil (const std::function<bool()>& condition, int limitMs, const std::function<void()>& wait)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();

        wait();
    }

    return true;
}
} // namespace MessagePump
