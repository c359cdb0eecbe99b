#include "services/desktop/ChooserProcess.h"
#include "services/desktop/EditorWindowTie.h"
#include "services/desktop/XConnection.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/HostWindowRequests.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/WaitLimits.h"
#include "tests/common/WindowManager.h"
#include "tests/common/XServerAtoms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// The windows an editor opens, tied to the editor's window as the host
// holds it: an editor in its own X window inside a window of the host's, as
// a plug-in's editor is, which the host hides (unmaps), shows again and
// moves; the tied windows belong to the host's window, go and come back with
// it, move with it, and the keys go to the frontmost of them wherever the
// user clicks. On a virtual X server of each test's own; input goes through
// the windows' peers.

namespace
{
unsigned long windowIdOf (juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getWindowHandle();
}

// A host's window holding an editor in a window of its own: by default a
// window of no decoration, or one with a window manager's title bar and
// border, as a host's own window has; and a modal dialog of another window
// of the host's (its main window) where one is given, as Audacity holds an
// effect's editor.
class HostWithEditor
{
public:
    explicit HostWithEditor (juce::Point<int> at, juce::Point<int> size = { 400, 300 }, int styleFlags = 0,
                             juce::Component* modalDialogOf = nullptr)
    {
        host.setOpaque (true);
        host.setBounds (at.x, at.y, size.x, size.y);
        host.addToDesktop (styleFlags);

        if (modalDialogOf != nullptr)
            markAsModalDialogOf (host, *modalDialogOf);

        host.setVisible (true);
        editor.setOpaque (true);
        editor.setBounds (0, 0, size.x, size.y);
        editor.addToDesktop (0, host.getWindowHandle());
        editor.setVisible (true);
        sendHostWindowRequests();
        // The tie hears of the editor's window once it is mapped.
        EXPECT_TRUE (MessagePump::runUntil ([this] { return tie->isEditorShown(); }));
    }

    ~HostWithEditor()
    {
        tie.reset();
        editor.removeFromDesktop();
        host.removeFromDesktop();
    }

    void setShown (bool shown)
    {
        host.setVisible (shown);
        sendHostWindowRequests();
    }

    void moveBy (juce::Point<int> offset)
    {
        host.setTopLeftPosition (host.getPosition() + offset);
        sendHostWindowRequests();
    }

    // As Ardour shows its plug-in window again: at the place a session kept,
    // then, right after, where the user left it.
    void showAtAnOldPlaceThenMoveBack (juce::Point<int> old)
    {
        const auto place = host.getPosition();
        host.setTopLeftPosition (old);
        host.setVisible (true);
        sendHostWindowRequests();
        host.setTopLeftPosition (place);
        sendHostWindowRequests();
    }

    // Minimised through the window manager (WM_CHANGE_STATE), or restored
    // (mapped again), as JUCE's hosting does it.
    void setMinimised (bool minimised)
    {
        if (auto* peer = host.getPeer())
            peer->setMinimised (minimised);

        sendHostWindowRequests();
    }

    juce::Component host, editor;
    std::unique_ptr<EditorWindowTie> tie = std::make_unique<EditorWindowTie> (editor);
};

// A window the editor opens, not yet shown: the tie shows it.
std::unique_ptr<juce::DocumentWindow> windowNamed (const juce::String& name, juce::Rectangle<int> bounds)
{
    auto window = std::make_unique<juce::DocumentWindow> (name, juce::Colours::grey, juce::DocumentWindow::closeButton, false);
    window->setBounds (bounds);
    window->addToDesktop (window->getDesktopWindowStyleFlags());
    return window;
}

// A click at a point of a component, through its window's peer.
void clickInto (juce::Component& component, juce::Point<int> at)
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    auto* top = component.getTopLevelComponent();
    auto* peer = top->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = top->getLocalPoint (&component, at).toFloat();

    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::ModifierKeys() })
    {
        time += 1000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
}

bool runUntil (const std::function<bool()>& condition)
{
    return MessagePump::runUntil (condition);
}
} // namespace

