#include "services/online/AsyncUrl.h"

#include "core/settings/BoundedFile.h"

#include "services/online/PictureDecoder.h"

#include <cstring>

void AsyncUrl::Listener::urlTextReceived (AsyncUrl*, const juce::String&) {}
void AsyncUrl::Listener::urlImageReceived (AsyncUrl*, const juce::Image&) {}
void AsyncUrl::Listener::urlProgress (AsyncUrl*, float) {}

// What one run read: the bytes, and whether they are the whole reply (read to
// its end, within the cap, without a transfer error).
struct AsyncUrl::Fetched
{
    juce::MemoryBlock bytes;
    bool complete = false;
};

std::atomic<int> AsyncUrl::stopsPastLimit { 0 };

AsyncUrl::AsyncUrl() : AsyncUrl (Options {}) {}

AsyncUrl::AsyncUrl (const Options& newOptions)
    : juce::Thread ("url"),
      options (newOptions)
{
}

AsyncUrl::~AsyncUrl()
{
    // Stop before any member goes: the thread reads the URL, the options, the
    // listener list and the stream slot until its very end. Past the limit
    // (counted) it still waits: the thread is never killed.
    if (! stop (stopLimitMs))
        (void) stop (-1);
}

void AsyncUrl::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void AsyncUrl::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

bool AsyncUrl::isFetchableAddress (const juce::URL& address, Mode requestMode)
{
    if (requestMode == Mode::image && address.isLocalFile())
        return true;

    const auto scheme = address.getScheme().toLowerCase();

    if ((scheme != "https" && scheme != "http") || address.getDomain().isEmpty())
        return false;

    const auto guard = addressGuard.load();
    return guard == nullptr || guard (address);
}

bool AsyncUrl::isLoopbackAddress (const juce::URL& address)
{
    // The host exactly: "127.0.0.1@elsewhere" or a name that might resolve elsewhere never passes.
    return address.getDomain() == "127.0.0.1";
}

bool AsyncUrl::requestText (const juce::URL& address)
{
    return startRequest (Mode::text, address);
}

bool AsyncUrl::requestImage (const juce::URL& urlOrLocalFile)
{
    return startRequest (Mode::image, urlOrLocalFile);
}

bool AsyncUrl::startRequest (Mode newMode, const juce::URL& newUrl)
{
    if (busy.load() || ! isFetchableAddress (newUrl, newMode))
        return false;

    // The previous run has made its callbacks and is only returning.
    waitForThreadToExit (-1);

    mode = newMode;
    url = newUrl;
    statusCode = -1;
    aborted = false;
    {
        const juce::ScopedLock sl (resultLock);
        resultText.clear();
    }

    busy = true;

    if (! startThread())
    {
        busy = false;
        return false;
    }

    return true;
}

bool AsyncUrl::stop (int timeoutMs)
{
    // A listener that stopped its own fetcher from a callback would wait for itself.
    jassert (juce::Thread::getCurrentThreadId() != getThreadId());

    aborted = true;
    signalThreadShouldExit();

    {
        const juce::ScopedLock sl (streamLock);

        if (currentStream != nullptr)
            currentStream->cancel();
    }

    if (waitForThreadToExit (timeoutMs))
        return true;

    ++stopsPastLimit;
    jassertfalse; // the transfer ignored both the cancel and its time-out
    return false;
}

juce::String AsyncUrl::getResultText() const
{
    const juce::ScopedLock sl (resultLock);
    return resultText;
}

bool AsyncUrl::shouldStop() const
{
    return aborted.load() || threadShouldExit();
}

void AsyncUrl::run()
{
    statusCode = 0;

    if (mode == Mode::text)
        deliverText (fetch (options.maxTextBytes));
    else
        deliverImage (fetch (options.maxImageBytes));

    busy = false;
    ++completedRuns;
}

AsyncUrl::Fetched AsyncUrl::fetch (std::size_t cap)
{
    if (shouldStop())
        return {};

    return url.isLocalFile() ? fetchFromFile (cap) : fetchFromWeb (cap);
}

