#include "core/processor/DataInterface.h"

#include <thread>

DataInterface::DataInterface (const juce::CriticalSection& callbackLock, const std::vector<Descriptor>& descriptorList)
    : ownerLock (&callbackLock)
{
    for (auto& flag : requested)
        flag.store (0);

    for (const auto& descriptor : descriptorList)
        if (descriptor.kind == 0)
            descriptors.push_back (descriptor);
}

DataInterface::~DataInterface() = default;

juce::String DataInterface::getDescriptorName (int index) const
{
    return juce::isPositiveAndBelow (index, (int) descriptors.size()) ? descriptors[(size_t) index].name : juce::String();
}

bool DataInterface::handleMessage (int& type, juce::var& payload)
{
    if (type == RemoteDspLink::controlMessage)
    {
        const auto* items = payload.getArray();

        if (items == nullptr || items->size() != 2 || ! items->getReference (0).isInt())
            return false;

        setData ((int) items->getReference (0), items->getReference (1));
        type = 0;
        payload = juce::var();
        return true;
    }

    if (type == RemoteDspLink::requestMessage)
    {
        const auto* ids = payload.getArray();

        if (ids == nullptr)
            return false;

        juce::Array<juce::var> reply;

        for (const auto& idValue : *ids)
        {
            if (! idValue.isInt())
                continue;

            // The id comes from outside: only ids of the exchange reach the product.
            const int id = (int) idValue;
            juce::var answer;

            if (DataId::isValid (id))
                getData (id, answer);

            reply.add (id);
            reply.add (answer);
        }

        type = RemoteDspLink::replyMessage;
        payload = juce::var (reply);
        return true;
    }

    return false;
}

juce::String DataInterface::valueToText (int, float value) const
{
    return juce::String (value);
}

bool DataInterface::textToValue (int, const juce::String& text, float& value) const
{
    value = text.getFloatValue();
    return true;
}

void DataInterface::getData (int, juce::var& out)
{
    out = juce::var();
}

void DataInterface::setData (int, const juce::var&) {}

//==============================================================================
int DataInterface::requestData (int id)
{
    if (! DataId::isValid (id))
        return 0;

    readyBits.fetch_and (~(1u << id), std::memory_order_acq_rel);
    return requested[(size_t) id].exchange (1, std::memory_order_acq_rel);
}

bool DataInterface::hasPendingRequests() const
{
    for (const auto& flag : requested)
        if (flag.load (std::memory_order_acquire) != 0)
            return true;

    return false;
}

bool DataInterface::sendPendingRequests()
{
    readyBits.store (0, std::memory_order_release);

    if (link == nullptr)
        return true;

    juce::Array<juce::var> ids;

    for (int id = 0; id < DataId::count; ++id)
        if (requested[(size_t) id].load (std::memory_order_acquire) != 0)
            ids.add (id);

    if (ids.isEmpty())
        return true;

    return link->send (RemoteDspLink::requestMessage, juce::var (ids));
}

bool DataInterface::pollReplies()
{
    if (link != nullptr)
        return pollLinkReplies();

    if (! hasPendingRequests())
        return true;

    // No audio callback running: answer here.
    if (ownerLock->tryEnter())
    {
        serviceRequests();
        ownerLock->exit();
        return true;
    }

    // The audio thread is processing. Offer it the job; it answers after its
    // current chunk. Events left signalled by an earlier round that timed out
    // must not be mistaken for this round's answer, so they are cleared first.
    startedEvent.reset();
    doneEvent.reset();
    waiting.store (true, std::memory_order_seq_cst);

    waitForAnswerEvent (AnswerEvent::started, answerStartTimeoutMs);

    // Take the offer back. If it was still there, nobody started answering and
    // nobody can start any more: answer here, once the callback lets go of the
    // lock. (Whether the start event came in time does not matter; only the
    // claim decides who answers.)
    if (waiting.exchange (false, std::memory_order_acq_rel))
    {
        const juce::ScopedLock callbackLock (*ownerLock);
        serviceRequests();
        return true;
    }

    // The audio thread claimed the job. Its answer runs inside the callback,
    // so if the end does not come in time, holding the lock proves it over.
    if (! waitForAnswerEvent (AnswerEvent::done, answerDoneTimeoutMs))
    {
        const juce::ScopedLock callbackLock (*ownerLock);
    }

    return true;
}

bool DataInterface::pollLinkReplies()
{
    int type = 0;
    juce::var payload;

    if (! link->receive (type, payload))
        return false;

    if (type == RemoteDspLink::replyMessage && payload.isArray())
    {
        const juce::ScopedLock sl (lock);
        const auto* pairs = payload.getArray();

        for (int i = 0; i + 1 < pairs->size(); i += 2)
        {
            const auto& idValue = pairs->getReference (i);

            // The id comes from outside: only an int naming one of our slots counts.
            if (! idValue.isInt() || ! DataId::isValid ((int) idValue))
                continue;

            const int id = (int) idValue;
            int expected = 1;

            if (requested[(size_t) id].compare_exchange_strong (expected, 0, std::memory_order_acq_rel)
                && ! pairs->getReference (i + 1).isVoid())
            {
                slots[(size_t) id] = pairs->getReference (i + 1);
                markReady (id);
            }
        }
    }

    return true;
}

void DataInterface::sendControlMessage (const juce::var& value)
{
    if (link == nullptr)
    {
        const juce::ScopedLock callbackLock (*ownerLock);
        setData (controlMessageId, value);
        return;
    }

    juce::Array<juce::var> message;
    message.add (controlMessageId);
    message.add (value);
    const juce::var payload (message);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (link->send (RemoteDspLink::controlMessage, payload))
            return;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        pollReplies();
    }
    // Refused every time: the control message is dropped.
}

bool DataInterface::isReady (int id) const
{
    return DataId::isValid (id) && (readyBits.load (std::memory_order_acquire) & (1u << id)) != 0;
}

const juce::var& DataInterface::getSlot (int id) const
{
    static const juce::var none;
    return DataId::isValid (id) ? slots[(size_t) id] : none;
}

bool DataInterface::readDoubleArray (std::vector<double>& out) const
{
    const auto& spectrum = slots[(size_t) DataId::spectrum];

    if (const auto* values = spectrum.getArray())
    {
        out.resize ((size_t) values->size());

        for (int i = 0; i < values->size(); ++i)
            out[(size_t) i] = (double) values->getReference (i);

        return true;
    }

    out.clear();
    return false;
}

//==============================================================================
void DataInterface::serviceRequests()
{
    for (int id = 0; id < DataId::count; ++id)
    {
        int expected = 1;

        if (! requested[(size_t) id].compare_exchange_strong (expected, 0, std::memory_order_acq_rel))
            continue;

        juce::var answer;
        getData (id, answer);

        if (! answer.isVoid())
        {
            slots[(size_t) id].swapWith (answer);
            markReady (id);
        }
    }
}

void DataInterface::answerWaitingEditor()
{
    if (! waiting.load (std::memory_order_acquire))
        return;

    bool offered = true;

    if (! waiting.compare_exchange_strong (offered, false, std::memory_order_acq_rel))
        return; // the editor took its offer back first and answers itself

    startedEvent.signal();
    serviceRequests();
    doneEvent.signal();
}

bool DataInterface::waitForAnswerEvent (AnswerEvent event, int timeoutMs)
{
    return (event == AnswerEvent::started ? startedEvent : doneEvent).wait (timeoutMs);
}
