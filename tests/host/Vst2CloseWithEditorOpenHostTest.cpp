// A VST2 host may close the plug-in with its editor still open: a host that
// deletes a track whose plug-in window is open suspends the plug-in
// (effMainsChanged 0) and closes it (effClose) with no effEditClose before.
// The editor then ends as effEditClose would end it, whatever the user had
// open in it (the settings page, a question over the page, the file chooser
// window, the system's file dialog, a value box, full screen): the host's
// process goes on, no window of the plug-in stays, the system dialog's
// process is ended and reaped (no zombie of it stays with the host once the
// last instance has gone), and under AddressSanitizer nothing of the editor
// is used after it was freed (the plug-in's own message thread once
// repainted a window that the host's thread was freeing).
//
// On a virtual X server of its own, with real input (tests/common/ScreenUser).

#include "editor/base/ToolbarLayout.h"
#include "editor/product/ProductLayout.h"
#include "tests/common/FakeZenity.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/ScreenGrab.h"
#include "tests/common/ScreenUser.h"
#include "tests/common/XServerAtoms.h"
#include "tests/host/Vst2EditorWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
constexpr juce::Point<int> closingParkedMouse { 1915, 1075 };
const juce::Rectangle<int> closingWholeScreen { 0, 0, 1920, 1080 };

using OpenPrompt = std::function<void (class Vst2CloseWithEditorOpen&)>;

struct CloseCase
{
    const char* name;
    OpenPrompt open;
    // Files are chosen with the system's dialog (a fake zenity that shows a
    // window), else with the framework's chooser window.
    bool systemDialog = false;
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
            // The section shows once the page has changed after the click and
            // come to rest again.
            const auto before = stillArea (page.area);
            user.click (onSettingsPage (page, { 65, 15 + 3 * 23 + 11 }));
            hosted.runUntil ([&] { return ScreenGrab::difference (before, ScreenGrab::read (page.area), 0).pixels > 0; });
            stillArea (page.area);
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

    // The export's file chooser, from the page's section "Local Data".
    void openTheExportsChooser()
    {
        const auto page = openLocalDataSection();
        ASSERT_FALSE (page.area.isEmpty()) << "no settings page";
        const int contentWidth = page.area.getWidth() - 2 - 135;
        expectOpened (clickForWindow (onSettingsPage (page, { 120 + (contentWidth - 100) / 2, 15 + 191 + 11 }),
                                      "File to be exported"),
                      "the export's file chooser");
    }

    ScreenUser user;
    Vst2EditorWindow hosted;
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
    { "FileChooser", [] (Vst2CloseWithEditorOpen& t) { t.openTheExportsChooser(); } },
    { "SystemFileDialog", [] (Vst2CloseWithEditorOpen& t) { t.openTheExportsChooser(); }, true },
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

    // Which chooser the plug-in gets, whatever the machine has installed.
    std::optional<WithoutSystemDialogs> frameworksChooser;
    std::optional<FakeZenity> systemDialog;

    if (GetParam().systemDialog)
    {
        ASSERT_TRUE (systemDialog.emplace (FakeZenity::Shows::aWindow).isReady());
    }
    else
    {
        ASSERT_TRUE (frameworksChooser.emplace().isReady());
    }

    std::string error;
    ASSERT_TRUE (hosted.open (error)) << error;
    ASSERT_TRUE (hosted.waitUntilDrawn()) << "the editor never drew itself";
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

        if (systemDialog.has_value())
        {
            const auto dialog = systemDialog->takeProcessId();
            ASSERT_TRUE (dialog.has_value());
            EXPECT_TRUE (MessagePump::runUntil ([&] { return FakeZenity::hasBeenReaped (*dialog); }))
                << "the dialog's process went on, or stayed a zombie of the host, after the host closed the plug-in";
            // The X server lets go of a window of the ended process once it
            // sees the connection closed.
            EXPECT_TRUE (MessagePump::runUntil ([&]
            {
                const auto mapped = user.mappedWindows();
                return std::none_of (mapped.begin(), mapped.end(), [] (const auto& w) { return w.name == "File to be exported"; });
            }));
        }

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
                          [] (const ::testing::TestParamInfo<CloseCase>& paramInfo) { return std::string (paramInfo.param.name); });