AsyncUrl::Fetched AsyncUrl::fetchFromWeb (std::size_t cap)
{
    auto stream = std::make_unique<juce::WebInputStream> (url, false);
    stream->withConnectionTimeout (options.connectionTimeoutMs)
        .withNumRedirectsToFollow (options.maxRedirects);

    {
        const juce::ScopedLock sl (streamLock);

        if (shouldStop())
            return {};

        currentStream = stream.get();
    }

    Fetched fetched;

    if (stream->connect (nullptr))
    {
        statusCode = stream->getStatusCode();

        // An error status fails whatever the body holds, so it is not read.
        if (statusCode.load() < 400)
            fetched.complete = readInto (*stream, cap, fetched.bytes) && ! stream->isError();
    }

    const juce::ScopedLock sl (streamLock);
    currentStream = nullptr;
    return fetched;
}

AsyncUrl::Fetched AsyncUrl::fetchFromFile (std::size_t cap) const
{
    // A named pipe would keep this thread (and the editor's destruction, which
    // waits for it) for ever: read through the bounded opener.
    Fetched fetched;
    auto read = BoundedFile::read (url.getLocalFile(), cap);

    if (auto* bytes = std::get_if<juce::MemoryBlock> (&read))
    {
        fetched.bytes = std::move (*bytes);
        fetched.complete = true;
    }

    return fetched;
}

bool AsyncUrl::readInto (juce::InputStream& stream, std::size_t cap, juce::MemoryBlock& out)
{
    const auto total = stream.getTotalLength();

    if (total > (juce::int64) cap)
        return false;

    char buffer[8192];

    while (! shouldStop())
    {
        const int numRead = stream.read (buffer, (int) sizeof (buffer));

        if (numRead <= 0)
            return stream.isExhausted();

        if (out.getSize() + (std::size_t) numRead > cap)
            return false;

        out.append (buffer, (std::size_t) numRead);
        reportProgress ((juce::int64) out.getSize(), total);
    }

    return false;
}

void AsyncUrl::reportProgress (juce::int64 bytesRead, juce::int64 totalBytes)
{
    if (totalBytes > 0)
        listeners.call ([this, fraction = (float) bytesRead / (float) totalBytes] (Listener& l)
                        { l.urlProgress (this, fraction); });
}

namespace
{
// The reply up to its first zero byte, when that part is valid UTF-8.
juce::String decodeText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto length = data == nullptr ? std::size_t (0) : ::strnlen (data, bytes.getSize());

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (data, (int) length))
        return {};

    return juce::String::fromUTF8 (data, (int) length);
}

} // namespace

template <typename Received>
void AsyncUrl::deliver (bool wasReceived, int status, Received&& received)
{
    const juce::MessageManagerLock messageLock (this);

    if (! messageLock.lockWasGained() || shouldStop())
        return;

    if (wasReceived)
        listeners.call (std::forward<Received> (received));
    else
        listeners.call ([this, status] (Listener& l) { l.urlRequestFailed (this, juce::String (status)); });

    // Still under the message-manager lock: once the message thread runs
    // again, the request is over and the next one is accepted. (A listener
    // asking for another from inside its callback is still dropped.)
    busy = false;
}

void AsyncUrl::deliverText (const Fetched& fetched)
{
    const int status = statusCode.load();
    const auto text = fetched.complete && status < 400 ? decodeText (fetched.bytes) : juce::String();

    {
        const juce::ScopedLock sl (resultLock);
        resultText = text;
    }

    deliver (text.isNotEmpty(), status, [this, &text] (Listener& l) { l.urlTextReceived (this, text); });
}

void AsyncUrl::deliverImage (const Fetched& fetched)
{
    const int status = statusCode.load();
    const auto image = fetched.complete && status < 400 ? PictureDecoder::decode (fetched.bytes.getData(), fetched.bytes.getSize(), options.maxImageSide)
                                                        : juce::Image();

    deliver (image.isValid(), status, [this, &image] (Listener& l) { l.urlImageReceived (this, image); });
}
