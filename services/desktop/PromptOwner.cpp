#include "services/desktop/PromptOwner.h"

PromptOwner::PromptOwner (juce::Component* o) : owner (o), given (o != nullptr), watching (o != nullptr)
{
    if (o != nullptr)
        o->addComponentListener (this);
}

PromptOwner::~PromptOwner()
{
    stopWatching();
}

bool PromptOwner::isWithin (const juce::Component& component) const
{
    auto* o = get();
    return o != nullptr && (o == &component || component.isParentOf (o));
}

juce::Component* PromptOwner::getArea() const
{
    auto* area = get();

    if (area == nullptr)
        return nullptr;

    while (auto* parent = area->getParentComponent())
    {
        if (parent->getParentComponent() == nullptr)
            break;

        area = parent;
    }

    // A window of the framework's own manages its children itself: the
    // shield goes over its content.
    if (area->getParentComponent() == nullptr)
        if (auto* window = dynamic_cast<juce::ResizableWindow*> (area))
            if (auto* content = window->getContentComponent())
                return content;

    return area;
}

void PromptOwner::stopWatching()
{
    if (! watching)
        return;

    watching = false;

    if (auto* o = get())
        o->removeComponentListener (this);
}

void PromptOwner::componentBeingDeleted (juce::Component& component)
{
    if (&component != get())
        return;

    stopWatching();

    // It may delete this.
    if (const auto deleted = onDeleted)
        deleted();
}
