/*
 * Drives FullScreenMode with plain components and no real desktop foreground. A ModeEditor owns
 * its mode and records what each of the mode's hooks reports: entries, exits, the host window
 * closing, and where the editor sits when it leaves one window or settles in another. Its
 * ScriptedProbe reads a CountingForeground that the test shares, so a test can choose who owns the
 * foreground and count how often the mode asks. The fixture puts an 800 x 500 editor inside a 900
 * x 600 host window on the desktop before each test.
 */
#include "editor/product/FullScreenMode.h"

#include <gtest/gtest.h>

#include <memory>

// Full-screen mode on plain components: a host window on the desktop holding
// an editor, with a scripted foreground.

namespace
{
// Shared by the test and the probe: the test writes owner, and each getForegroundOwner call
// returns it and bumps asked.
struct CountingForeground
{
    ForegroundOwner owner = ForegroundOwner::none;
    int asked = 0;
};

class ScriptedProbe final : public ForegroundWindowProbe
{
public:
    explicit ScriptedProbe (std::shared_ptr<CountingForeground> s) : state (std::move (s)) {}
    ForegroundOwner getForegroundOwner() override
    {
        ++state->asked;
        return state->owner;
    }

private:
    std::shared_ptr<CountingForeground> state;
};

// Where the editor was when the mode told it that it leaves its window or
// settled in another.
struct WindowChange
{
    // Each change is recorded twice: once with false just before the editor leaves a window, and
    // once with true after it has settled in the new one.
    bool settled;                  // false: leaving
    juce::Component* parent;
    bool onDesktop;
    int width;

    // Defaulted equality lets EXPECT_EQ compare whole records against the expected sequence.
    bool operator== (const WindowChange&) const = default;
};

// An editor that owns its mode, as the product editor does, and records the
// mode's hooks.
class ModeEditor final : public juce::Component
{
public:
    // The mode takes five hooks in this order: entered, left, host window closing (counted only
    // when a counter is given), leaving a window, and settled in one.
    ModeEditor (std::shared_ptr<CountingForeground> foreground, bool* deletedFlag = nullptr, int* closingCount = nullptr)
        : deleted (deletedFlag),
          mode (*this, std::make_unique<ScriptedProbe> (std::move (foreground)),
                { [this] { ++entered; }, [this] { ++left; }, [closingCount] { if (closingCount != nullptr) ++*closingCount; },
                  [this] { windowChanges.push_back ({ false, getParentComponent(), isOnDesktop(), getWidth() }); },
                  [this] { windowChanges.push_back ({ true, getParentComponent(), isOnDesktop(), getWidth() }); } })
    {
        setOpaque (true);
    }

    // Lets a test see that an editor owned by something else was deleted.
    ~ModeEditor() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    bool* deleted;
    int entered = 0, left = 0;
    std::vector<WindowChange> windowChanges;
    // Declared last, so it is built after the counters and the change list its hooks write to. It
    // is also destroyed before them, so hooks it runs while being destroyed still find them alive.
    FullScreenMode mode;
};

// A host window that deletes its children when it closes, as JUCE's VST2
// wrapper does.
class DeletingHostWindow final : public juce::Component
{
public:
    // The window deletes every child it holds. In the closing test this includes the editor, which
    // is created with new and handed to it.
    ~DeletingHostWindow() override { deleteAllChildren(); }
};

class FullScreenModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<juce::Component>();
        host->setBounds (100, 80, 900, 600);
        host->addToDesktop (0);
        host->setVisible (true);
        // The editor's probe shares this fixture's foreground, so tests steer it through the
        // foreground member.
        editor = std::make_unique<ModeEditor> (foreground);
        editor->setBounds (0, 0, 800, 500);
        host->addAndMakeVisible (*editor);
    }

    // The editor goes first while the host still exists. EditorDestroyedWhileFullScreen does the
    // same and then checks the host.
    void TearDown() override
    {
        editor.reset();
        host.reset();
    }

    // The primary display's whole area, which the tests expect the editor to fill in full screen.
    static juce::Rectangle<int> screen()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    }

    std::shared_ptr<CountingForeground> foreground = std::make_shared<CountingForeground>();
    std::unique_ptr<juce::Component> host;
    std::unique_ptr<ModeEditor> editor;
};
} // namespace