// Each tied window belongs to the host's window around the editor, leaves
// the screen while the host keeps that window hidden and comes back with
// it, and moves with it.
TEST (EditorWindowTie, TiedWindowsBelongToTheHostsWindowGoAndComeBackAndMoveWithIt)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ScreenUser user;
    HostWithEditor hosted ({ 100, 100 });
    auto page = windowNamed ("page", { 150, 150, 300, 200 });
    hosted.tie->tie (*page);
    EXPECT_TRUE (page->isVisible()) << "a tied window is shown with the editor on the screen";
    EXPECT_EQ (hosted.tie->getHostWindow(), windowIdOf (hosted.host));
    EXPECT_EQ (user.transientFor (windowIdOf (*page)), windowIdOf (hosted.host));

    hosted.setShown (false);
    EXPECT_TRUE (runUntil ([&] { return ! page->isVisible(); })) << "the window stayed with the editor hidden";
    EXPECT_FALSE (hosted.tie->isEditorShown());

    // Opened while the editor is hidden: it waits for the editor.
    auto later = windowNamed ("later", { 200, 200, 200, 100 });
    hosted.tie->tie (*later);
    EXPECT_FALSE (later->isVisible());

    hosted.setShown (true);
    EXPECT_TRUE (runUntil ([&] { return page->isVisible() && later->isVisible(); })) << "not back with the editor";

    const auto before = page->getScreenPosition();
    hosted.moveBy ({ 60, 40 });
    EXPECT_TRUE (runUntil ([&] { return page->getScreenPosition() == before + juce::Point<int> (60, 40); }))
        << "at " << page->getScreenPosition().toString();

    // Untied, a window no longer follows.
    hosted.tie->untie (*page);
    hosted.setShown (false);
    EXPECT_TRUE (runUntil ([&] { return ! later->isVisible(); }));
    EXPECT_TRUE (page->isVisible());
}

// A window off the screen is reported at places nobody chose (a window
// manager taking it into a new frame at the screen's corner as the host
// shows its window again): such a move is no user's, and the window keeps
// its place relative to the editor.
TEST (EditorWindowTie, AMoveSeenWhileAWindowIsOffTheScreenLeavesItsPlace)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ScreenUser user;
    HostWithEditor hosted ({ 100, 100 });
    auto page = windowNamed ("page", { 150, 150, 300, 200 });
    hosted.tie->tie (*page);
    const auto pageId = windowIdOf (*page);
    const auto editorAt = [&] { return user.areaOf (windowIdOf (hosted.editor)).getPosition(); };
    ASSERT_TRUE (runUntil ([&] { return ! user.areaOf (pageId).isEmpty(); }));
    const auto offset = user.areaOf (pageId).getPosition() - editorAt();

    auto* x = XConnection::get();
    ASSERT_NE (x, nullptr);
    x->unmap (pageId);
    ASSERT_TRUE (runUntil ([&]
    {
        const auto attributes = x->attributesOf (pageId);
        return attributes.has_value() && ! attributes->viewable;
    }));
    page->setTopLeftPosition (0, 0);
    x->map (pageId);
    ASSERT_TRUE (runUntil ([&]
    {
        const auto attributes = x->attributesOf (pageId);
        return attributes.has_value() && attributes->viewable;
    }));

    hosted.moveBy ({ 60, 40 });
    EXPECT_TRUE (runUntil ([&] { return user.areaOf (pageId).getPosition() - editorAt() == offset; }))
        << "the page at " << user.areaOf (pageId).toString() << ", the editor at " << editorAt().toString()
        << ", its place relative to it " << offset.toString();
}

// Two editors, each in its own host's window: the host hiding one takes
// only that editor's windows from the screen.
TEST (EditorWindowTie, EachEditorKeepsItsOwnWindows)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ScreenUser user;
    HostWithEditor first ({ 50, 50 }), second ({ 600, 50 });
    auto firstPage = windowNamed ("first", { 100, 100, 300, 200 });
    auto secondPage = windowNamed ("second", { 650, 100, 300, 200 });
    first.tie->tie (*firstPage);
    second.tie->tie (*secondPage);
    EXPECT_EQ (EditorWindowTie::findFor (*firstPage), first.tie.get());
    EXPECT_EQ (EditorWindowTie::findFor (*secondPage), second.tie.get());
    EXPECT_EQ (user.transientFor (windowIdOf (*secondPage)), windowIdOf (second.host));

    first.setShown (false);
    EXPECT_TRUE (runUntil ([&] { return ! firstPage->isVisible(); }));
    MessagePump::run (WaitLimits::quietMs (200));
    EXPECT_TRUE (secondPage->isVisible()) << "the other editor's window left with the first";
}

