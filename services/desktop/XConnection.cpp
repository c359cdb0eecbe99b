#include "services/desktop/XConnection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

XConnection* XConnection::instance = nullptr;
bool XConnection::failed = false;

void XConnection::FreeReply::operator() (void* reply) const noexcept
{
    std::free (reply);
}

XConnection* XConnection::get()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (instance != nullptr || failed)
        return instance;

    std::unique_ptr<XConnection> made (new XConnection());

    if (! made->open())
    {
        failed = true;
        return nullptr;
    }

    instance = made.release();
    return instance;
}

XConnection::XConnection() = default;

XConnection::~XConnection()
{
    close();

    if (instance == this)
        instance = nullptr;
}

bool XConnection::open()
{
#if JUCE_LINUX || JUCE_BSD
    // The display JUCE's windows are on: the environment's.
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    int screenNumber = 0;
    connection = xcb_connect (nullptr, &screenNumber);

    if (connection == nullptr || xcb_connection_has_error (connection) != 0)
    {
        close();
        return false;
    }

    auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));

    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next (&screens);

    if (screens.rem == 0)
    {
        close();
        return false;
    }

    rootWindow = screens.data->root;
    resourceIdMask = xcb_get_setup (connection)->resource_id_mask;
    socket = xcb_get_file_descriptor (connection);
    juce::LinuxEventLoop::registerFdCallback (socket, [this] (int) { readEvents(); });
    return true;
#else
    return false;
#endif
}

