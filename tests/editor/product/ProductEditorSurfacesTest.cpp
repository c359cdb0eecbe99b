#include "tests/editor/product/ProductEditorFixture.h"

#include "tests/common/MessagePump.h"
#include "tests/common/OwnXServer.h"

#include <functional>
#include <stdexcept>
#include <vector>

// What the product editor opens over itself or beside it (a value box, a
// menu, a dialog window) never holds the framework's process-wide modal
// state: JUCE's VST2 wrapper defers deleting an editor while anything is
// modal, past the host's window. Hiding or closing the editor ends what it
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