// The keys go to the frontmost tied window until it goes, wherever the user
// clicks: on the editor, or on a window tied before it.
TEST (EditorWindowTie, AClickAnywhereGivesTheKeysToTheFrontmost)
{
    if (OwnXServer::ranThisTestThere())
        return;

    HostWithEditor hosted ({ 100, 100 });
    auto page = windowNamed ("page", { 150, 150, 300, 200 });
    auto question = windowNamed ("question", { 200, 420, 250, 100 });
    hosted.tie->tie (*page);
    hosted.tie->tie (*question);

    struct Case
    {
        const char* what;
        juce::Component* clicked;
        juce::Point<int> at;
    };

    const Case cases[] = {
        { "a click on the editor", &hosted.editor, { 10, 10 } },
        { "a click on the page's title bar", page.get(), { 40, 5 } },
        { "a click into the page", page.get(), { 150, 150 } },
    };

    for (const auto& c : cases)
    {
        clickInto (*c.clicked, c.at);
        EXPECT_TRUE (runUntil ([&] { return question->hasKeyboardFocus (true); })) << c.what;
    }

    // The question gone, the page is the frontmost.
    hosted.tie->untie (*question);
    question->setVisible (false);
    clickInto (hosted.editor, { 10, 10 });
    EXPECT_TRUE (runUntil ([&] { return page->hasKeyboardFocus (true); }));
}

// A key that reached the editor or a window tied before the frontmost (the
// window manager gave it the focus) goes to the frontmost, as if typed
// there; one typed into the frontmost stays its own.
TEST (EditorWindowTie, AKeyThatReachedAnotherWindowGoesToTheFrontmost)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // A question that notes the keys it gets.
    class Question final : public juce::DocumentWindow
    {
    public:
        Question() : juce::DocumentWindow ("question", juce::Colours::grey, juce::DocumentWindow::closeButton, false)
        {
            setBounds (200, 420, 250, 100);
            addToDesktop (getDesktopWindowStyleFlags());
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            keys.push_back (key);
            return true;
        }

        std::vector<juce::KeyPress> keys;
    };

    HostWithEditor hosted ({ 100, 100 });
    auto page = windowNamed ("page", { 150, 150, 300, 200 });
    Question question;
    hosted.tie->tie (*page);
    hosted.tie->tie (question);

    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey);
    EXPECT_TRUE (hosted.tie->passKeyToTheFrontmost (*page, escape));
    EXPECT_TRUE (hosted.tie->passKeyToTheFrontmost (hosted.editor, enter));
    EXPECT_EQ (question.keys, (std::vector<juce::KeyPress> { escape, enter }));
    EXPECT_TRUE (runUntil ([&] { return question.hasKeyboardFocus (true); })) << "the keys' window has not the focus";

    EXPECT_FALSE (hosted.tie->passKeyToTheFrontmost (question, escape)) << "the frontmost's own key went elsewhere";
    EXPECT_EQ (question.keys.size(), 2u);

    hosted.tie->untie (question);
    EXPECT_FALSE (hosted.tie->passKeyToTheFrontmost (*page, escape)) << "the page is the frontmost now";
}

// A window of no editor stays while any editor on a window is on the
// screen, leaves when the hosts keep every editor hidden, and comes back
// with the first editor shown again.
TEST (EditorWindowTie, AWindowOfNoEditorGoesOnlyWithEveryEditor)
{
    if (OwnXServer::ranThisTestThere())
        return;

    HostWithEditor first ({ 50, 50 }), second ({ 600, 50 });
    auto notice = windowNamed ("notice", { 400, 500, 300, 120 });
    EditorWindowTie::tieToEveryEditor (*notice);
    EXPECT_TRUE (notice->isVisible());

    first.setShown (false);
    EXPECT_TRUE (runUntil ([&] { return ! first.tie->isEditorShown(); }));
    MessagePump::run (WaitLimits::quietMs (200));
    EXPECT_TRUE (notice->isVisible()) << "it left with one editor of two";

    second.setShown (false);
    EXPECT_TRUE (runUntil ([&] { return ! notice->isVisible(); })) << "it stayed with every editor hidden";

    first.setShown (true);
    EXPECT_TRUE (runUntil ([&] { return notice->isVisible(); })) << "it did not come back with an editor";
    EditorWindowTie::untieFromEveryEditor (*notice);
}

