#pragma once

#include <juce_core/juce_core.h>

// The outcome of writing a file of the user's data: written whole, or why
// not. A write that did not happen left the file that was there before
// exactly as it was. Tests true when the file was written.
class [[nodiscard]] WriteResult
{
public:
    static WriteResult written() { return WriteResult (Outcome::written, {}); }

    // The disk or the file system did not take it (full, read-only, gone...).
    static WriteResult failed (const juce::String& why) { return WriteResult (Outcome::failed, why); }

    // Nothing was tried: what was to be written would break a rule of the
    // file, typically a limit its reader holds to, so the change itself is
    // turned away.
    static WriteResult refused (const juce::String& why) { return WriteResult (Outcome::refused, why); }

    explicit operator bool() const noexcept { return outcome == Outcome::written; }
    bool wasRefused() const noexcept { return outcome == Outcome::refused; }

    // Why it was not written, as words for a log line or a notice; empty when it was.
    const juce::String& getProblem() const noexcept { return problem; }

private:
    enum class Outcome
    {
        written,
        failed,
        refused
    };

    WriteResult (Outcome o, const juce::String& why) : outcome (o), problem (why) {}

    Outcome outcome;
    juce::String problem;
};
