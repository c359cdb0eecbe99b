#include "services/desktop/PromptLayer.h"

#include "services/desktop/AlertBox.h"
#include "services/desktop/FileChoosers.h"

namespace
{
PromptLayer* installedPrompts = nullptr;

// Counts one answer running for as long as it lives.
class Answering
{
public:
    explicit Answering (int& c) : count (c) { ++count; }
    ~Answering() { --count; }

private:
    int& count;
    JUCE_DECLARE_NON_COPYABLE (Answering)
};

juce::MessageBoxIconType iconFor (PromptLayer::Kind kind)
{
    switch (kind)
    {
        case PromptLayer::Kind::warning: return juce::MessageBoxIconType::WarningIcon;
        case PromptLayer::Kind::question: return juce::MessageBoxIconType::QuestionIcon;
        case PromptLayer::Kind::plain: return juce::MessageBoxIconType::NoIcon;
        case PromptLayer::Kind::information: break;
    }

    return juce::MessageBoxIconType::InfoIcon;
}
} // namespace

PromptLayer& PromptLayer::get()
{
    static AlertWindowPrompts alertWindows;
    return installedPrompts != nullptr ? *installedPrompts : alertWindows;
}

PromptLayer::ScopedOverride::ScopedOverride (PromptLayer& replacement)
    : previous (installedPrompts)
{
    installedPrompts = &replacement;
}

PromptLayer::ScopedOverride::~ScopedOverride()
{
    installedPrompts = previous;
}

AlertWindowPrompts::AlertWindowPrompts() = default;

AlertWindowPrompts::~AlertWindowPrompts()
{
    chooser.reset();
    boxes.clear();
    deleteEnded();
}

void AlertWindowPrompts::showNotice (Kind kind, const juce::String& title, const juce::String& text,
                                     const juce::String& buttonText, juce::Component* associatedComponent)
{
    open (kind, title, text, { buttonText }, associatedComponent, nullptr);
}

void AlertWindowPrompts::askToConfirm (Kind kind, const juce::String& title, const juce::String& text,
                                       const juce::String& confirmText, const juce::String& cancelText,
                                       juce::Component* associatedComponent, std::function<void (bool)> onResult)
{
    // The first button answers 1, the second 0.
    open (kind, title, text, { confirmText, cancelText }, associatedComponent,
          [callback = std::move (onResult)] (int result)
          {
              if (callback != nullptr)
                  callback (result == 1);
          });
}

void AlertWindowPrompts::open (Kind kind, const juce::String& title, const juce::String& text,
                               const juce::StringArray& buttons, juce::Component* owner,
                               std::function<void (int)> onResult)
{
    auto box = std::make_unique<AlertBox> (AlertBox::makeWindow (iconFor (kind), title, text, buttons, owner), owner,
                                           [this, callback = std::move (onResult)] (int result)
                                           {
                                               setEndedAside();
                                               const Answering during (answering);

                                               if (callback != nullptr)
                                                   callback (result);
                                           });
    box->onOwnerGone = [this] { setEndedAside(); };
    boxes.push_back (std::move (box));
}

void AlertWindowPrompts::chooseFile (const FileRequest& request, FileCallback onChosen)
{
    // The chooser it replaces answers nothing.
    if (chooser != nullptr)
        chooser->end();

    setEndedAside();

    chooser = OpenFileChooser::launch (request, [this, callback = std::move (onChosen)] (std::optional<juce::File> chosen)
    {
        setEndedAside();
        const Answering during (answering);

        if (callback != nullptr)
            callback (std::move (chosen));
    });
    chooser->onOwnerGone = [this] { setEndedAside(); };
}

void AlertWindowPrompts::dismissPromptsOf (juce::Component& owner)
{
    dismiss ([&owner] (const PromptOwner& o) { return o.isWithin (owner); });
}

void AlertWindowPrompts::dismissUnowned()
{
    dismiss ([] (const PromptOwner& o) { return ! o.exists(); });
}

template <typename Picks>
void AlertWindowPrompts::dismiss (Picks picks)
{
    std::vector<AlertBox*> picked;

    for (auto& box : boxes)
        if (box->isOpen() && picks (box->getOwner()))
            picked.push_back (box.get());

    auto* pickedChooser = chooser != nullptr && chooser->isOpen() && picks (chooser->getOwner()) ? chooser.get()
                                                                                                 : nullptr;

    // Nothing ended is deleted while this runs, so the pointers stay good
    // whatever the answers open or end.
    {
        const Answering during (answering);

        for (auto* box : picked)
            box->dismiss();

        if (pickedChooser != nullptr)
            pickedChooser->dismiss();
    }

    // What the answers opened for the same owner ends unanswered.
    for (auto& box : boxes)
        if (box->isOpen() && picks (box->getOwner()))
            box->end();

    if (chooser != nullptr && chooser->isOpen() && picks (chooser->getOwner()))
        chooser->end();

    setEndedAside();

    if (answering == 0)
        deleteEnded();
}

std::vector<juce::AlertWindow*> AlertWindowPrompts::getOpenAlerts() const
{
    std::vector<juce::AlertWindow*> open;

    for (const auto& box : boxes)
        if (box->isOpen())
            open.push_back (&box->getWindow());

    return open;
}

bool AlertWindowPrompts::isChoosingFile() const
{
    return chooser != nullptr && chooser->isOpen();
}

juce::Component* AlertWindowPrompts::getChooserWindow() const
{
    return isChoosingFile() ? chooser->getWindow() : nullptr;
}

void AlertWindowPrompts::setEndedAside()
{
    for (auto it = boxes.begin(); it != boxes.end();)
    {
        if ((*it)->isOpen())
        {
            ++it;
            continue;
        }

        endedBoxes.push_back (std::move (*it));
        it = boxes.erase (it);
    }

    if (chooser != nullptr && ! chooser->isOpen())
        endedChoosers.push_back (std::move (chooser));

    if (! endedBoxes.empty() || ! endedChoosers.empty())
        deleteEndedLater();
}

void AlertWindowPrompts::deleteEndedLater()
{
    if (deletionPosted)
        return;

    deletionPosted = true;
    juce::MessageManager::callAsync ([this, stillHere = std::weak_ptr<bool> (alive)]
    {
        if (stillHere.expired())
            return;

        deletionPosted = false;

        if (answering == 0)
            deleteEnded();
        else
            deleteEndedLater();
    });
}

void AlertWindowPrompts::deleteEnded()
{
    // Deleting them could end nothing else; still, nothing of the lists is
    // in use while they go.
    const auto boxesToGo = std::exchange (endedBoxes, {});
    const auto choosersToGo = std::exchange (endedChoosers, {});
}
