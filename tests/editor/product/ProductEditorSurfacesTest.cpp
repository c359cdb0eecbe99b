#include "tests/editor/product/ProductEditorFixture.h"

#include "core/settings/DataFolder.h"
#include "overlays/settings/SettingsOverlay.h"
#include "services/desktop/PromptLayer.h"
#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"
#include "tests/common/SystemDialogs.h"

#include <functional>
#include <stdexcept>
#include <vector>

// What the product editor opens over itself or beside it (a value box, a
// menu, a dialog window, an alert box, a file chooser) never holds the
// framework's process-wide modal state: JUCE's VST2 wrapper defers deleting
// an editor while anything is modal, past the host's window. Hiding or closing the editor ends what it
// opened, and while a dialog window is open the editor takes no mouse input.
// Mouse and keys go through the editor window's peer, as the system sends
// them.
//
// The keyboard focus is the X server's, one for all its windows: on the
// server the test programs share, another program's window taking it ends an
// open value box, as it should. So each test runs on a server of its own.

namespace
{
class ProductEditorSurfaces : public ProductEditorTest
{
protected:
    void SetUp() override
    {
        // The first process only starts the test again on its own server.
        if (! OwnXServer::isThisProcessOnIt())
            return;

        ProductEditorTest::SetUp();
        openEditor();
        tick (5); // the curtain of the first frames is gone
    }

    juce::ComponentPeer& peer() { return *editor->getPeer(); }

    // The settings page, opened when it is not open yet; null when it did
    // not open.
    SettingsOverlay* settingsPage()
    {
        if (editor->getDialog() == nullptr)
            editor->openSettingsPage();

        return dynamic_cast<SettingsOverlay*> (editor->getDialogOverlay());
    }

    void click (juce::Point<int> at, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
    {
        // Far from the last click: never a double click.
        time += 2000;
        send (at, {});
        send (at, button);
        send (at, {});
        tick();
    }

    void type (const juce::String& text)
    {
        for (auto character : text)
            peer().handleKeyPress (juce::KeyPress (0, {}, character));
    }

    juce::Point<int> centreOf (juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    static juce::Label& valueBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::logic_error ("a slider without its value box");
    }

    static bool nothingModal() { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }

    // Each slider whose value box a click opens, with a value typed into it.
    struct Box
    {
        const char* what;
        BetterSlider& slider;
        int index;
        const char* typed;
        double plainTyped;
    };

    std::vector<Box> editableBoxes()
    {
        auto c = editor->getControls();
        return { { "Energy", c.energy, P::filterEnergyFactorNew, "50", 50.0 },
                 { "Stereo Diff", c.width, P::width, "6", 6.0 },
                 { "Freq", c.freq, P::freq, "300", 300.0 } };
    }

private:
    void send (juce::Point<int> at, juce::ModifierKeys buttons)
    {
        time += 10;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

// A click opens the value box without any modal state; a click elsewhere in
// the editor ends it and keeps what was typed, as the modal box did.
TEST_F (ProductEditorSurfaces, AValueBoxOpensWithoutModalStateAndAClickElsewhereKeepsTheValue)
{
    if (OwnXServer::ranThisTestThere())
        return;

    const auto elsewhere = editor->getLocalPoint (&editor->getDisplay(),
                                                  juce::Point<int> (editor->getDisplay().getWidth() / 2, 40));

    for (const auto& b : editableBoxes())
    {
        auto& box = valueBoxOf (b.slider);
        click (centreOf (box));
        // The window's focus events, which may come after the click, leave it open.
        MessagePump::run (50);
        ASSERT_TRUE (box.isBeingEdited()) << b.what << ": the click opened no value box";
        EXPECT_TRUE (nothingModal()) << b.what;
        type (b.typed);
        click (elsewhere);
        EXPECT_FALSE (box.isBeingEdited()) << b.what;
        EXPECT_NEAR (param (b.index).getValue(), b.plainTyped, 1.0e-3) << b.what;
    }
}

// Hiding the editor closes an open value box without taking what was typed,
// and closes its menus and its dialog window.
TEST_F (ProductEditorSurfaces, HidingTheEditorEndsWhatItOpened)
{
    if (OwnXServer::ranThisTestThere())
        return;

    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<bool()> isOpen;
    };

    auto c = editor->getControls();
    auto& freqBox = valueBoxOf (c.freq);
    const double freqBefore = param (P::freq).getValue();

    const Case cases[] = {
        { "the value box",
          [&] {
              click (centreOf (freqBox));
              type ("300");
          },
          [&] { return freqBox.isBeingEdited(); } },
        // The framework's menus are modal while they are open; its wrappers
        // dismiss them before they look.
        { "the context menu",
          [&] { click (centreOf (editor->getDisplay()), juce::ModifierKeys::rightButtonModifier); },
          [] { return ! nothingModal(); } },
        { "the settings page", [&] { editor->openSettingsPage(); }, [&] { return editor->getDialog() != nullptr; } },
    };

    for (const auto& k : cases)
    {
        k.open();
        MessagePump::run (50);
        ASSERT_TRUE (k.isOpen()) << k.what << " did not open";

        editor->setVisible (false);
        EXPECT_FALSE (k.isOpen()) << k.what;
        EXPECT_TRUE (nothingModal()) << k.what;
        editor->setVisible (true);
        tick();
    }

    EXPECT_EQ (param (P::freq).getValue(), freqBefore) << "the value typed into a box that was closed was taken";
}

// While a dialog window is open the editor's controls take no click (it
// brings the dialog to the front), yet nothing is modal, so another
// instance's editor stays usable; once it closed they take clicks again.
TEST_F (ProductEditorSurfaces, WhileADialogIsOpenTheEditorTakesNoClick)
{
    if (OwnXServer::ranThisTestThere())
        return;

    auto c = editor->getControls();
    const auto dynamicAt = centreOf (c.dynamic);

    editor->openSettingsPage();
    ASSERT_NE (editor->getDialog(), nullptr);
    EXPECT_TRUE (nothingModal());

    click (dynamicAt);
    EXPECT_EQ (param (P::dynamic).getValue(), 0.0) << "a click reached the switch while the dialog was open";
    EXPECT_NE (editor->getDialog(), nullptr);

    editor->getDialog()->closeButtonPressed();
    ASSERT_EQ (editor->getDialog(), nullptr);
    click (dynamicAt);
    EXPECT_EQ (param (P::dynamic).getValue(), 1.0);
}

namespace
{
// The plug-in's own prompts in place of the recording ones, for as long as
// it lives.
class RealPrompts
{
public:
    RealPrompts() : use (prompts) {}

    // The alert window of that title, while it is open.
    juce::AlertWindow* alert (const juce::String& title) const
    {
        for (auto* w : prompts.getOpenAlerts())
            if (w->getName() == title)
                return w;

        return nullptr;
    }

    [[nodiscard]] bool nothingOpen() const { return prompts.getOpenAlerts().empty() && ! prompts.isChoosingFile(); }

    AlertWindowPrompts prompts;

private:
    PromptLayer::ScopedOverride use;
};

// A click on a component of any window, through that window's peer.
void clickInItsWindow (juce::Component& component)
{
    static juce::int64 time = juce::Time::currentTimeMillis();
    auto* top = component.getTopLevelComponent();
    const auto at = top->getLocalPoint (&component, component.getLocalBounds().getCentre()).toFloat();

    for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                juce::ModifierKeys() })
    {
        time += 1000;
        top->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time);
    }
}

juce::Button* buttonCalled (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* inner = buttonCalled (*child, text))
            return inner;
    }

    return nullptr;
}
} // namespace

