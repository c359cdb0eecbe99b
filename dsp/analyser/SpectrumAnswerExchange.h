#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Hands finished spectra from the analyser's worker to the audio thread, and
// from there to the editor, as ready-made arrays of doubles in juce::var form,
// without a copy on the audio thread.
//
// Three arrays take turns: the worker fills one, one waits as the newest
// finished answer, and one is the answer handed out last (it may still sit in
// the editor's data slot). The worker publishes by swapping its array with the
// waiting one; the audio thread takes the newest by swapping it with the one
// it handed out before. Each swap is one atomic exchange of an index, and
// handing an array out only adds a reference to it; this object keeps its own
// reference to all three, so none is ever freed or reallocated on the audio
// thread.
//
// The array handed out last is not written again until the audio thread has
// handed out another one after it: the editor copies an answer out before it
// asks for the next one, and that is all the time it needs.
class SpectrumAnswerExchange
{
public:
    SpectrumAnswerExchange();

    // Message thread, while neither the worker nor the audio thread uses the
    // exchange: makes room for `capacity` values in every array and touches
    // that memory, so that the first answers after a change of size do not
    // pay for fresh pages. Any finished answer not yet taken is dropped.
    void prepare (int capacity);

    // Worker: the array to fill, emptied (its storage kept). Fill it with
    // add() (within the prepared capacity nothing is allocated), then publish().
    juce::Array<juce::var>& startAnswer() noexcept;

    // Worker: the filled array becomes the newest answer; an older one that
    // was never taken is given back to the worker.
    void publish() noexcept;

    // Audio thread: when a newer answer than the last one taken is waiting,
    // `out` becomes it (a reference, no copy) and the result is true.
    // Allocates nothing, never waits.
    bool take (juce::var& out) noexcept;

    // Drops a finished answer that was not taken yet (for a change of size).
    void discard() noexcept;

private:
    static constexpr int freshFlag = 4; // in `waiting`: not taken yet

    juce::var arrays[3];
    int building = 0;                // the worker's
    std::atomic<int> waiting { 1 };  // the newest finished (index | freshFlag while not taken)
    int handedOut = 2;               // the audio thread's

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnswerExchange)
};
