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
    // Called when the owner, or a component holding it, has moved to another
    // parent (an owner that asks before it is placed in its window): the
    // area may be another one now.
    std::function<void()> onAreaChanged;

    [[nodiscard]] juce::Component* get() const noexcept { return owner.getComponent(); }
    // Whether the prompt was given an owner at all.
    [[nodiscard]] bool exists() const noexcept { return given; }
    // The owner is the component or inside it.
    [[nodiscard]] bool isWithin (const juce::Component& component) const;

    // What the prompt keeps the mouse from: the plug-in's editor that holds
    // the owner; else the whole of the owner's window, or its content when
    // that is a window of the framework's own (the page in its dialog
    // window); null without an owner.
    [[nodiscard]] juce::Component* getArea() const;

    void stopWatching();

private:
    void componentBeingDeleted (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

    juce::Component::SafePointer<juce::Component> owner;
    bool given = false, watching = false;

    JUCE_DECLARE_NON_COPYABLE (PromptOwner)
};