// The alert boxes and file choosers of the editor and of its settings page
// are up without any modal state, and the editor takes no click meanwhile;
// hiding the editor, or closing it, ends them: a question answers no (the
// local data stays), a chooser as cancelled, and nothing stays on the screen.
TEST_F (ProductEditorSurfaces, HidingOrClosingTheEditorEndsItsPromptsAnsweringNo)
{
    if (OwnXServer::ranThisTestThere())
        return;

    // The chooser's window, whatever the machine has installed.
    const WithoutSystemDialogs frameworksChooser;
    ASSERT_TRUE (frameworksChooser.isReady());

    RealPrompts real;
    const auto dataFolder = DataFolder::getFolder();
    ASSERT_TRUE (dataFolder.getChildFile ("global.conf").existsAsFile());
    const auto filesBefore = dataFolder.findChildFiles (juce::File::findFiles, true);
    ASSERT_FALSE (filesBefore.isEmpty());

    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<bool()> isOpen;
    };

    const Case cases[] = {
        { "the question before deleting the local data", [&] { settingsPage()->getControls().deleteData.triggerClick(); },
          [&] { return real.alert ("Deletion of local data") != nullptr; } },
        { "the notice about a broken help file",
          [&]
          {
              DataFolder::getFile ("KVL Brackwater_help.json").replaceWithText ("{ \"help\": ");
              editor->getToolbarButtons().help.triggerClick();
          },
          [&] { return real.alert ("Help.json Error") != nullptr; } },
        { "the import's file chooser", [&] { settingsPage()->getControls().importZip.triggerClick(); },
          [&] { return real.prompts.getChooserWindow() != nullptr; } },
    };

    const auto dynamicAt = centreOf (editor->getControls().dynamic);

    for (const bool closing : { false, true })
    {
        for (const auto& c : cases)
        {
            const auto what = juce::String (c.what) + (closing ? ", the editor closed" : ", the editor hidden");
            c.open();
            ASSERT_TRUE (MessagePump::runUntil (c.isOpen)) << what << ": did not open";
            EXPECT_TRUE (nothingModal()) << what;

            click (dynamicAt);
            EXPECT_EQ (param (P::dynamic).getValue(), 0.0) << what << ": a click reached the editor";

            if (closing)
            {
                closeEditor();
                EXPECT_TRUE (real.nothingOpen()) << what;
                openEditor();
                tick (5);
            }
            else
            {
                editor->setVisible (false);
                EXPECT_TRUE (real.nothingOpen()) << what;
                editor->setVisible (true);
                tick();
            }

            EXPECT_TRUE (nothingModal()) << what;
            MessagePump::run (50);
            EXPECT_TRUE (real.nothingOpen()) << what << ": something answered later";
            DataFolder::getFile ("KVL Brackwater_help.json").deleteFile();

            for (const auto& file : filesBefore)
                EXPECT_TRUE (file.existsAsFile()) << what << ": the local data lost " << file.getFileName();
        }
    }
}