void XConnection::close()
{
    *alive = false;
    alive = std::make_shared<bool> (true);
    queued.clear();
    delivering = false;
    deliveryPosted = false;

#if JUCE_LINUX || JUCE_BSD
    if (socket >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (socket);
#endif

    socket = -1;

    if (connection != nullptr)
        xcb_disconnect (connection);

    connection = nullptr;
    watched.clear();
}

bool XConnection::isBroken() const
{
    return connection == nullptr || xcb_connection_has_error (connection) != 0;
}

void XConnection::flush()
{
    if (connection != nullptr)
        xcb_flush (connection);

    // A connection the server closed stays readable for ever: it goes, and
    // with it everything that follows windows.
    if (connection != nullptr && isBroken())
    {
        close();
        failed = true;
    }
}

//==============================================================================
void XConnection::addWatcher (Watcher& watcher)
{
    if (std::find (watchers.begin(), watchers.end(), &watcher) == watchers.end())
        watchers.push_back (&watcher);
}

void XConnection::removeWatcher (Watcher& watcher)
{
    watchers.erase (std::remove (watchers.begin(), watchers.end(), &watcher), watchers.end());
}

void XConnection::watch (Window window, bool children)
{
    if (connection == nullptr || window == 0)
        return;

    auto& counts = watched[window];
    ++(children ? counts.children : counts.self);
    updateMask (window);
}

void XConnection::unwatch (Window window, bool children)
{
    const auto found = watched.find (window);

    if (found == watched.end())
        return;

    auto& count = children ? found->second.children : found->second.self;
    count = std::max (0, count - 1);
    updateMask (window);

    if (found->second.self == 0 && found->second.children == 0)
        watched.erase (found);
}

void XConnection::updateMask (Window window)
{
    if (connection == nullptr)
        return;

    const auto counts = watched[window];
    const std::uint32_t mask = (counts.self > 0 ? (std::uint32_t) (XCB_EVENT_MASK_STRUCTURE_NOTIFY
                                                                   | XCB_EVENT_MASK_PROPERTY_CHANGE)
                                                : 0u)
                               | (counts.children > 0 ? (std::uint32_t) XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0u);
    // This connection's own selection on the window: other clients' stay as
    // they are. A window that is gone answers with an error event, dropped.
    xcb_change_window_attributes (connection, window, XCB_CW_EVENT_MASK, &mask);
    flush();
}

//==============================================================================
void XConnection::readEvents()
{
    if (connection == nullptr)
        return;

    while (auto* event = xcb_poll_for_event (connection))
        queued.emplace_back (event);

    if (isBroken())
    {
        close();
        failed = true;
        return;
    }

    deliver();
}

void XConnection::takeQueuedEvents()
{
    if (connection == nullptr)
        return;

    const auto before = queued.size();

    while (auto* event = xcb_poll_for_queued_event (connection))
        queued.emplace_back (event);

    if (queued.size() > before)
        deliverLater();
}

void XConnection::deliverLater()
{
    if (deliveryPosted)
        return;

    deliveryPosted = true;
    juce::MessageManager::callAsync ([this, stillHere = std::weak_ptr<bool> (alive)]
    {
        if (const auto here = stillHere.lock(); here == nullptr || ! *here)
            return;

        deliveryPosted = false;
        deliver();
    });
}

void XConnection::deliver()
{
    // A watcher's question may read more events: they join the queue and
    // this loop delivers them.
    if (delivering)
        return;

    delivering = true;
    const std::weak_ptr<bool> stillHere (alive);

    while (! queued.empty())
    {
        const auto event = std::move (queued.front());
        queued.erase (queued.begin());
        deliver (event.get());

        if (const auto here = stillHere.lock(); here == nullptr || ! *here)
            return;
    }

    delivering = false;
}

void XConnection::deliver (const void* delivered)
{
    const auto& generic = *static_cast<const xcb_generic_event_t*> (delivered);
    std::optional<Event> event;

    // Each of these names the window it happened to and the window it was
    // reported on, under the same member names.
    const auto as = [&generic, &event] (auto* type, Event::Kind kind)
    {
        using Notify = std::remove_pointer_t<decltype (type)>;
        const auto& e = reinterpret_cast<const Notify&> (generic);
        event = Event { kind, e.window, e.event, 0 };
    };

    // The top bit marks an event another client sent.
    switch (generic.response_type & 0x7f)
    {
        case XCB_MAP_NOTIFY:       as ((xcb_map_notify_event_t*) nullptr, Event::Kind::mapped); break;
        case XCB_UNMAP_NOTIFY:     as ((xcb_unmap_notify_event_t*) nullptr, Event::Kind::unmapped); break;
        case XCB_CONFIGURE_NOTIFY: as ((xcb_configure_notify_event_t*) nullptr, Event::Kind::configured); break;
        case XCB_REPARENT_NOTIFY:  as ((xcb_reparent_notify_event_t*) nullptr, Event::Kind::reparented); break;
        case XCB_DESTROY_NOTIFY:   as ((xcb_destroy_notify_event_t*) nullptr, Event::Kind::destroyed); break;
        case XCB_PROPERTY_NOTIFY:
        {
            // Only ever reported to the window itself.
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&> (generic);
            event = Event { Event::Kind::propertyChanged, e.window, e.window, e.atom };
            break;
        }
        default:
            // Errors of requests nobody waited for (a window gone meanwhile),
            // and events nobody asked for.
            break;
    }

    if (! event.has_value())
        return;

    const std::weak_ptr<bool> stillHere (alive);

    // A watcher may remove itself or another while it is told.
    for (auto* watcher : std::vector<Watcher*> (watchers))
    {
        if (const auto here = stillHere.lock(); here == nullptr || ! *here)
            return;

        if (std::find (watchers.begin(), watchers.end(), watcher) != watchers.end())
            watcher->windowEvent (*event);
    }
}

//==============================================================================
std::optional<XConnection::Window> XConnection::parentOf (Window window)
{
    if (connection == nullptr)
        return std::nullopt;

    const std::unique_ptr<xcb_query_tree_reply_t, FreeReply> reply (
        xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr));
    takeQueuedEvents();

    if (reply == nullptr)
        return std::nullopt;

    return reply->parent;
}

std::vector<XConnection::Window> XConnection::childrenOf (Window window)
{
    std::vector<Window> children;

    if (connection == nullptr)
        return children;

    auto* reply = xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr);
    takeQueuedEvents();

    if (reply == nullptr)
        return children;

    const auto* ids = xcb_query_tree_children (reply);
    children.assign (ids, ids + xcb_query_tree_children_length (reply));
    std::free (reply);
    return children;
}

