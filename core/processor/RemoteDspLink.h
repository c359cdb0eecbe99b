#pragma once

#include <juce_core/juce_core.h>

// A message channel to a remote processing party. The data interface can work
// over one instead of answering locally; messages are typed by a four-character
// code and carry a juce::var payload.
class RemoteDspLink
{
public:
    static constexpr int controlMessage = 0x63747230; // 'ctr0': [id, value]
    static constexpr int requestMessage = 0x72657130; // 'req0': [id, id, ...] ascending
    static constexpr int replyMessage = 0x72657030;   // 'rep0': [id, value, id, value, ...]

    virtual ~RemoteDspLink() = default;

    // Hands a message to the link; false when the link refused it.
    virtual bool send (int type, const juce::var& payload) = 0;

    // Takes the next incoming message; false when there is none.
    virtual bool receive (int& type, juce::var& payload) = 0;
};