// The host hides the editor and shows it again: a window of no editor (a
// notice about what the editors share) comes back where it was among the
// editor's windows, over those it was over and under those that were over
// it, all of them over the host's window, and the frontmost has the keys.
TEST (EditorWindowTie, WindowsComeBackStackedAsTheyWereWithTheKeysAtTheFrontmost)
{
    if (OwnXServer::ranThisTestThere())
        return;

    struct Case
    {
        const char* what;
        bool noticeLast; // opened after the page, so over it
    };

    const Case cases[] = {
        { "the notice over the page", true },
        { "the page over the notice", false },
    };

    ScreenUser user;

    for (const auto& c : cases)
    {
        HostWithEditor hosted ({ 100, 100 });
        // Each made as it is opened: a new window comes up over the others.
        std::unique_ptr<juce::DocumentWindow> page, notice;
        const auto openPage = [&]
        {
            page = windowNamed ("page", { 150, 150, 300, 200 });
            hosted.tie->tie (*page);
        };
        const auto openNotice = [&]
        {
            notice = windowNamed ("notice", { 250, 250, 300, 120 });
            EditorWindowTie::tieToEveryEditor (*notice);
        };

        if (c.noticeLast)
        {
            openPage();
            openNotice();
        }
        else
        {
            openNotice();
            openPage();
        }

        auto& front = c.noticeLast ? *notice : *page;
        auto& back = c.noticeLast ? *page : *notice;

        // Bottom first, as the server stacks them.
        const auto stacked = [&]
        {
            const auto mapped = user.mappedWindows();
            const auto at = [&mapped] (unsigned long id)
            {
                return std::find_if (mapped.begin(), mapped.end(), [id] (const auto& w) { return w.id == id; });
            };
            const auto host = at (windowIdOf (hosted.host)), under = at (windowIdOf (back)), over = at (windowIdOf (front));
            return host != mapped.end() && under != mapped.end() && over != mapped.end() && host < under && under < over;
        };

        EXPECT_TRUE (runUntil (stacked)) << c.what << ": not so at the opening";

        hosted.setShown (false);
        EXPECT_TRUE (runUntil ([&] { return ! page->isVisible() && ! notice->isVisible(); })) << c.what;
        hosted.setShown (true);
        EXPECT_TRUE (runUntil ([&] { return page->isVisible() && notice->isVisible(); })) << c.what;
        EXPECT_TRUE (runUntil (stacked)) << c.what << ": not so after the host showed the editor again";
        EXPECT_TRUE (runUntil ([&] { return front.hasKeyboardFocus (true); })) << c.what << ": the frontmost has not the keys";

        // The host's window raised over them (the user clicked it): they
        // come back over it, as they were.
        user.raise (windowIdOf (hosted.host));
        EXPECT_TRUE (runUntil (stacked)) << c.what << ": not so after the host raised its window";

        EditorWindowTie::untieFromEveryEditor (*notice);
    }
}

namespace
{
// Under a window manager that reparents the host's window into a frame of
// its own and names it its client (WM_STATE) only after that, as openbox
// does, and that destroys the frame when the host hides the window and
// makes a new one when it shows it again: each tied window belongs to the
// host's window itself, never to the manager's frame, from its opening and
// after each hide and show, also before the manager has named the client
// again; and nothing the tie does draws an X error (a host whose handler
// ends the process on one would end).
void tiedWindowsBelongToTheHostsClientWindowUnder (WindowManager::Kind kind)
{
    const WindowManager manager (kind);
    ASSERT_TRUE (manager.isRunning()) << manager.failure();

    ScreenUser user;
    XErrorsNoted errors;
    errors.leaveOut (user.connection());

    {
        HostWithEditor hosted ({ 100, 100 });
        const auto client = windowIdOf (hosted.host);
        auto page = windowNamed ("page", { 150, 150, 300, 200 });
        hosted.tie->tie (*page);
        EXPECT_TRUE (runUntil ([&] { return user.isInAFrame (client); })) << "the manager never took the host's window";

        for (int round = 0; round < 3; ++round)
        {
            EXPECT_EQ (hosted.tie->getHostWindow(), client) << "round " << round;
            EXPECT_EQ (user.transientFor (windowIdOf (*page)), client) << "round " << round;

            hosted.setShown (false);
            EXPECT_TRUE (runUntil ([&] { return ! page->isVisible(); })) << "round " << round;

            // Opened while the host keeps the editor hidden, shown with it.
            auto later = windowNamed ("later", { 200, 200, 200, 100 });
            hosted.tie->tie (*later);

            hosted.setShown (true);
            EXPECT_TRUE (runUntil ([&] { return page->isVisible() && later->isVisible(); })) << "round " << round;
            EXPECT_EQ (user.transientFor (windowIdOf (*page)), client) << "round " << round << ", shown again";
            EXPECT_EQ (user.transientFor (windowIdOf (*later)), client) << "round " << round << ", shown again";

            EXPECT_TRUE (runUntil ([&] { return user.isInAFrame (client); })) << "round " << round;
            EXPECT_EQ (user.transientFor (windowIdOf (*later)), client) << "round " << round << ", in the new frame";
            hosted.tie->untie (*later);
        }
    }

    MessagePump::run (WaitLimits::quietMs (200));
    EXPECT_EQ (errors.errors(), std::vector<std::string>()) << "X errors under " << WindowManager::nameOf (kind);
}
} // namespace

