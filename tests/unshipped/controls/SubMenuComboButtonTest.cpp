#include "tests/widgets/DesktopMouse.h"
#include "unshipped/controls/SubMenuComboButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using WidgetTest::DesktopMouse;

struct StepRecorder : SubMenuComboButton::Listener
{
    void wheelStepped (SubMenuComboButton* button, int direction) override
    {
        steps.push_back (direction);
        indexWhenTold = button->getSelectedIndex();

        if (removeSelf)
            button->removeComboListener (this);

        if (order != nullptr)
            order->push_back (name);
    }

    std::vector<int> steps;
    int indexWhenTold = -1;
    bool removeSelf = false;
    std::vector<char>* order = nullptr;
    char name = '?';
};

struct ButtonRig
{
    ButtonRig (int numItems, int selectedIndex)
    {
        button.setNumItems (numItems);
        button.setSelectedIndex (selectedIndex);
        button.setBounds (0, 0, 40, 24);
        button.addComboListener (&recorder);
        button.onClick = [this] { ++clicks; };
        mouse = std::make_unique<DesktopMouse> (button);
    }

    ~ButtonRig()
    {
        mouse.reset();
        button.removeComboListener (&recorder);
    }

    SubMenuComboButton button;
    StepRecorder recorder;
    int clicks = 0;
    std::unique_ptr<DesktopMouse> mouse;
};
} // namespace

TEST (SubMenuComboButton, WheelTellsTheDirectionThenStepsTheIndexWithinTheItems)
{
    struct Case
    {
        const char* what;
        int numItems, start;
        float deltaY; // > 0: turned up, away from the user
        bool smooth, reversed, enabled;
        int expectedIndex;
        std::vector<int> expectedSteps;
    };

    const Case cases[] = {
        { "down", 3, 0, -1.0f, false, false, true, 1, { 1 } },
        { "down at the last item", 3, 2, -1.0f, false, false, true, 2, { 1 } },
        { "up", 3, 1, 0.5f, false, false, true, 0, { -1 } },
        { "up at the first item", 3, 0, 1.0f, false, false, true, 0, { -1 } },
        { "down, reversed wheel", 3, 1, -1.0f, false, true, true, 0, { -1 } },
        { "no items, down", 0, 0, -1.0f, false, false, true, 0, { 1 } },
        { "no items, up", 0, 0, 1.0f, false, false, true, 0, { -1 } },
        { "smooth scroll tells no one", 3, 1, -1.0f, true, false, true, 1, {} },
        { "smooth scroll upwards tells no one", 3, 1, 1.0f, true, false, true, 1, {} },
        { "no vertical movement", 3, 1, 0.0f, false, false, true, 1, {} },
        { "disabled", 3, 1, -1.0f, false, false, false, 1, {} },
    };

    for (const auto& c : cases)
    {
        ButtonRig rig (c.numItems, c.start);
        rig.button.setEnabled (c.enabled);
        rig.mouse->wheel ({ 20, 12 }, c.deltaY, c.smooth, c.reversed);

        EXPECT_EQ (rig.button.getSelectedIndex(), c.expectedIndex) << c.what;
        EXPECT_EQ (rig.recorder.steps, c.expectedSteps) << c.what;

        if (! c.expectedSteps.empty())
        {
            EXPECT_EQ (rig.recorder.indexWhenTold, c.start) << c.what << ": told before the index moves";
        }
    }
}

TEST (SubMenuComboButton, ListenersAreCalledLastToFirstAndMayLeaveDuringTheCall)
{
    ButtonRig rig (5, 2);
    std::vector<char> order;
    StepRecorder first, leaving, last;
    first.name = 'a';
    leaving.name = 'b';
    last.name = 'c';
    leaving.removeSelf = true;

    for (auto* l : { &first, &leaving, &last })
    {
        l->order = &order;
        rig.button.addComboListener (l);
    }

    rig.mouse->wheel ({ 20, 12 }, -1.0f);
    rig.mouse->wheel ({ 20, 12 }, -1.0f);

    EXPECT_EQ (order, (std::vector<char> { 'c', 'b', 'a', 'c', 'a' }));
    EXPECT_EQ (rig.recorder.steps, (std::vector<int> { 1, 1 }));
    EXPECT_EQ (rig.button.getSelectedIndex(), 4);

    for (auto* l : { &first, &last })
        rig.button.removeComboListener (l);
}

TEST (SubMenuComboButton, SelectedIndexStaysWithinTheItems)
{
    struct Case
    {
        int numItems, requested, expected;
    };

    const Case cases[] = {
        { 3, -5, 0 }, { 3, 0, 0 }, { 3, 2, 2 },
        { 3, 3, 2 },  // the count itself names no item
        { 3, 99, 2 }, { 1, 1, 0 }, { 0, 0, 0 }, { 0, 4, 0 }, { 0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        SubMenuComboButton button;
        button.setNumItems (c.numItems);
        button.setSelectedIndex (c.requested);
        EXPECT_EQ (button.getSelectedIndex(), c.expected) << c.requested << " of " << c.numItems;
    }

    SubMenuComboButton button;
    EXPECT_EQ (button.getNumItems(), 0);
    EXPECT_EQ (button.getSelectedIndex(), 0);
    button.setNumItems (15);
    button.setSelectedIndex (14);
    button.setNumItems (4);
    EXPECT_EQ (button.getSelectedIndex(), 3) << "fewer items pull the index in";
    button.setNumItems (-2);
    EXPECT_EQ (button.getNumItems(), 0);
    EXPECT_EQ (button.getSelectedIndex(), 0);
}

TEST (SubMenuComboButton, ClickIsAPlainClickAndDraggingFreezesTheButtonLook)
{
    ButtonRig rig (3, 1);
    rig.mouse->click ({ 20, 12 });
    EXPECT_EQ (rig.clicks, 1);
    EXPECT_EQ (rig.button.getSelectedIndex(), 1) << "a click is the owner's to handle";

    rig.mouse->press ({ 20, 12 });
    EXPECT_EQ (rig.button.getState(), juce::Button::buttonDown);
    rig.mouse->dragTo ({ 300, 200 });
    EXPECT_EQ (rig.button.getState(), juce::Button::buttonDown) << "no state change while dragging";
    rig.mouse->release ({ 300, 200 });
    EXPECT_NE (rig.button.getState(), juce::Button::buttonDown);
    EXPECT_EQ (rig.clicks, 1) << "released away from the button: no click";
}