TEST_F (FullScreenModeTest, EnterFillsTheDisplayAndLeaveReturnsToTheHostWindow)
{
    auto& mode = editor->mode;
    // Entering with false places no placeholder, so the host is left with no children at all.
    mode.enter (false);

    EXPECT_TRUE (mode.isActive());
    EXPECT_TRUE (editor->isOnDesktop());
    EXPECT_EQ (editor->getParentComponent(), nullptr);
    EXPECT_EQ (editor->getWidth(), screen().getWidth());
    EXPECT_EQ (editor->getHeight(), screen().getHeight());
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), editor.get());
    // The mode keeps the parent and the bounds the editor had, so leave can put it back exactly
    // there.
    EXPECT_EQ (mode.getSavedParent(), host.get());
    EXPECT_EQ (mode.getSavedBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_EQ (mode.getPlaceholder(), nullptr);
    EXPECT_EQ (host->getNumChildComponents(), 0);
    EXPECT_EQ (editor->entered, 1);

    mode.enter (false);
    EXPECT_EQ (editor->entered, 1) << "entering twice does nothing";

    mode.leave();
    EXPECT_FALSE (mode.isActive());
    EXPECT_FALSE (editor->isOnDesktop());
    EXPECT_EQ (editor->getParentComponent(), host.get());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    EXPECT_EQ (editor->left, 1);

    mode.leave();
    EXPECT_EQ (editor->left, 1) << "leaving twice does nothing";
}

TEST_F (FullScreenModeTest, TheEditorHearsOfEachWindowChangeBeforeItLeavesAndOnceItSettled)
{
    auto& mode = editor->mode;
    const int full = screen().getWidth();

    mode.enter (false);
    mode.leave();
    mode.enter (true);
    mode.leave();

    // Each enter or leave gives one leaving record in the old window and one settled record in the
    // new one. The desktop window has the screen's width and no parent.
    const std::vector<WindowChange> expected {
        { false, host.get(), false, 800 }, { true, nullptr, true, full },
        { false, nullptr, true, full }, { true, host.get(), false, 800 },
        { false, host.get(), false, 800 }, { true, nullptr, true, full },
        { false, nullptr, true, full }, { true, host.get(), false, 800 },
    };
    ASSERT_EQ (editor->windowChanges.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& c = editor->windowChanges[i];
        EXPECT_EQ (c, expected[i]) << "change " << i << (c.settled ? " (settled)" : " (leaving)") << ": parent "
                                   << (c.parent == host.get() ? "host" : "other") << ", on desktop " << c.onDesktop
                                   << ", width " << c.width;
    }

    // Entering or leaving twice moves nothing.
    mode.leave();
    // Leaving while windowed records nothing, just as entering twice did nothing.
    EXPECT_EQ (editor->windowChanges.size(), expected.size());

    // Destroyed in full screen: it leaves its window for good.
    mode.enter (false);
    editor->windowChanges.clear();
    // Only the leaving record comes: the editor is being destroyed, so it never settles anywhere.
    mode.leaveForDestruction();
    ASSERT_EQ (editor->windowChanges.size(), 1u);
    EXPECT_EQ (editor->windowChanges[0], (WindowChange { false, nullptr, true, full }));
}

TEST_F (FullScreenModeTest, PlaceholderSitsInTheHostWindowWhileAway)
{
    auto& mode = editor->mode;
    // Entering with true leaves an invisible placeholder as the host's only child, holding the
    // editor's place.
    mode.enter (true);
    ASSERT_NE (mode.getPlaceholder(), nullptr);
    EXPECT_EQ (host->getNumChildComponents(), 1);
    EXPECT_EQ (host->getChildComponent (0), mode.getPlaceholder());
    EXPECT_FALSE (mode.getPlaceholder()->isVisible());

    mode.leave();
    // Leaving removes the placeholder, and the editor is again the host's only child.
    EXPECT_EQ (mode.getPlaceholder(), nullptr);
    ASSERT_EQ (host->getNumChildComponents(), 1);
    EXPECT_EQ (host->getChildComponent (0), editor.get());
}