std::optional<XConnection::Attributes> XConnection::attributesOf (Window window)
{
    if (connection == nullptr)
        return std::nullopt;

    auto* reply = xcb_get_window_attributes_reply (connection, xcb_get_window_attributes (connection, window), nullptr);
    takeQueuedEvents();

    if (reply == nullptr)
        return std::nullopt;

    Attributes attributes;
    attributes.mapped = reply->map_state != XCB_MAP_STATE_UNMAPPED;
    attributes.viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
    attributes.overrideRedirect = reply->override_redirect != 0;
    attributes.childrenRedirected = (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
    std::free (reply);
    return attributes;
}

std::optional<juce::Point<int>> XConnection::screenPositionOf (Window window)
{
    if (connection == nullptr)
        return std::nullopt;

    auto* reply = xcb_translate_coordinates_reply (
        connection, xcb_translate_coordinates (connection, window, rootWindow, 0, 0), nullptr);
    takeQueuedEvents();

    if (reply == nullptr)
        return std::nullopt;

    const juce::Point<int> position (reply->dst_x, reply->dst_y);
    std::free (reply);
    return position;
}

XConnection::Window XConnection::topLevelOf (Window window)
{
    auto top = window;

    // A deeper tree is no frame's.
    for (int level = 0; level < 8; ++level)
    {
        const auto parent = parentOf (top);

        if (! parent.has_value() || *parent == rootWindow || *parent == 0)
            break;

        top = *parent;
    }

    return top;
}

std::optional<juce::Rectangle<int>> XConnection::screenAreaOf (Window window)
{
    if (connection == nullptr)
        return std::nullopt;

    // Both asked before either answer is read.
    const auto geometryCookie = xcb_get_geometry (connection, window);
    const auto positionCookie = xcb_translate_coordinates (connection, window, rootWindow, 0, 0);
    const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry (
        xcb_get_geometry_reply (connection, geometryCookie, nullptr));
    const std::unique_ptr<xcb_translate_coordinates_reply_t, FreeReply> position (
        xcb_translate_coordinates_reply (connection, positionCookie, nullptr));
    takeQueuedEvents();

    if (geometry == nullptr || position == nullptr)
        return std::nullopt;

    return juce::Rectangle<int> (position->dst_x, position->dst_y, geometry->width, geometry->height);
}

std::optional<XConnection::Window> XConnection::inputFocus()
{
    if (connection == nullptr)
        return std::nullopt;

    const std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> reply (
        xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
    takeQueuedEvents();

    if (reply == nullptr)
        return std::nullopt;

    return reply->focus;
}

std::uint32_t XConnection::atom (const std::string& name)
{
    if (const auto found = atoms.find (name); found != atoms.end())
        return found->second;

    if (connection == nullptr)
        return XCB_ATOM_NONE;

    auto* reply = xcb_intern_atom_reply (
        connection, xcb_intern_atom (connection, 0, (std::uint16_t) name.size(), name.c_str()), nullptr);
    takeQueuedEvents();

    if (reply == nullptr)
        return XCB_ATOM_NONE;

    const auto value = reply->atom;
    std::free (reply);
    atoms[name] = value;
    return value;
}

std::vector<std::optional<std::uint32_t>> XConnection::propertyOfEach (const std::vector<Window>& windows,
                                                                      const std::string& name)
{
    std::vector<std::optional<std::uint32_t>> values (windows.size());
    const auto property = atom (name);

    if (connection == nullptr || property == XCB_ATOM_NONE)
        return values;

    // Every question sent before the first answer is read.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve (windows.size());

    for (const auto window : windows)
        cookies.push_back (xcb_get_property (connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1));

    for (size_t i = 0; i < cookies.size(); ++i)
    {
        auto* reply = xcb_get_property_reply (connection, cookies[i], nullptr);

        if (reply == nullptr)
            continue;

        if (reply->format == 32 && xcb_get_property_value_length (reply) >= 4)
        {
            std::uint32_t value = 0;
            std::memcpy (&value, xcb_get_property_value (reply), sizeof (value));
            values[i] = value;
        }

        std::free (reply);
    }

    takeQueuedEvents();
    return values;
}

//==============================================================================
void XConnection::setTransientFor (Window window, Window parent)
{
    if (connection == nullptr)
        return;

    xcb_change_property (connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                         &parent);
    flush();
}

void XConnection::map (Window window)
{
    if (connection == nullptr)
        return;

    xcb_map_window (connection, window);
    flush();
}

void XConnection::unmap (Window window)
{
    if (connection == nullptr)
        return;

    xcb_unmap_window (connection, window);
    flush();
}

void XConnection::moveTo (Window window, juce::Point<int> p)
{
    if (connection == nullptr)
        return;

    const std::uint32_t values[] = { (std::uint32_t) p.x, (std::uint32_t) p.y };
    xcb_configure_window (connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    flush();
}

void XConnection::raise (Window window)
{
    if (connection == nullptr)
        return;

    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window (connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    flush();
}