TEST (EditorWindowTie, TiedWindowsBelongToTheHostsClientWindowUnderAReparentingManager)
{
    if (OwnXServer::ranThisTestThere())
        return;

    tiedWindowsBelongToTheHostsClientWindowUnder (WindowManager::Kind::fakeReparenting);
}

// The same under the desktop's openbox, which the suite's set-up installs.
TEST (EditorWindowTie, TiedWindowsBelongToTheHostsClientWindowUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    if (OwnXServer::ranThisTestThere())
        return;

    tiedWindowsBelongToTheHostsClientWindowUnder (WindowManager::Kind::openbox);
}

namespace
{
constexpr int decoratedHost = juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar;
const juce::Rectangle<int> tieTestScreen { 0, 0, 1920, 1080 };

// The message loop as a host's: it sends the requests of its windows once
// per turn (the framework's connection holds them until then), here those
// of the editor's windows too, which share this process's connection.
bool runAsAHost (const std::function<bool()>& condition)
{
    return MessagePump::runUntil (condition, 0, []
    {
        sendHostWindowRequests();
        MessagePump::run (10);
    });
}

// The host's window on the screen, in a frame of the window manager's when
// there is one: where the user opens prompts from.
bool hostIsInPlace (ScreenUser& user, HostWithEditor& hosted, bool managed)
{
    const auto host = windowIdOf (hosted.host);
    const auto mapped = user.mappedWindows();
    return std::any_of (mapped.begin(), mapped.end(), [host] (const auto& w) { return w.id == host; })
           && (! managed || user.isInAFrame (host)) && hosted.tie->isEditorShown();
}

// Every event the X server sent the tie so far has reached it, and the
// window manager has done what the tie asked of it meanwhile (activating the
// page it showed): a user acts after that, never within the same instant.
template <typename Manager>
void settle (const Manager& manager)
{
    if (auto* x = XConnection::get())
        (void) x->inputFocus();

    MessagePump::flush();
    EXPECT_TRUE (manager.roundTrip()) << "the window manager did not answer";
}

// A window manager of the kind given, or none.
struct ManagerOfTheTest
{
    explicit ManagerOfTheTest (std::optional<WindowManager::Kind> kind)
    {
        if (kind.has_value())
            manager.emplace (*kind);
    }

    [[nodiscard]] bool isRunning() const { return ! manager.has_value() || manager->isRunning(); }
    [[nodiscard]] std::string failure() const { return manager.has_value() ? manager->failure() : std::string(); }
    [[nodiscard]] bool roundTrip() const { return ! manager.has_value() || manager->roundTrip(); }

