/*
 * Passes position queries to whichever host play head is stored at the time. Transport control
 * goes to the REAPER API fetched from the owning processor's host extensions, so transport works
 * only while that API is present.
 */
#include "core/processor/SableMoorLabsAudioPlayHead.h"

#include "core/reaper/ReaperApi.h"

using PlayHead = SableMoorLabsAudioProcessor::SableMoorLabsAudioPlayHead;

PlayHead::SableMoorLabsAudioPlayHead (SableMoorLabsAudioProcessor& owner, juce::AudioPlayHead* hostHead)
    : processor (owner), hostPlayHead (hostHead)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    // The head is loaded once, so a concurrent setHostPlayHead cannot swap it between the null
    // check and the call; with no head, an empty Optional is returned.
    if (auto* head = hostPlayHead.load())
        return head->getPosition();

    return {};
}

bool PlayHead::canControlTransport()
{
    return processor.getHostExtensions().getReaperApi() != nullptr;
}

void PlayHead::transportPlay (bool shouldStartPlaying)
{
    if (auto* api = processor.getHostExtensions().getReaperApi())
        api->play (shouldStartPlaying);
}

void PlayHead::transportRecord (bool shouldStartRecording)
{
    if (auto* api = processor.getHostExtensions().getReaperApi())
        api->record (shouldStartRecording);
}

void PlayHead::transportRewind()
{
    if (auto* api = processor.getHostExtensions().getReaperApi())
        api->goToStart();
}

void PlayHead::setTransportPosition (double seconds)
{
    if (auto* api = processor.getHostExtensions().getReaperApi())
        api->setEditCursor (seconds);
}
