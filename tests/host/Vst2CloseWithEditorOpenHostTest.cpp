// A VST2 host may close the plug-in with its editor still open: a host that
// deletes a track whose plug-in window is open suspends the plug-in
// (effMainsChanged 0) and closes it (effClose) with no effEditClose before.
// The editor then ends as effEditClose would end it, whatever the user had
// open in it (the settings page, a question over the page, the file chooser,
// a value box, full screen): the host's process goes on, no window of the
// plug-in stays, and under AddressSanitizer nothing of the editor is used
// after it was freed (the plug-in's own message thread once repainted a
// window that the host's thread was freeing).
//
// On a virtual X server of its own, with real input (tests/common/ScreenUser).

#include "editor/base/ToolbarLayout.h"
#include "editor/product/ProductLayout.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/XServerAtoms.h"
#include "tests/host/Vst2MiniHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr juce::Point<int> closingHostWindowPosition { 60, 60 };
constexpr juce::Point<int> closingParkedMouse { 1915, 1075 };
const juce::Rectangle<int> closingWholeScreen { 0, 0, 1920, 1080 };

// A host program's window with the VST2 deliverable's editor in it, as a
// VST2 host holds one: its message loop and the editor's idle calls run
// while it waits. The window is larger than the editor at 100 %.
class Vst2HostWithEditor
{
public:
    // A test that stopped half way closes as a host closes a window first.
    ~Vst2HostWithEditor()
    {
        if (editorOpen)
            host->dispatch (effEditClose);

        host.reset();
        window.removeFromDesktop();
    }

    [[nodiscard]] bool open (std::string& error)
    {
        host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error);

        if (host == nullptr)
            return false;

        host->setSampleRate (48000.0);
        host->setBlockSize (512);
        host->resume();

        window.setOpaque (true);
        window.setBounds (juce::Rectangle<int> (1400, 950) + closingHostWindowPosition);
        window.addToDesktop (0);
        window.setVisible (true);
        MessagePump::run (50);

        if (host->dispatch (effEditOpen, 0, 0, window.getWindowHandle()) == 0)
        {
            error = "the plug-in opened no editor";
            return false;
        }

        editorOpen = true;
        return true;
    }

    // The host's waiting, for about this long.
    void run (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            if (editorOpen)
                host->dispatch (effEditIdle);

            MessagePump::run (10);
        } while (juce::Time::getMillisecondCounter() < end);
    }

    // The limit only guards against a hang (tests/common/WaitLimits.h).
    bool runUntil (const std::function<bool()>& condition)
    {
        return MessagePump::runUntil (condition, 0, [this] { run (20); });
    }

    [[nodiscard]] juce::Rectangle<int> editorArea()
    {
        ERect* rect = nullptr;
        host->dispatch (effEditGetRect, 0, 0, &rect);

        if (rect == nullptr)
            return {};

        return juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) + window.getScreenPosition();
    }

    [[nodiscard]] unsigned long hostWindow() { return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle(); }

    // What the host does when the user deletes the track: the plug-in
    // suspended and closed (its library unloaded), the editor never closed
    // on its own; then the host's own window goes.
    void closeWithTheEditorOpen()
    {
        host->suspend();
        host.reset();
        editorOpen = false;
    }

    void destroyWindow() { window.removeFromDesktop(); }

private:
    std::unique_ptr<Vst2MiniHost> host;
    juce::Component window;
    bool editorOpen = false;
};

using OpenPrompt = std::function<void (class Vst2CloseWithEditorOpen&)>;

struct CloseCase
{
    const char* name;
    OpenPrompt open;
};

