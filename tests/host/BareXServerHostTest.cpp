// The VST3 deliverable, loaded as a host loads it with its editor open, on an
// X server where no window manager ever ran nor any client named the window
// manager's atoms (a bare Xvfb, as validators and build machines run hosts
// on), with a settings file it cannot read: the notice of it opens over the
// editor without an X error (many hosts leave Xlib's default handler, which
// ends the host's process on the first one), and names WM_DELETE_WINDOW among
// its protocols, by which a window manager started later closes it.

#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"
#include "tests/host/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A mapped window whose name begins so.
std::optional<ScreenUser::Window> mappedWindowNamed (ScreenUser& user, const juce::String& start)
{
    for (const auto& w : user.mappedWindows())
        if (w.name.startsWith (start))
            return w;

    return std::nullopt;
}
} // namespace

TEST (BareXServerHost, TheNoticeOfADamagedSettingsFileOpensWithoutAnXError)
{
    // The child's leak check is off in the sanitized build: its only leaks
    // are two blocks of libX11's keyboard map (56 bytes each, one per
    // display the hosted plug-in's framework opens and closes, allocated
    // in _XkbReadGetMapReply), which it reports without a frame a
    // suppression could name, libX11 having no frame pointers.
    if (OwnXServer::ranThisTestThere (OwnXServer::Atoms::noneNamed, 600, OwnXServer::LeakCheck::off))
        return;

    // The case itself: nothing has named the window manager's atoms before
    // the host and the plug-in open their displays.
    XAtomLookup server;
    ASSERT_TRUE (server.isConnected());
    ASSERT_EQ (server.find ("WM_PROTOCOLS"), 0u) << "a client named WM_PROTOCOLS before the test";

    const auto data = juce::File (TestDataFolder::makeFresh()).getChildFile ("Sable Moor Labs");
    ASSERT_TRUE (data.createDirectory());
    ASSERT_TRUE (data.getChildFile ("KVL Brackwater.conf").replaceWithText ("garbage<<<not xml"));

    ScreenUser user;
    ASSERT_TRUE (user.isReady());
    XErrorsNoted errors;
    errors.leaveOut (user.connection());

    {
        // The host's window goes on the screen after the editor is made, in
        // which the plug-in's JUCE opens its display: the plug-in is the
        // first to look for the atoms.
        Vst3TestHost host (Vst3TestHost::bundleOfBinary (juce::File (BRACKWATER_VST3_BINARY)));
        ASSERT_FALSE (host.getDescriptions().isEmpty());
        juce::String error;
        auto instance = host.createInstance (host.getDescriptions()[0]->name, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->prepareToPlay (48000.0, 512);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        juce::Component window;
        window.setOpaque (true);
        window.setBounds (60, 60, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);

        std::optional<ScreenUser::Window> notice;
        ASSERT_TRUE (MessagePump::runUntil ([&] { return (notice = mappedWindowNamed (user, "Settings file")).has_value(); }))
            << "no notice of the damaged settings file";

        const auto deleteWindow = server.find ("WM_DELETE_WINDOW");
        const auto protocols = server.atomsIn (notice->id, "WM_PROTOCOLS");
        EXPECT_NE (deleteWindow, 0u);
        EXPECT_NE (std::find (protocols.begin(), protocols.end(), deleteWindow), protocols.end())
            << "\"" << notice->name << "\": WM_PROTOCOLS without WM_DELETE_WINDOW (" << protocols.size()
            << " protocols)";

        editor.reset();
        instance.reset();
        window.removeFromDesktop();
    }

    // Closing the editor destroys the plug-in's windows, which waits for the
    // server to have answered every request the plug-in sent before: any
    // error they drew has reached the handler.
    EXPECT_EQ (errors.errors(), std::vector<std::string>());
}
