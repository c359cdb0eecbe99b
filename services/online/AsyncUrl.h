#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstddef>

// Fetches one URL at a time on its own thread "url" and reports the result to
// its listeners on that thread while it holds the message-manager lock, so
// the listeners may touch components and settings as on the message thread
// and the editor never blocks on the network.
//
// Text requests read the reply as UTF-8 text; image requests read a picture
// from a web address or a local file and decode it. Everything read is outside
// input: replies and pictures are read up to a cap, text must be valid UTF-8,
// a picture must be a PNG, JPEG or GIF of bounded size. Only web addresses
// (http, https) are fetched; an image request may also name a local file.
//
// Stopping never kills the thread: a stop sets the abort flag, tells the
// thread to exit and cancels the transfer in progress; the thread leaves at
// its next check and makes no callback. The connection time-out lies below
// the owner's stop limit, so even a transfer that ignores the cancel ends
// within the limit. The destructor stops the thread itself before any member
// goes and waits for it to end, however long that takes.
//
// Requests, listener changes, stop and destruction: message thread. A
// listener must not destroy its AsyncUrl from a callback.
class AsyncUrl final : private juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // Under the message-manager lock on the "url" thread.
        virtual void urlTextReceived (AsyncUrl* source, const juce::String& text);
        virtual void urlImageReceived (AsyncUrl* source, const juce::Image& image);
        // statusText: the HTTP status code in decimal, "0" without a connection.
        virtual void urlRequestFailed (AsyncUrl* source, const juce::String& statusText) = 0;

        // On the "url" thread without the message-manager lock: bytes read so
        // far over the announced length, when the reply announces one. Must
        // not wait for the message thread.
        virtual void urlProgress (AsyncUrl* source, float fraction);
    };

    enum class Mode
    {
        text,
        image
    };

    struct Options
    {
        // Covers connecting, and a reply that stalls below 100 bytes/s for as
        // long. Below the owners' stop limit (stopLimitMs).
        int connectionTimeoutMs = 1000;
        int maxRedirects = 5;
        std::size_t maxTextBytes = 64 * 1024;
        std::size_t maxImageBytes = 8 * 1024 * 1024;
        int maxImageSide = 8192;
    };

    // How long an owner waits for the thread when it closes.
    static constexpr int stopLimitMs = 2000;

    AsyncUrl();
    explicit AsyncUrl (const Options& options);
    ~AsyncUrl() override;

    // Listeners are called from the last added to the first. Null and
    // duplicates are ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Starts a request; false (and nothing happens) while one is running or
    // when the address is not one this class fetches. Starting clears the
    // abort flag, the text and the status code (-1).
    bool requestText (const juce::URL& url);
    bool requestImage (const juce::URL& urlOrLocalFile);

    // Sets the abort flag, tells the thread to exit and cancels the transfer,
    // then waits up to timeoutMs (-1: without limit). True when no request is
    // running any more. The flag stays set until the next request.
    [[nodiscard]] bool stop (int timeoutMs);

    // A request is running: from its start until its callbacks are done
    // (seen from the message thread) or it was stopped.
    bool isBusy() const noexcept { return busy.load(); }
    bool isAborted() const noexcept { return aborted.load(); }
    Mode getMode() const noexcept { return mode; }

    // The status of the current or last request: -1 before it connects, 0
    // without a connection, else the HTTP status code.
    int getStatusCode() const noexcept { return statusCode.load(); }

    // The text of the last successful text request (empty otherwise).
    juce::String getResultText() const;

    // How many runs of the thread have come to their end (tests and
    // diagnostics: a killed thread never would).
    int getCompletedRuns() const noexcept { return completedRuns.load(); }

    // How many stops of the process ran out of their time limit (the thread
    // then kept running until it ended by itself). Diagnostics and tests.
    static int getStopsPastLimit() noexcept { return stopsPastLimit.load(); }

    [[nodiscard]] static bool isFetchableAddress (const juce::URL& url, Mode mode);

    // A process-wide check every web address must also pass (test programs
    // allow only the loopback servers they start). Set before any request.
    using AddressGuard = bool (*) (const juce::URL& url);
    static void setAddressGuard (AddressGuard guard) noexcept { addressGuard = guard; }
    [[nodiscard]] static bool isLoopbackAddress (const juce::URL& url);

private:
    struct Fetched;

    void run() override;
    bool startRequest (Mode newMode, const juce::URL& newUrl);
    bool shouldStop() const;
    Fetched fetch (std::size_t cap);
    Fetched fetchFromWeb (std::size_t cap);
    Fetched fetchFromFile (std::size_t cap) const;
    bool readInto (juce::InputStream& stream, std::size_t cap, juce::MemoryBlock& out);
    void deliverText (const Fetched& fetched);
    void deliverImage (const Fetched& fetched);
    // Under the message-manager lock, unless the request was stopped: the
    // listeners get what was received, or the failure with the status, and
    // the request is over.
    template <typename Received>
    void deliver (bool wasReceived, int status, Received&& received);
    void reportProgress (juce::int64 bytesRead, juce::int64 totalBytes);

    const Options options;
    // Locked, so that a listener may leave while urlProgress is being called.
    juce::ListenerList<Listener, juce::Array<Listener*, juce::CriticalSection>> listeners;
    juce::URL url;
    Mode mode = Mode::text;

    std::atomic<int> statusCode { -1 };
    std::atomic<bool> aborted { false };
    std::atomic<bool> busy { false };
    std::atomic<int> completedRuns { 0 };

    mutable juce::CriticalSection resultLock;
    juce::String resultText;

    static std::atomic<int> stopsPastLimit;
    static inline std::atomic<AddressGuard> addressGuard { nullptr };

    // The transfer in progress, so that stop() can cancel it from the message thread.
    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncUrl)
};

// An owner's stop must never outwait a transfer that ignores the cancel.
static_assert (AsyncUrl::Options {}.connectionTimeoutMs < AsyncUrl::stopLimitMs);
