#include "tests/common/MessagePump.h"
#include "tests/widgets/DesktopMouse.h"
#include "unshipped/controls/ComboSlider.h"
#include "widgets/lookandfeel/LookAndFeelCustom.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace looks;

namespace
{
using WidgetTest::DesktopMouse;

struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

// A three-item ComboSlider (ids 11, 12, 13) in a desktop window, laid out by
// the control look: its text label covers the box but for the arrow strip at
// the right.
struct ComboRig
{
    explicit ComboRig (int selectedIndex, int numItems = 3)
    {
        combo.setLookAndFeel (&look);

        for (int i = 0; i < numItems; ++i)
            combo.addItem ("Item " + juce::String (i), 11 + i);

        combo.setSelectedItemIndex (selectedIndex, juce::dontSendNotification);
        combo.setBounds (0, 0, 120, 28);
        combo.addListener (&counter);
        mouse = std::make_unique<DesktopMouse> (combo);
    }

    ~ComboRig()
    {
        // A pop-up asked for is shown only once the message loop runs; the
        // box goes before it does.
        combo.hidePopup();
        mouse.reset();
        combo.removeListener (&counter);
        combo.setLookAndFeel (nullptr);
    }

    // Changes heard by the listeners once the pending messages are delivered;
    // none may arrive while the mouse handler runs.
    int deliveredChanges()
    {
        EXPECT_EQ (counter.changes, 0) << "selections reach listeners asynchronously";
        MessagePump::flush();
        return counter.changes;
    }

    static constexpr juce::Point<int> overText { 50, 13 };
    static constexpr juce::Point<int> overArrow { 114, 13 };

    LookAndFeelCustom look;
    ComboSlider combo;
    ChangeCounter counter;
    std::unique_ptr<DesktopMouse> mouse;
};
} // namespace

TEST (ComboSlider, WheelStepsOneItemPerNotchWithinTheItems)
{
    struct Case
    {
        const char* what;
        int start;
        float deltaY; // > 0: turned up, away from the user
        bool smooth, reversed, overText, enabled;
        int expectedIndex;
    };

    const Case cases[] = {
        { "down at the last item", 2, -1.0f, false, false, true, true, 2 },
        { "up from the last item", 2, 1.0f, false, false, true, true, 1 },
        { "down from the first item", 0, -0.2f, false, false, true, true, 1 },
        { "up at the first item", 0, 1.0f, false, false, true, true, 0 },
        { "down, reversed wheel", 1, -1.0f, false, true, true, true, 0 },
        { "up, reversed wheel", 1, 1.0f, false, true, true, true, 2 },
        { "smooth scroll", 1, -1.0f, true, false, true, true, 1 },
        { "no vertical movement", 1, 0.0f, false, false, true, true, 1 },
        { "straight onto the box, not passed up from its text", 1, -1.0f, false, false, false, true, 1 },
        { "disabled", 1, -1.0f, false, false, true, false, 1 },
    };

    for (const auto& c : cases)
    {
        ComboRig rig (c.start);
        rig.combo.setEnabled (c.enabled);
        rig.mouse->wheel (c.overText ? ComboRig::overText : ComboRig::overArrow, c.deltaY, c.smooth, c.reversed);

        EXPECT_EQ (rig.combo.getSelectedItemIndex(), c.expectedIndex) << c.what;
        EXPECT_EQ (rig.deliveredChanges(), c.expectedIndex == c.start ? 0 : 1) << c.what;
    }
}

TEST (ComboSlider, WheelOntoTheBoxItselfStepsWhenDirectWheelIsTaken)
{
    ComboRig rig (0);
    rig.combo.ignoreDirectWheel = false;
    rig.mouse->wheel (ComboRig::overArrow, -1.0f);
    EXPECT_EQ (rig.combo.getSelectedItemIndex(), 1);
    EXPECT_EQ (rig.deliveredChanges(), 1);
}

