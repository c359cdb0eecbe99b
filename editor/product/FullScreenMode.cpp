#include "editor/product/FullScreenMode.h"

// The editor's stand-in inside the host's window: invisible, draws nothing,
// and tells its mode when the host window deletes it.
class FullScreenMode::Placeholder final : public juce::Component
{
public:
    explicit Placeholder (FullScreenMode& m) : mode (&m)
    {
        setInterceptsMouseClicks (false, false);
    }

    ~Placeholder() override
    {
        if (mode != nullptr)
            mode->placeholderDeleted();
    }

    // The mode lets go of it before deleting it itself.
    void detach() noexcept { mode = nullptr; }

private:
    FullScreenMode* mode;
};

FullScreenMode::FullScreenMode (juce::Component& e, std::unique_ptr<ForegroundWindowProbe> p, Hooks h)
    : editor (e), probe (std::move (p)), hooks (std::move (h))
{
}

FullScreenMode::~FullScreenMode()
{
    leaveForDestruction();
}

juce::Component* FullScreenMode::getPlaceholder() const noexcept
{
    return placeholder.get();
}

juce::Rectangle<int> FullScreenMode::displayArea() const
{
    auto* topLevel = editor.getTopLevelComponent();
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* display = displays.getDisplayForRect (topLevel->getScreenBounds()))
        return display->totalArea;

    return {};
}

void FullScreenMode::enter (bool withPlaceholder)
{
    if (active)
        return;

    const auto area = displayArea();
    savedParent = editor.getParentComponent();
    savedBounds = editor.getBounds();

    announce (hooks.leavingWindow);
    editor.addToDesktop (0, nullptr);
    editor.setVisible (true);
    wantsPlaceholder = withPlaceholder;

    if (withPlaceholder && savedParent != nullptr)
    {
        placeholder = std::make_unique<Placeholder> (*this);
        savedParent->addChildComponent (*placeholder);
    }

    if (editor.getPeer() != nullptr)
        juce::Desktop::getInstance().setKioskModeComponent (&editor, false);

    active = true;

    if (! area.isEmpty())
        editor.setBounds (editor.getX(), editor.getY(), area.getWidth(), area.getHeight());

    announce (hooks.settledInWindow);
    announce (hooks.entered);
}

void FullScreenMode::announce (const std::function<void()>& hook)
{
    if (hook)
        hook();
}

void FullScreenMode::endKiosk()
{
    auto& desktop = juce::Desktop::getInstance();

    if (desktop.getKioskModeComponent() == &editor)
        desktop.setKioskModeComponent (nullptr, false);
}

void FullScreenMode::dropPlaceholder()
{
    if (placeholder == nullptr)
        return;

    placeholder->detach();
    placeholder.reset();
}

void FullScreenMode::restoreBounds()
{
    editor.setBounds (editor.getX(), editor.getY(), savedBounds.getWidth(), savedBounds.getHeight());
    editor.setBounds (savedBounds);
}

void FullScreenMode::leave()
{
    // Left by the user: a foreground change noted before must not bring the
    // mode back.
    lostForeground = false;
    leaveKeepingForeground();
}

void FullScreenMode::leaveKeepingForeground()
{
    if (! active)
        return;

    announce (hooks.leavingWindow);
    editor.setAlwaysOnTop (false);
    endKiosk();
    dropPlaceholder();

    // A host window that went meanwhile leaves the editor on the desktop.
    if (auto* parent = savedParent.getComponent())
        parent->addAndMakeVisible (editor);

    restoreBounds();
    active = false;

    announce (hooks.settledInWindow);
    announce (hooks.left);
}

void FullScreenMode::leaveForDestruction()
{
    lostForeground = false;

    if (! active)
        return;

    announce (hooks.leavingWindow);
    endKiosk();
    dropPlaceholder();

    if (editor.isOnDesktop())
        editor.removeFromDesktop();

    active = false;
}

void FullScreenMode::placeholderDeleted()
{
    // The host window is closing with the editor away: hand the editor back,
    // so the window deletes it with its other children. The window owns the
    // placeholder being deleted.
    [[maybe_unused]] auto* deleting = placeholder.release();

    announce (hooks.hostWindowClosing);
    // Nothing is made anew for a window that deletes the editor next.
    announce (hooks.leavingWindow);
    endKiosk();

    if (auto* parent = savedParent.getComponent())
        parent->addChildComponent (editor);

    active = false;
    lostForeground = false;
}

void FullScreenMode::upkeep()
{
    if (! active && ! lostForeground)
        return;

    if (active)
    {
        const auto area = displayArea();

        const bool sizeDiffers = editor.getWidth() != area.getWidth() || editor.getHeight() != area.getHeight();

        if (! area.isEmpty() && sizeDiffers)
            editor.setBounds (editor.getX(), editor.getY(), area.getWidth(), area.getHeight());
    }

    const auto owner = probe != nullptr ? probe->getForegroundOwner() : ForegroundOwner::none;

    // Back from another program: the window is made anew on top.
    if (lostForeground && owner != ForegroundOwner::otherProcess)
    {
        lostForeground = false;
        leaveKeepingForeground();
        enter (wantsPlaceholder);
    }

    if (active && owner == ForegroundOwner::otherProcess)
        lostForeground = true;
}
