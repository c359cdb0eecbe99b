#pragma once

#include "core/processor/AudioProcessorRemoteDSP.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The ids of the processor-to-editor data exchange.
namespace DataId
{
enum : int
{
    monoInput = 0,
    bypassed = 1,
    reserved = 2,
    spectrum = 3,
    filterCurve = 4,
    dynamicGain = 5,
    correlation = 6
};

constexpr int count = 7;

constexpr bool isValid (int id) noexcept { return id >= 0 && id < count; }
} // namespace DataId

// The processor-side data exchange with the editor. The processor never pushes
// data: the editor raises a request per id, and the answer comes from the
// product's getData, either from the audio thread between chunks or, when no
// audio runs, from the editor's own thread under the processor's callback lock.
// Answers land in one slot per id with a ready bit that the editor reads and
// clears each frame.
//
// Editor cycle per frame (message thread): sendPendingRequests(), later
// pollReplies(), then read the slots whose ready bit is set, then
// requestData() for each id wanted next frame.
//
// Audio side: the processor calls answerWaitingEditor() after each chunk,
// inside the callback that holds ownerLock. It only signals events, never waits.
class DataInterface : public AudioProcessorRemoteDSP
{
public:
    // ownerLock is the lock the plug-in wrapper holds around audio processing
    // (the processor's callback lock); it must outlive this object.
    explicit DataInterface (const juce::CriticalSection& ownerLock, const std::vector<Descriptor>& descriptors = {});
    ~DataInterface() override;

    //==========================================================================
    // AudioProcessorRemoteDSP
    int getLinkProperty() const override { return linkProperty; }
    void setLink (RemoteDspLink* newLink) override { link = newLink; }
    int getNumDescriptors() const override { return (int) descriptors.size(); }
    juce::String getDescriptorName (int index) const override;
    double getDescriptorValue (int) const override { return 0.0; }
    void setDescriptorValue (int, double) override {}
    bool handleMessage (int& type, juce::var& payload) override;
    juce::String valueToText (int index, float value) const override;
    bool textToValue (int index, const juce::String& text, float& value) const override;
    int getRemoteLatency() const override { return -1; }
    int getRemoteStatus() const override { return 0; }

    //==========================================================================
    // Product hooks. getData answers a request (a void answer means nothing
    // new); it runs on the audio thread between chunks, or on the message
    // thread under ownerLock. setData acts on a control message, which the
    // editor sends with the id controlMessageId.
    static constexpr int controlMessageId = 0;
    virtual void getData (int id, juce::var& out);
    virtual void setData (int id, const juce::var& value);

    //==========================================================================
    // Editor side (message thread)

    // Clears the id's ready bit and raises its request; returns the previous
    // request flag (1 when a request was already pending). Ids that
    // DataId::isValid rejects are ignored and return 0.
    int requestData (int id);
    bool hasPendingRequests() const;

    // Clears every ready bit; over a link, sends the raised requests.
    bool sendPendingRequests();

    // Gets the raised requests answered before it returns (locally), or
    // applies one reply from the link. Afterwards no answer is being written,
    // so the slots and ready bits may be read.
    bool pollReplies();

    // Passes a control message to the product (setData with controlMessageId).
    void sendControlMessage (const juce::var& value);

    bool isReady (int id) const;
    // The last answer for an id (void for an id DataId::isValid rejects).
    const juce::var& getSlot (int id) const;
    // The spectrum slot as numbers: false (and out emptied) when it holds no array.
    bool readDoubleArray (std::vector<double>& out) const;

    //==========================================================================
    // Answers the requests that are raised, each once; requests answered with
    // void stay not ready. Audio thread inside processing, or any thread that
    // holds ownerLock.
    void serviceRequests();

    // Audio side, after each chunk: when the editor is waiting for an answer,
    // claims that job (only one side can), signals its start, answers and
    // signals its end.
    void answerWaitingEditor();

    static constexpr int answerStartTimeoutMs = 10;
    static constexpr int answerDoneTimeoutMs = 1000;

protected:
    enum class AnswerEvent
    {
        started,
        done
    };

    // How the editor waits for the audio thread's answer to start or end; true
    // when it was signalled in time. Tests replace it to decide the timing.
    virtual bool waitForAnswerEvent (AnswerEvent event, int timeoutMs);

private:
    bool pollLinkReplies();
    void markReady (int id) noexcept { readyBits.fetch_or (1u << id, std::memory_order_acq_rel); }

    const juce::CriticalSection* ownerLock;
    std::array<juce::var, DataId::count> slots;
    std::array<std::atomic<int>, DataId::count> requested {};
    std::atomic<uint32_t> readyBits { 0 };
    juce::CriticalSection lock; // guards slots and ready bits while link replies are applied
    RemoteDspLink* link = nullptr;
    int linkProperty = 8192;
    std::vector<Descriptor> descriptors;

    // The editor's offer of an answer job to the audio thread: set by the
    // editor while it waits, taken back by exactly one side (the audio thread
    // to answer, or the editor after the start time-out).
    std::atomic<bool> waiting { false };
    juce::WaitableEvent startedEvent, doneEvent; // auto-reset

    JUCE_DECLARE_NON_COPYABLE (DataInterface)
};
