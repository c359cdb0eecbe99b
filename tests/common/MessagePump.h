#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Runs the message loop of the test process: asynchronous messages (frames,
// change and action messages, timers) are delivered while it runs.
namespace MessagePump
{
// Runs the loop for about this long.
void run (int milliseconds);

// Delivers every message posted so far (the queue is first in, first out),
// and what their delivery posts in turn, a few steps deep (a click's command
// message, the change message the click sends, an update that one triggers):
// however long each step takes.
void flush();

// Sets a text editor's text as typing would and delivers its change notices.
void type (juce::Component& textEditor, const juce::String& text);

// Runs the loop until the condition holds or the limit passes; the
// condition's final value. The limit only guards against a hang: tests never
// depend on how quickly the condition comes true. It is the suite's hang
// bound (tests/common/WaitLimits.h); a limit given is a longer base for it,
// never a shorter one. To see that something does not happen, run the loop
// for a stretch instead (run).
bool runUntil (const std::function<bool()>& condition);
bool runUntil (const std::function<bool()>& condition, int limitMs);

// The same, with what runs between two looks at the condition given (a
// host's waiting: its idle call and its message loop).
bool runUntil (const std::function<bool()>& condition, int limitMs, const std::function<void()>& wait);
} // namespace MessagePump