// An alert box without owner (as the local data's results are) stays while
// an editor of another instance is on the screen, and the last editor to go
// ends it.
TEST_F (ProductEditorSurfaces, ABoxWithoutOwnerEndsWithTheLastEditorOnTheScreen)
{
    if (OwnXServer::ranThisTestThere())
        return;

    RealPrompts real;

    // Deleting the local data for real: two questions, then the box.
    auto* settings = settingsPage();
    ASSERT_NE (settings, nullptr);
    settings->getControls().deleteData.triggerClick();

    for (const auto& [title, yes] : { std::pair { "Deletion of local data", "Yes" },
                                      std::pair { "Confirm deletion of local data", "Yes, totally!" } })
    {
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (MessagePump::runUntil ([&] { return (question = real.alert (title)) != nullptr; })) << title;
        EXPECT_TRUE (nothingModal());
        auto* button = buttonCalled (*question, yes);
        ASSERT_NE (button, nullptr) << yes;
        clickInItsWindow (*button);
    }

    ASSERT_TRUE (MessagePump::runUntil ([&] { return real.alert ("Local data deleted") != nullptr; }));
    EXPECT_TRUE (nothingModal());

    KvlHalyardAudioProcessor otherProcessor;
    FramelessProductEditor other (otherProcessor, foreground);
    other.setTopLeftPosition (700, 60);
    other.addToDesktop (0);
    other.setVisible (true);

    closeEditor();
    EXPECT_NE (real.alert ("Local data deleted"), nullptr) << "ended while another editor showed";

    other.setVisible (false);
    EXPECT_TRUE (real.nothingOpen());
    EXPECT_TRUE (nothingModal());
}

// With a question over the settings page, a key that reaches the editor's
// window or the page's (the focus went there, by a click or the window
// manager) goes to the question: Escape answers it no and leaves the page
// open, and Return answers it yes.
TEST_F (ProductEditorSurfaces, KeysMeantForTheEditorOrThePageGoToTheQuestionOverIt)
{
    if (OwnXServer::ranThisTestThere())
        return;

    RealPrompts real;
    auto* settings = settingsPage();
    ASSERT_NE (settings, nullptr);
    juce::Component::SafePointer<KVLDialog> page (editor->getDialog());

    struct Case
    {
        const char* what;
        juce::Component* window; // where the key arrives
        juce::KeyPress key;
        const char* next; // the question the answer brings, if any
    };

    const Case cases[] = {
        { "Escape in the editor's window", editor.get(), juce::KeyPress (juce::KeyPress::escapeKey), nullptr },
        { "Escape in the page's window", page.getComponent(), juce::KeyPress (juce::KeyPress::escapeKey), nullptr },
        { "Return in the editor's window", editor.get(), juce::KeyPress (juce::KeyPress::returnKey),
          "Confirm deletion of local data" },
    };

    for (const auto& c : cases)
    {
        settings->getControls().deleteData.triggerClick();
        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (MessagePump::runUntil ([&] { return (question = real.alert ("Deletion of local data")) != nullptr; }))
            << c.what;

        // The focus where the key arrives, as the window manager may give it.
        c.window->grabKeyboardFocus();
        ASSERT_TRUE (MessagePump::runUntil ([&] { return c.window->hasKeyboardFocus (true); })) << c.what;
        c.window->getPeer()->handleKeyPress (c.key);

        EXPECT_TRUE (MessagePump::runUntil ([&] { return real.alert ("Deletion of local data") == nullptr; }))
            << c.what << ": the question did not take the key";
        EXPECT_NE (page, nullptr) << c.what << ": the page closed";

        if (c.next != nullptr)
        {
            juce::AlertWindow* sure = nullptr;
            EXPECT_TRUE (MessagePump::runUntil ([&] { return (sure = real.alert (c.next)) != nullptr; })) << c.what;

            // No: the local data stays.
            if (sure != nullptr)
                sure->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));

            EXPECT_TRUE (MessagePump::runUntil ([&] { return real.nothingOpen(); })) << c.what;
        }
    }

    EXPECT_TRUE (DataFolder::getFile ("global.conf").existsAsFile()) << "the local data was deleted";
}
