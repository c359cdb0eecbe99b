#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The component an alert box or file chooser belongs to, if any: the prompt
    ends with it. Watches it for its deletion while the prompt is up.

    Message thread only.
*/
class PromptOwner final : private juce::ComponentListener
{
public:
    explicit PromptOwner (juce::Component* owner);
    ~PromptOwner() override;

    // Called once when the owner is being deleted (before its children go);
    // watching has stopped by then. It may delete this.
    std::function<void()> onDeleted;

    [[nodiscard]] juce::Component* get() const noexcept { return owner.getComponent(); }
    // Whether the prompt was given an owner at all.
    [[nodiscard]] bool exists() const noexcept { return given; }
    // The owner is the component or inside it.
    [[nodiscard]] bool isWithin (const juce::Component& component) const;

    // The outermost component that holds the owner within its window: the
    // editor in the host's window, the page in its dialog window (the
    // owner's content when the owner is such a window); null without an
    // owner.
    [[nodiscard]] juce::Component* getArea() const;

    void stopWatching();

private:
    void componentBeingDeleted (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> owner;
    bool given = false, watching = false;

    JUCE_DECLARE_NON_COPYABLE (PromptOwner)
};