TEST (ComboSlider, VerticalDragStepsOneItemPerFiftyPixelsAndKeepsThePopupShut)
{
    struct Case
    {
        const char* what;
        bool dragEnabled;
        int start;
        std::vector<int> offsets;   // vertical drag positions from the press
        std::vector<int> indices;   // selected index after each
        bool popupAfterRelease;
    };

    const Case cases[] = {
        { "120 pixels down", true, 0, { 20, 50, 51, 80, 101, 102, 120 }, { 0, 0, 1, 1, 1, 2, 2 }, false },
        { "up from the last item", true, 2, { -51, -102, -160 }, { 1, 0, 0 }, false },
        { "down and back up", true, 0, { 60, 0 }, { 1, 0 }, false },
        { "a wiggle that changes nothing", true, 1, { 30, -30 }, { 1, 1 }, true },
        { "dragging switched off", false, 0, { 60, 120 }, { 0, 0 }, true },
    };

    for (const auto& c : cases)
    {
        ComboRig rig (c.start);
        rig.combo.dragEnabled = c.dragEnabled;
        const auto start = ComboRig::overText;
        rig.mouse->press (start);
        EXPECT_TRUE (rig.combo.isMousePressed()) << c.what;
        int previous = c.start;

        for (size_t i = 0; i < c.offsets.size(); ++i)
        {
            rig.mouse->dragTo (start + juce::Point<int> (0, c.offsets[i]));
            EXPECT_EQ (rig.combo.getSelectedItemIndex(), c.indices[i]) << c.what << ", step " << i;
            EXPECT_EQ (rig.deliveredChanges(), c.indices[i] != previous ? 1 : 0) << c.what << ", step " << i;
            rig.counter.changes = 0;
            previous = c.indices[i];
        }

        EXPECT_FALSE (rig.combo.isPopupActive()) << c.what << ": a drag never opens the pop-up";
        rig.mouse->release (start + juce::Point<int> (0, c.offsets.back()));
        EXPECT_FALSE (rig.combo.isMousePressed()) << c.what;
        EXPECT_EQ (rig.combo.isPopupActive(), c.popupAfterRelease) << c.what;
        EXPECT_EQ (rig.combo.didDragChangeItem(), c.indices.back() != c.start || c.indices.front() != c.start) << c.what;
    }
}

TEST (ComboSlider, PlainClickOpensThePopupOnReleaseAndAltClickSelectsTheDefault)
{
    {
        ComboRig rig (1);
        rig.mouse->press (ComboRig::overText);
        EXPECT_FALSE (rig.combo.isPopupActive()) << "not on the press";
        rig.mouse->release (ComboRig::overText);
        EXPECT_TRUE (rig.combo.isPopupActive());
        EXPECT_TRUE (rig.combo.didClickOpenPopup());
        EXPECT_EQ (rig.combo.getSelectedItemIndex(), 1);
    }

    struct Case
    {
        const char* what;
        int defaultItemIndex;
        bool enabled;
        int expectedIndex;
    };

    const Case altCases[] = {
        { "Alt-click", 0, true, 0 },
        { "Alt-click, default is the last item", 2, true, 2 },
        { "Alt-click, default outside the items", 7, true, 1 },
        { "Alt-click on a disabled box", 0, false, 1 },
    };

    for (const auto& c : altCases)
    {
        ComboRig rig (1);
        rig.combo.defaultItemIndex = c.defaultItemIndex;
        rig.combo.setEnabled (c.enabled);
        rig.mouse->click (ComboRig::overText, juce::ModifierKeys::altModifier);

        EXPECT_FALSE (rig.combo.isPopupActive()) << c.what;
        EXPECT_EQ (rig.combo.getSelectedItemIndex(), c.expectedIndex) << c.what;
        EXPECT_EQ (rig.deliveredChanges(), c.expectedIndex == 1 ? 0 : 1) << c.what;
    }

    {
        ComboRig rig (1);
        rig.combo.setEnabled (false);
        rig.mouse->click (ComboRig::overText);
        EXPECT_FALSE (rig.combo.isPopupActive()) << "a disabled box opens nothing";
    }
}