    std::optional<WindowManager> manager;
};

// A tied window keeps its place relative to the editor whatever the host
// and the window manager do with the host's window: hidden and shown again,
// shown at an old place and moved back right after (Ardour), minimised and
// restored (openbox moves the frame through an animation meanwhile), moved.
// One the user moves while the editor is shown keeps its new place relative
// to the editor, and none goes off the screen. Each step is judged from
// where the X server shows the windows once the host's window is back.
void tiedWindowsKeepTheirPlaceUnder (std::optional<WindowManager::Kind> kind)
{
    const ManagerOfTheTest manager (kind);
    ASSERT_TRUE (manager.isRunning()) << manager.failure();
    const bool minimises = kind == WindowManager::Kind::openbox;

    ScreenUser user;
    HostWithEditor hosted ({ 600, 300 }, { 500, 360 }, decoratedHost);
    ASSERT_TRUE (runAsAHost ([&] { return hostIsInPlace (user, hosted, kind.has_value()); }));
    auto page = windowNamed ("page", { 700, 380, 300, 200 });
    hosted.tie->tie (*page);
    const auto pageId = windowIdOf (*page);
    const auto editorAt = [&] { return user.areaOf (windowIdOf (hosted.editor)).getPosition(); };
    const auto pageIsMapped = [&]
    {
        const auto mapped = user.mappedWindows();
        return std::any_of (mapped.begin(), mapped.end(), [&] (const auto& w) { return w.id == pageId; });
    };
    const auto dump = [&]
    {
        std::string text = "shown " + std::to_string (hosted.tie->isEditorShown()) + " visible " + std::to_string (page->isVisible()) + " page " + std::to_string (pageId) + " host " + std::to_string (windowIdOf (hosted.host)) + ":";
        for (const auto& w : user.mappedWindows())
            text += " " + std::to_string (w.id) + "(" + w.name.toStdString() + ")" + w.area.toString().toStdString();
        return text;
    };
    ASSERT_TRUE (runAsAHost (pageIsMapped)) << "the page never came " << dump();
    auto offset = user.areaOf (pageId).getPosition() - editorAt();

    const auto expectInPlace = [&] (const char* step)
    {
        EXPECT_TRUE (runAsAHost ([&] { return pageIsMapped() && user.areaOf (pageId).getPosition() - editorAt() == offset; }))
            << step << ": the page at " << user.areaOf (pageId).toString() << ", the editor at "
            << editorAt().toString() << ", the page's place relative to it " << offset.toString();
        EXPECT_EQ (user.transientFor (pageId), windowIdOf (hosted.host)) << step;
    };

    // Shown again, the page takes the keys (the window manager activates
    // it); what the manager was asked meanwhile is done before the next step.
    const auto showsWithTheKeys = [&] (const char* step)
    {
        expectInPlace (step);
        EXPECT_TRUE (runAsAHost ([&] { return page->hasKeyboardFocus (true); })) << step << ": the page has not the keys";
        settle (manager);
    };

    const auto hide = [&]
    {
        hosted.setShown (false);
        ASSERT_TRUE (runAsAHost ([&] { return ! page->isVisible(); })) << "the page stayed with the editor hidden";
    };

    hide();
    hosted.setShown (true);
    showsWithTheKeys ("shown again");

    hide();
    hosted.showAtAnOldPlaceThenMoveBack ({ 200, 170 });
    showsWithTheKeys ("shown at an old place and moved back right after");

    if (minimises)
    {
        for (int round = 0; round < 2; ++round)
        {
            hosted.setMinimised (true);
            ASSERT_TRUE (runAsAHost ([&] { return ! hosted.tie->isEditorShown() && ! pageIsMapped(); }))
                << "round " << round << ": the page stayed with the host's window minimised " << dump();
            hosted.setMinimised (false);
            showsWithTheKeys ("restored");
        }
    }

    hosted.moveBy ({ 140, 90 });
    expectInPlace ("moved");

    // The user puts the page elsewhere: that is its place from now on.
    page->setTopLeftPosition (page->getPosition() + juce::Point<int> (-60, 40));
    sendHostWindowRequests();
    offset += { -60, 40 };
    expectInPlace ("moved by the user");
    hosted.moveBy ({ -240, -150 });
    expectInPlace ("moved after the user moved the page");

    // Near the screen's right edge: the page stays on the screen, and comes
    // back to its place when the host's window does.
    const auto before = hosted.host.getPosition();
    hosted.moveBy ({ 1700 - before.x, 0 });
    EXPECT_TRUE (runAsAHost ([&] { return user.areaOf (pageId).getRight() == tieTestScreen.getRight(); }))
        << "the page at " << user.areaOf (pageId).toString() << " with the editor at " << editorAt().toString();
    hosted.moveBy ({ before.x - 1700, 0 });
    expectInPlace ("back from the screen's edge");

    hide();
    hosted.setShown (true);
    showsWithTheKeys ("shown again at the end");
}
} // namespace

