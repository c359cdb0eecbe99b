#pragma once

#include "core/processor/RemoteDspLink.h"

#include <juce_core/juce_core.h>

// The processor's side of a possible remote processing link: how a remote
// party would address the processor's descriptors, exchange messages with it
// and convert values to and from text. Local processing attaches no link.
class AudioProcessorRemoteDSP
{
public:
    // A value a remote party could address: its name, its kind (0 is the only
    // kind the processor offers) and its index.
    struct Descriptor
    {
        juce::String name;
        int kind = 0;
        int index = 0;
    };

    virtual ~AudioProcessorRemoteDSP() = default;

    virtual int getLinkProperty() const = 0;
    virtual void setLink (RemoteDspLink* link) = 0;

    virtual int getNumDescriptors() const = 0;
    virtual juce::String getDescriptorName (int index) const = 0;
    virtual double getDescriptorValue (int index) const = 0;
    virtual void setDescriptorValue (int index, double value) = 0;

    // Handles one incoming link message. On return, type and payload hold the
    // reply (type 0: no reply). False when the message was not understood.
    virtual bool handleMessage (int& type, juce::var& payload) = 0;

    virtual juce::String valueToText (int index, float value) const = 0;
    virtual bool textToValue (int index, const juce::String& text, float& value) const = 0;

    // Latency of the remote party in samples, −1 when unknown.
    virtual int getRemoteLatency() const = 0;
    // Status flags of the remote party, 0 when there is none.
    virtual int getRemoteStatus() const = 0;
};
