#include "tests/editor/product/ProductEditorFixture.h"

#include "core/settings/DataFolder.h"
#include "core/settings/GlobalSettings.h"
#include "overlays/settings/SettingsOverlay.h"
#include "services/desktop/PromptLayer.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/XServerAtoms.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// On an X server where no window manager ever ran, nor any client named the
// window manager's atoms (a bare Xvfb, as validators and build machines run
// hosts on), the windows the product opens are made without an X error: in
// a host the error goes to the host's Xlib handler, which ends a host that
// installs none. And each carries the protocols by which a window manager
// started later closes it.

namespace
{
class BareXServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! OwnXServer::isThisProcessOnIt())
            return;

        TestDataFolder::makeFresh();
        GlobalSettings::release();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        GlobalSettings::release();
        MessagePump::run (20);
    }

    // An open alert window whose title begins so.
    juce::Component* alert (const juce::String& titleStart) const
    {
        for (auto* w : prompts.getOpenAlerts())
            if (w->getName().startsWith (titleStart))
                return w;

        return nullptr;
    }

    AlertWindowPrompts prompts;
    PromptLayer::ScopedOverride usePrompts { prompts };
    std::shared_ptr<ScriptedForeground> foreground = std::make_shared<ScriptedForeground>();
    std::unique_ptr<KvlHalyardAudioProcessor> processor;
    std::unique_ptr<FramelessProductEditor> editor;
};

unsigned long windowIdOf (juce::Component& window)
{
    return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();
}
} // namespace

// The editor's window, the notice a damaged settings file brings (told by the
// editor's first frames, as in a host), the settings page and a question
// over it: each opens without an X error and names WM_DELETE_WINDOW among
// its protocols.
TEST_F (BareXServer, TheProductsWindowsOpenWithoutAnXErrorAndCanBeClosed)
{
    if (OwnXServer::ranThisTestThere (OwnXServer::Atoms::noneNamed))
        return;

    // The case itself: nothing has named the window manager's atoms before
    // this program's JUCE opens its display (below, with the editor).
    XAtomLookup server;
    ASSERT_TRUE (server.isConnected());
    ASSERT_EQ (server.find ("WM_PROTOCOLS"), 0u) << "a client named WM_PROTOCOLS before the test";

    XErrorsNoted errors;
    const auto settingsFile = DataFolder::getFile ("KVL Brackwater.conf");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText ("garbage<<<not xml"));
    processor = std::make_unique<KvlHalyardAudioProcessor>();

    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<juce::Component*()> window;
    };

    const Case cases[] = {
        { "the editor's window",
          [&]
          {
              editor = std::make_unique<FramelessProductEditor> (*processor, foreground);
              processor->setEditorOpen (true);
              editor->setTopLeftPosition (60, 60);
              editor->addToDesktop (0);
              editor->setVisible (true);
          },
          [&]() -> juce::Component* { return editor.get(); } },
        // "Settings file set aside", or "... not read" where it could not be.
        { "the notice of the damaged settings file", [&] { editor->frameTick(); },
          [&] { return alert ("Settings file"); } },
        { "the settings page", [&] { editor->openSettingsPage(); },
          [&]() -> juce::Component* { return editor->getDialog(); } },
        { "the question before deleting the local data",
          [&]
          {
              auto* page = dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
              ASSERT_NE (page, nullptr);
              page->getControls().deleteData.triggerClick();
          },
          [&] { return alert ("Deletion of local data"); } },
    };

    for (const auto& c : cases)
    {
        const auto errorsBefore = errors.errors().size();
        c.open();
        juce::Component* window = nullptr;
        ASSERT_TRUE (MessagePump::runUntil ([&] { return (window = c.window()) != nullptr && window->isShowing(); }))
            << c.what << ": did not open";
        ASSERT_TRUE (window->isOnDesktop()) << c.what << ": no window of its own";

        syncJucesXConnection();
        const auto all = errors.errors();
        EXPECT_EQ (std::vector<std::string> (all.begin() + (std::ptrdiff_t) errorsBefore, all.end()),
                   std::vector<std::string>())
            << c.what << " drew X errors";

        const auto deleteWindow = server.find ("WM_DELETE_WINDOW");
        const auto protocols = server.atomsIn (windowIdOf (*window), "WM_PROTOCOLS");
        EXPECT_NE (deleteWindow, 0u) << c.what;
        EXPECT_NE (std::find (protocols.begin(), protocols.end(), deleteWindow), protocols.end())
            << c.what << ": WM_PROTOCOLS without WM_DELETE_WINDOW (" << protocols.size() << " protocols)";
    }
}