TEST (EditorWindowTie, TiedWindowsKeepTheirPlaceRelativeToTheEditorWithoutAManager)
{
    if (OwnXServer::ranThisTestThere())
        return;

    tiedWindowsKeepTheirPlaceUnder (std::nullopt);
}

TEST (EditorWindowTie, TiedWindowsKeepTheirPlaceRelativeToTheEditorUnderAReparentingManager)
{
    if (OwnXServer::ranThisTestThere())
        return;

    tiedWindowsKeepTheirPlaceUnder (WindowManager::Kind::fakeReparenting);
}

TEST (EditorWindowTie, TiedWindowsKeepTheirPlaceRelativeToTheEditorUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    if (OwnXServer::ranThisTestThere())
        return;

    tiedWindowsKeepTheirPlaceUnder (WindowManager::Kind::openbox);
}

namespace
{
// Where the host holds the editor: in a window of its own, or in a modal
// dialog of its main window, as Audacity holds an effect's editor.
enum class HostsWindow
{
    itsOwn,
    aModalDialogOfItsMainWindow
};

// The system's file dialog as Debian 12's zenity shows a file selection: it
// is told the host's window (--attach) and ignores it. It belongs to the
// host's window all the same, stays over the host's window after a click on
// that window (with a window manager, the click raises the host's window;
// without one, the host raises it itself), and comes back over the page that
// waits for it after the host hid and showed the editor. In a modal dialog of
// the host's main window, a click on the main window leaves the page and the
// dialog over the host's modal dialog (openbox, raising the main window with
// the windows transient for it, puts a modal one over all the others).
void aDialogThatIgnoresAttachStaysOverTheHostUnder (std::optional<WindowManager::Kind> kind,
                                                    HostsWindow where = HostsWindow::itsOwn)
{
    const FakeZenity zenity (FakeZenity::Shows::aWindow);
    ASSERT_TRUE (zenity.isReady());
    const ManagerOfTheTest manager (kind);
    ASSERT_TRUE (manager.isRunning()) << manager.failure();

    ScreenUser user;
    const bool inAModalDialog = where == HostsWindow::aModalDialogOfItsMainWindow;
    juce::Component mainWindow;

    if (inAModalDialog)
    {
        mainWindow.setOpaque (true);
        mainWindow.setBounds (20, 20, 1500, 950);
        mainWindow.addToDesktop (decoratedHost);
        mainWindow.setVisible (true);
        sendHostWindowRequests();
        ASSERT_TRUE (runAsAHost ([&] { return ! kind.has_value() || user.isInAFrame (windowIdOf (mainWindow)); }));
    }

    HostWithEditor hosted ({ 100, 100 }, { 900, 600 }, decoratedHost, inAModalDialog ? &mainWindow : nullptr);
    ASSERT_TRUE (runAsAHost ([&] { return hostIsInPlace (user, hosted, kind.has_value()); }));
    auto page = windowNamed ("page", { 150, 150, 300, 200 });
    hosted.tie->tie (*page);
    const auto host = windowIdOf (hosted.host);

    ChooserProcess::Request request;
    request.save = true;
    request.title = "File to be exported";
    request.parentWindow = hosted.tie->getHostWindow();
    auto process = ChooserProcess::start (request, [] (std::optional<juce::File>) {});
    ASSERT_NE (process, nullptr);
    hosted.tie->tieProcess (process->getProcessId());

    ScreenUser::Window dialog;
    ASSERT_TRUE (runAsAHost ([&]
    {
        for (const auto& w : user.mappedWindows())
            if (w.name == request.title)
                dialog = w;

        return dialog.id != 0;
    })) << "no dialog";

    // Bottom first: the host's main window, the host's window, the page, the dialog.
    const auto stackedInOrder = [&]
    {
        const auto mapped = user.mappedWindows();
        const auto at = [&mapped] (unsigned long id)
        {
            return std::find_if (mapped.begin(), mapped.end(), [id] (const auto& w) { return w.id == id; });
        };
        const auto h = at (host), p = at (windowIdOf (*page)), d = at (dialog.id);
        const auto m = inAModalDialog ? at (windowIdOf (mainWindow)) : mapped.begin();
        return m != mapped.end() && h != mapped.end() && p != mapped.end() && d != mapped.end() && m <= h && h < p
               && p < d;
    };
    const auto describe = [&]
    {
        std::string text = "bottom first:";

        for (const auto& w : user.mappedWindows())
            text += " " + std::to_string (w.id) + " (" + w.name.toStdString() + ")";

        return text + "; the host's window " + std::to_string (host) + ", the page " + std::to_string (windowIdOf (*page))
               + (inAModalDialog ? ", the host's main window " + std::to_string (windowIdOf (mainWindow)) : std::string());
    };

    EXPECT_TRUE (runAsAHost ([&] { return user.transientFor (dialog.id) == host; }))
        << "the dialog does not belong to the host's window";
    EXPECT_TRUE (runAsAHost (stackedInOrder)) << "not stacked as opened: " << describe();

    // A click on the host's window (its main window) where neither the page
    // nor the dialog (nor the host's modal dialog) is.
    const auto hostArea = user.areaOf (inAModalDialog ? windowIdOf (mainWindow) : host);
    const auto pageArea = user.areaOf (windowIdOf (*page));
    const juce::Point<int> corners[] = { hostArea.getTopLeft() + juce::Point<int> (10, 10),
                                         hostArea.getTopRight() + juce::Point<int> (-10, 10),
                                         hostArea.getBottomLeft() + juce::Point<int> (10, -10),
                                         hostArea.getBottomRight() + juce::Point<int> (-10, -10) };
    const auto free = std::find_if (std::begin (corners), std::end (corners), [&] (juce::Point<int> p)
    {
        return ! pageArea.contains (p) && ! user.areaOf (dialog.id).contains (p)
               && ! (inAModalDialog && user.areaOf (host).contains (p));
    });
    ASSERT_NE (free, std::end (corners));
    user.click (*free);

    if (! kind.has_value())
        user.raise (host);

    EXPECT_TRUE (runAsAHost (stackedInOrder)) << "the host's window came over the dialog: " << describe();
    EXPECT_EQ (user.transientFor (dialog.id), host);

    for (int round = 0; round < 2; ++round)
    {
        hosted.setShown (false);
        EXPECT_TRUE (runAsAHost ([&]
        {
            const auto mapped = user.mappedWindows();
            return ! page->isVisible()
                   && std::none_of (mapped.begin(), mapped.end(), [&] (const auto& w) { return w.id == dialog.id; });
        })) << "round " << round << ": the dialog stayed with the editor hidden";
        hosted.setShown (true);
        EXPECT_TRUE (runAsAHost (stackedInOrder)) << "round " << round << ": the dialog came back under the page: "
                                                  << describe();
        EXPECT_EQ (user.transientFor (dialog.id), host) << "round " << round;
    }

    const int pid = process->getProcessId();
    hosted.tie->untieProcess (pid);
    process.reset();
    EXPECT_TRUE (runAsAHost ([pid] { return FakeZenity::hasBeenReaped (pid); }));
}
} // namespace

TEST (EditorWindowTie, ADialogThatIgnoresAttachBelongsToTheHostAndStaysOverItWithoutAManager)
{
    if (OwnXServer::ranThisTestThere())
        return;

    aDialogThatIgnoresAttachStaysOverTheHostUnder (std::nullopt);
}

TEST (EditorWindowTie, ADialogThatIgnoresAttachBelongsToTheHostAndStaysOverItUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    if (OwnXServer::ranThisTestThere())
        return;

    aDialogThatIgnoresAttachStaysOverTheHostUnder (WindowManager::Kind::openbox);
}

// Audacity under openbox: the editor in the effect dialog, a modal dialog of
// the project window, and the user clicks the project window.
TEST (EditorWindowTie, APageAndADialogStayOverTheHostsModalDialogAfterAClickOnItsMainWindowUnderOpenbox)
{
    ASSERT_TRUE (WindowManager::programOf (WindowManager::Kind::openbox).has_value())
        << "openbox is missing: the suite's set-up (scripts/bootstrap.sh) installs it";

    if (OwnXServer::ranThisTestThere())
        return;

    aDialogThatIgnoresAttachStaysOverTheHostUnder (WindowManager::Kind::openbox, HostsWindow::aModalDialogOfItsMainWindow);
}
