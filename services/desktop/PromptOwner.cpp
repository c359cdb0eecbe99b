#include "services/desktop/PromptOwner.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
    auto* o = get();

    if (o == nullptr)
        return nullptr;

    // An editor of the plug-in, whatever holds it: the host's wrapper
    // around it is the framework's (it deletes its children itself), and an
    // owner that lets clicks through (an overlay over the editor's
    // controls) must not leave those controls open.
    if (auto* editor = o->findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor;

    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (o))
        return editor;

    auto* area = o->getTopLevelComponent();

    // A window of the framework's own manages its children itself: the
    // shield goes over its content.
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

void PromptOwner::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component == get() && onAreaChanged)
        onAreaChanged();
}
