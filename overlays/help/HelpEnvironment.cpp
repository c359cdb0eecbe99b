/*
 * Answers the help's desktop queries from the framework's live desktop: a component's window
 * focus, the mouse position, button state and running click and wheel counts, and each display's
 * user area in order.
 */
#include "overlays/help/HelpEnvironment.h"

namespace
{
class DesktopHelpEnvironment final : public HelpEnvironment
{
public:
    bool windowHasFocus (const juce::Component& component) const override
    {
        const auto* peer = component.getPeer();
        // A component with no native window counts as unfocused.
        return peer != nullptr && peer->isFocused();
    }

    juce::Point<int> mousePositionOnScreen() const override { return juce::Desktop::getMousePosition(); }

    int mouseClickCounter() const override { return juce::Desktop::getInstance().getMouseButtonClickCounter(); }

    int mouseWheelCounter() const override { return juce::Desktop::getInstance().getMouseWheelMoveCounter(); }

    bool isMouseButtonDown() const override { return juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }

    std::vector<juce::Rectangle<int>> displayUserAreas() const override
    {
        std::vector<juce::Rectangle<int>> areas;

        for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
            areas.push_back (display.userArea);

        return areas;
    }
};
} // namespace

const HelpEnvironment& HelpEnvironment::desktop()
{
    // Built on first call and shared by every caller; it keeps no state of its own.
    static const DesktopHelpEnvironment environment;
    return environment;
}
