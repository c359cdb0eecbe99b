#pragma once

#include "core/processor/SableMoorLabsAudioProcessor.h"

// The play head the processor hands on: positions come from the host's play
// head; in REAPER it also drives the transport.
class SableMoorLabsAudioProcessor::SableMoorLabsAudioPlayHead : public juce::AudioPlayHead
{
public:
    SableMoorLabsAudioPlayHead (SableMoorLabsAudioProcessor& owner, juce::AudioPlayHead* hostHead);

    // The host's play head may be replaced while the wrapper lives.
    void setHostPlayHead (juce::AudioPlayHead* hostHead) noexcept { hostPlayHead.store (hostHead); }
    juce::AudioPlayHead* getHostPlayHead() const noexcept { return hostPlayHead.load(); }

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override;
    void transportPlay (bool shouldStartPlaying) override;
    void transportRecord (bool shouldStartRecording) override;
    void transportRewind() override;

    // Moves REAPER's edit cursor (scrolling the view and seeking playback).
    void setTransportPosition (double seconds);

private:
    SableMoorLabsAudioProcessor& processor;
    std::atomic<juce::AudioPlayHead*> hostPlayHead;
};
