#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

/**
    The plug-in's own connection to the X server, for what JUCE's windowing
    does not do: following the host's windows around the editor's own (a host
    may hide, move or raise them while the editor's window stays as it is),
    and telling the window manager which window a prompt belongs to.

    A connection of its own, through XCB, rather than JUCE's Xlib one: an
    error answers the request that caused it (a host's window destroyed
    between two requests about it), or comes as an event that is dropped.
    On Xlib it would go to the process-wide error handler, which in a host
    that installs none ends the host's process. Nothing here takes JUCE's
    display lock either, which a render thread holds through a whole buffer
    swap.

    Its events are read on the message thread: when the socket has bytes
    (JUCE's event loop; in a plug-in, the host's run loop or idle calls), and
    after each request that waited for a reply, which may have read events
    with it (those are delivered with the next message, never inside the
    request). Without an X server, or once the connection broke, there is no
    connection (get gives null) and every window-following part does
    nothing.

    Message thread only.
*/
class XConnection final : private juce::DeletedAtShutdown
{
public:
    using Window = std::uint32_t;

    ~XConnection() override;

    // The process's connection, opened on first use; null without an X
    // server or once it broke.
    [[nodiscard]] static XConnection* get();
    // The same, without opening one.
    [[nodiscard]] static XConnection* getIfOpen() noexcept { return instance; }

    //==============================================================================
    // What happened to a watched window.
    struct Event
    {
        enum class Kind
        {
            mapped,
            unmapped,
            configured, // moved, resized or restacked
            reparented,
            destroyed,
            propertyChanged // set, changed or deleted
        };

        Kind kind;
        Window window = 0;   // the window it happened to
        Window watched = 0;  // the watched window it was reported for: the window itself, or its parent
        std::uint32_t property = 0; // the atom of the property changed
    };

    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        virtual void windowEvent (const Event& event) = 0;
    };

    // Every watcher hears every event of the connection; each picks its own.
    void addWatcher (Watcher& watcher);
    void removeWatcher (Watcher& watcher);

    // Reports what happens to the window itself (mapped, unmapped, moved,
    // reparented, destroyed, a property changed), or with children, to its
    // children (not their properties). Counted: each watch needs its unwatch.
    void watch (Window window, bool children = false);
    void unwatch (Window window, bool children = false);

    //==============================================================================
    // Questions: each waits for the server's answer; nothing when the window
    // is gone.
    [[nodiscard]] Window root() const noexcept { return rootWindow; }
    [[nodiscard]] std::optional<Window> parentOf (Window window);
    // Bottom first, as the server stacks them.
    [[nodiscard]] std::vector<Window> childrenOf (Window window);

    struct Attributes
    {
        bool mapped = false;
        bool viewable = false; // mapped, and every ancestor too
        bool overrideRedirect = false;
        // A client (for the root: a window manager) has the mapping and
        // placing of its children redirected to itself.
        bool childrenRedirected = false;
    };

    [[nodiscard]] std::optional<Attributes> attributesOf (Window window);
    // Its top left corner on the screen, in the server's pixels.
    [[nodiscard]] std::optional<juce::Point<int>> screenPositionOf (Window window);
    // The child of the root that holds it: a window manager's frame (which
    // holds its client a level or two down), or the window itself.
    [[nodiscard]] Window topLevelOf (Window window);
    // Its area on the screen, in the server's pixels (its border left out).
    [[nodiscard]] std::optional<juce::Rectangle<int>> screenAreaOf (Window window);
    // The window that has the keyboard focus (0: none, or the pointer's).
    [[nodiscard]] std::optional<Window> inputFocus();
    // A 32-bit property's first value, for each window (asked all at once).
    [[nodiscard]] std::vector<std::optional<std::uint32_t>> propertyOfEach (const std::vector<Window>& windows,
                                                                           const std::string& name);
    // The server's atom for a name (None without a connection), asked once.
    [[nodiscard]] std::uint32_t atom (const std::string& name);
    // The part of a window's id that names the X client that made it: the
    // same for every window of one connection, and asked of no one.
    [[nodiscard]] std::uint32_t makerOf (Window window) const noexcept { return window & ~resourceIdMask; }

    //==============================================================================
    // Requests: the server acts on them in order; one about a window that is
    // gone does nothing.
    void setTransientFor (Window window, Window parent);
    void map (Window window);
    void unmap (Window window);
    void moveTo (Window window, juce::Point<int> screenPosition);
    void raise (Window window);

private:
    XConnection();
    [[nodiscard]] bool open();
    void close();

    // The socket has bytes: reads them and delivers every event.
    void readEvents();
    // Moves the events a reply brought along into the queue, to be delivered
    // with the next message.
    void takeQueuedEvents();
    void deliverLater();
    void deliver();
    // One event as XCB hands it over.
    void deliver (const void* event);
    // After a request: sent at once; a broken connection is closed.
    void flush();
    [[nodiscard]] bool isBroken() const;
    void updateMask (Window window);

    xcb_connection_t* connection = nullptr;
    Window rootWindow = 0;
    std::uint32_t resourceIdMask = 0;
    int socket = -1;

    struct WatchCounts
    {
        int self = 0, children = 0;
    };

    std::map<Window, WatchCounts> watched;
    std::vector<Watcher*> watchers;
    std::map<std::string, std::uint32_t> atoms;

    // What XCB hands over is the caller's to free.
    struct FreeReply
    {
        void operator() (void* reply) const noexcept;
    };

    std::vector<std::unique_ptr<void, FreeReply>> queued;
    bool delivering = false, deliveryPosted = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    static XConnection* instance;
    static bool failed;

    JUCE_DECLARE_NON_COPYABLE (XConnection)
};