// GoogleTest names a case by this.
[[maybe_unused]] void PrintTo (const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class Vst2CloseWithEditorOpen : public ::testing::TestWithParam<CloseCase>
{
public:
    // Where the product's controls are now.
    [[nodiscard]] juce::Point<int> atEditor (juce::Rectangle<int> area)
    {
        return hosted.editorArea().getPosition() + area.getCentre();
    }

    [[nodiscard]] ToolbarLayout toolbar() { return ToolbarLayout::compute (hosted.editorArea().getWidth(), 1.0f); }

    [[nodiscard]] ProductLayout::Rectangles product()
    {
        const auto editor = hosted.editorArea();
        return ProductLayout::compute ({ editor.getWidth(), editor.getHeight(), 1.0f, ProductLayout::toolbarHeightFor (1.0f),
                                         toolbar().help.getX() });
    }

    // A window of that name the plug-in maps after a click there.
    ScreenUser::Window clickForWindow (juce::Point<int> at, const juce::String& name)
    {
        const auto before = user.mappedWindows();
        user.click (at);
        ScreenUser::Window found;
        hosted.runUntil ([&] {
            for (const auto& w : user.mappedWindows())
            {
                const bool isNew = std::none_of (before.begin(), before.end(), [&w] (const auto& b) { return b.id == w.id; });

                if (isNew && w.name == name)
                {
                    found = w;
                    return true;
                }
            }

            return false;
        });
        return found;
    }

    // The page "SETTINGS" from the toolbar's gear button.
    ScreenUser::Window openSettingsPage() { return clickForWindow (atEditor (toolbar().settings), "SETTINGS"); }

    // A place on the page, in its layout at 100 % below its title bar.
    static juce::Point<int> onSettingsPage (const ScreenUser::Window& page, juce::Point<int> inPage)
    {
        return page.area.getPosition() + juce::Point<int> (1, 1 + 30) + inPage;
    }

    // The page on its section "Local Data" (the fourth tab).
    ScreenUser::Window openLocalDataSection()
    {
        const auto page = openSettingsPage();

        if (! page.area.isEmpty())
        {
            user.click (onSettingsPage (page, { 65, 15 + 3 * 23 + 11 }));
            hosted.run (300);
        }

        return page;
    }

    // An area of the screen once it stayed the same for a while.
    juce::Image stillArea (juce::Rectangle<int> area)
    {
        juce::Image last;
        juce::Image result;
        hosted.runUntil ([&] {
            auto now = ScreenGrab::read (area);
            const bool still = last.isValid() && ScreenGrab::difference (last, now, 0).pixels == 0;
            last = now;

            if (still)
                result = now;
            else
                hosted.run (200);

            return still;
        });
        return result;
    }

    void expectOpened (const ScreenUser::Window& window, const char* what)
    {
        ASSERT_FALSE (window.area.isEmpty()) << what << " did not open";
    }

    ScreenUser user;
    Vst2HostWithEditor hosted;
};

const CloseCase closeCases[] = {
    { "EditorOnly", [] (Vst2CloseWithEditorOpen&) {} },
    { "SettingsPage", [] (Vst2CloseWithEditorOpen& t) { t.expectOpened (t.openSettingsPage(), "the settings page"); } },
    { "QuestionOverTheSettingsPage",
      [] (Vst2CloseWithEditorOpen& t) {
          const auto page = t.openLocalDataSection();
          ASSERT_FALSE (page.area.isEmpty()) << "no settings page";
          const int pageWidth = page.area.getWidth() - 2;
          t.expectOpened (t.clickForWindow (Vst2CloseWithEditorOpen::onSettingsPage (page, { pageWidth - 58, 26 }),
                                            "Deletion of local data"),
                          "the question before deleting the local data");
      } },
    { "FileChooser",
      [] (Vst2CloseWithEditorOpen& t) {
          const auto page = t.openLocalDataSection();
          ASSERT_FALSE (page.area.isEmpty()) << "no settings page";
          const int contentWidth = page.area.getWidth() - 2 - 135;
          t.expectOpened (t.clickForWindow (Vst2CloseWithEditorOpen::onSettingsPage (
                                                page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 }),
                                            "File to be exported"),
                          "the export's file chooser");
      } },
    { "ValueBox",
      [] (Vst2CloseWithEditorOpen& t) {
          const auto p = t.product();
          const auto box = p.energySlider + p.display.getPosition() + t.hosted.editorArea().getPosition();
          t.user.moveTo (closingParkedMouse);
          const auto before = t.stillArea (box);
          ASSERT_TRUE (before.isValid());
          t.user.click (box.getCentre());
          t.user.moveTo (closingParkedMouse);
          ASSERT_TRUE (t.hosted.runUntil ([&] { return ScreenGrab::difference (before, ScreenGrab::read (box)).pixels > 0; }))
              << "the value box did not open";
      } },
    { "FullScreen",
      [] (Vst2CloseWithEditorOpen& t) {
          t.user.click (t.atEditor (t.product().fullScreenButton));
          ASSERT_TRUE (t.hosted.runUntil ([&] {
              const auto mapped = t.user.mappedWindows();
              return std::any_of (mapped.begin(), mapped.end(), [] (const auto& w) { return w.area == closingWholeScreen; });
          })) << "no full screen";
      } },
};
} // namespace

TEST_P (Vst2CloseWithEditorOpen, TheHostGoesOnAndNoWindowOfThePluginStays)
{
    if (OwnXServer::ranThisTestThere())
        return;

    ASSERT_TRUE (user.isReady()) << "no XTest on the X server";
    const auto beforeTheHost = user.mappedWindows();

    std::string error;
    ASSERT_TRUE (hosted.open (error)) << error;
    ASSERT_TRUE (hosted.runUntil ([this] { return ! hosted.editorArea().isEmpty(); }));

    // Drawn, and ready for the user's clicks.
    ASSERT_TRUE (hosted.runUntil ([this] {
        const auto area = ScreenGrab::read (hosted.editorArea());

        if (! area.isValid())
            return false;

        const juce::Image::BitmapData pixels (area, juce::Image::BitmapData::readOnly);
        const auto first = pixels.getPixelColour (0, 0);

        for (int y = 0; y < area.getHeight(); y += 4)
            for (int x = 0; x < area.getWidth(); x += 4)
                if (pixels.getPixelColour (x, y) != first)
                    return true;

        return false;
    })) << "the editor never drew itself";
    user.moveTo (closingParkedMouse);
    hosted.run (500);

    GetParam().open (*this);

    if (HasFatalFailure())
        return;

    hosted.run (200);
    const auto window = hosted.hostWindow();
    ASSERT_FALSE (user.childrenOf (window).empty()) << "the editor is not in the host's window";

    {
        // From here on as a host that leaves X errors to Xlib.
        const XErrorsEndTheProcess likeAHost;

        hosted.closeWithTheEditorOpen();
        EXPECT_EQ (user.childrenOf (window), std::vector<unsigned long>())
            << "the plug-in's window stayed in the host's window after the host closed the plug-in";

        const auto mapped = user.mappedWindows();
        EXPECT_EQ (mapped.size(), beforeTheHost.size() + 1) << "a window of the plug-in stayed after the host closed it";

        hosted.run (300);
        hosted.destroyWindow();
        hosted.run (300);
    }

    // Still here: the host's process went on.
    EXPECT_EQ (user.mappedWindows().size(), beforeTheHost.size());
}

INSTANTIATE_TEST_SUITE_P (OpenInTheEditor, Vst2CloseWithEditorOpen, ::testing::ValuesIn (closeCases),
                          [] (const ::testing::TestParamInfo<CloseCase>& info) { return std::string (info.param.name); });