TEST_F (FullScreenModeTest, HostWindowClosingHandsTheEditorBackToBeDeletedWithIt)
{
    bool deleted = false;
    int closingCalls = 0;
    auto closingHost = std::make_unique<DeletingHostWindow>();
    closingHost->setBounds (50, 50, 900, 600);
    closingHost->addToDesktop (0);
    // Owned by the host window from here on; the test keeps only the raw pointer and a
    // SafePointer.
    auto* owned = new ModeEditor (foreground, &deleted, &closingCalls);
    owned->setBounds (0, 0, 800, 500);
    closingHost->addAndMakeVisible (owned);

    owned->mode.enter (true);
    ASSERT_TRUE (owned->isOnDesktop());

    // The host's window goes while the editor is full screen: the placeholder
    // tells the editor, which goes back into the window and dies with it.
    const juce::Component::SafePointer<ModeEditor> watch (owned);
    closingHost.reset();

    EXPECT_TRUE (deleted);
    EXPECT_EQ (watch.getComponent(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    // The closing hook ran exactly once.
    EXPECT_EQ (closingCalls, 1);
}

TEST_F (FullScreenModeTest, HostWindowGoneBeforeLeavingKeepsTheEditorOnTheDesktop)
{
    auto& mode = editor->mode;
    mode.enter (false);
    host.reset();
    // The mode forgets a saved parent that has been deleted.
    EXPECT_EQ (mode.getSavedParent(), nullptr);

    mode.leave();
    EXPECT_FALSE (mode.isActive());
    // With no window to return to, leaving keeps the editor on the desktop at its saved 800 x 500,
    // out of kiosk mode.
    EXPECT_TRUE (editor->isOnDesktop());
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 500);
    // Taken off the desktop by the test itself, since leave left it there.
    editor->removeFromDesktop();
}

TEST_F (FullScreenModeTest, UpkeepKeepsTheSizeAndStepsAsideForOtherPrograms)
{
    auto& mode = editor->mode;

    // Windowed: the desktop is not even asked.
    mode.upkeep();
    // Upkeep asks the probe nothing while windowed.
    EXPECT_EQ (foreground->asked, 0);

    mode.enter (false);
    // A size changed behind the mode's back is put back to the full screen by the next upkeep.
    editor->setSize (300, 200);
    mode.upkeep();
    EXPECT_EQ (editor->getWidth(), screen().getWidth());
    EXPECT_EQ (editor->getHeight(), screen().getHeight());

    struct Step
    {
        ForegroundOwner owner;
        bool lost;
        int entered;
    };

    // Another program takes the foreground, then it comes back (to this
    // process, or to nobody): the mode is made anew each time.
    for (const auto& s : { Step { ForegroundOwner::thisProcess, false, 1 }, Step { ForegroundOwner::otherProcess, true, 1 },
                           Step { ForegroundOwner::otherProcess, true, 1 }, Step { ForegroundOwner::thisProcess, false, 2 },
                           Step { ForegroundOwner::otherProcess, true, 2 }, Step { ForegroundOwner::none, false, 3 } })
    {
        foreground->owner = s.owner;
        mode.upkeep();
        EXPECT_EQ (mode.hasLostForeground(), s.lost);
        EXPECT_EQ (editor->entered, s.entered);
        EXPECT_TRUE (mode.isActive());
    }

    // Left by the user while another program had the foreground: it stays left.
    foreground->owner = ForegroundOwner::otherProcess;
    mode.upkeep();
    ASSERT_TRUE (mode.hasLostForeground());
    // Leaving while the foreground is lost ends the mode, so a later return of the foreground
    // brings nothing back.
    mode.leave();
    foreground->owner = ForegroundOwner::thisProcess;
    mode.upkeep();
    EXPECT_FALSE (mode.isActive());
    EXPECT_EQ (editor->getParentComponent(), host.get());
}

TEST_F (FullScreenModeTest, EditorDestroyedWhileFullScreen)
{
    // Entering with true puts a placeholder in the host.
    editor->mode.enter (true);
    editor.reset();
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
    // Destroying the editor in full screen clears kiosk mode and removes the placeholder from the
    // host.
    EXPECT_EQ (host->getNumChildComponents(), 0) << "the placeholder went with the editor";
}
