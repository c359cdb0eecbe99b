#pragma once

#include "services/online/AsyncUrl.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

#include <mutex>
#include <string>
#include <vector>

// Shared by the tests of the background fetch, the update check and the
// cached image: a listener that records what it hears, and encoded pictures.
namespace UrlTestSupport
{
// Runs the message loop until the condition holds; the limit is the suite's
// hang bound (a loopback fetch under a sanitizer is slow), so a callback that
// never comes fails the test instead of hanging it.
inline bool pumpMessagesUntil (const std::function<bool()>& condition)
{
    return MessagePump::runUntil (condition);
}

// Fetch options for a loopback server that answers. The product's connection
// time-out gives a server a second to start its reply (a transfer that
// stalls as long ends the same way); a sanitized server thread on a busy
// machine may take longer, so tests of what a reply brings give it the
// suite's hang bound. Tests of the time-out itself keep the product's.
inline AsyncUrl::Options answeringServerOptions()
{
    AsyncUrl::Options options;
    options.connectionTimeoutMs = WaitLimits::hangMs();
    return options;
}

// A connection time-out far beyond the suite's hang bound, for tests in which
// only an abort may end a fetch the server never answers within that bound.
inline int beyondTheHangBoundMs()
{
    return 4 * WaitLimits::hangMs();
}

// Works the message queue through a few times, for checks that something
// does NOT arrive after a step that is already complete.
inline void drainMessages()
{
    for (int i = 0; i < 5; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

struct Heard
{
    enum class Kind
    {
        text,
        image,
        failed
    };

    Kind kind;
    juce::String text; // the text, or the failure's status text
    juce::Image image;
};

class RecordingListener : public AsyncUrl::Listener
{
public:
    explicit RecordingListener (std::vector<juce::String>* callOrder = nullptr, juce::String name = {})
        : order (callOrder), listenerName (std::move (name)) {}

    void urlTextReceived (AsyncUrl*, const juce::String& text) override { record ({ Heard::Kind::text, text, {} }); }
    void urlImageReceived (AsyncUrl*, const juce::Image& image) override { record ({ Heard::Kind::image, {}, image }); }
    void urlRequestFailed (AsyncUrl*, const juce::String& status) override { record ({ Heard::Kind::failed, status, {} }); }

    void urlProgress (AsyncUrl*, float fraction) override
    {
        const std::lock_guard<std::mutex> lock (progressMutex);
        progress.push_back (fraction);
    }

    std::vector<float> getProgress() const
    {
        const std::lock_guard<std::mutex> lock (progressMutex);
        return progress;
    }

    std::vector<Heard> heard;
    std::function<void()> onHeard;

private:
    void record (Heard h)
    {
        heard.push_back (std::move (h));

        if (order != nullptr)
            order->push_back (listenerName);

        if (onHeard)
            onHeard();
    }

    std::vector<juce::String>* order;
    juce::String listenerName;
    mutable std::mutex progressMutex;
    std::vector<float> progress;
};

// A picture of one colour, encoded.
inline std::string encodedPicture (juce::ImageFileFormat& format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

inline std::string pngPicture (int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::PNGImageFormat png;
    return encodedPicture (png, width, height, colour);
}

inline std::string jpegPicture (int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::JPEGImageFormat jpeg;
    return encodedPicture (jpeg, width, height, colour);
}
} // namespace UrlTestSupport
