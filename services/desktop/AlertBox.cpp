#include "services/desktop/AlertBox.h"

std::unique_ptr<juce::AlertWindow> AlertBox::makeWindow (juce::MessageBoxIconType icon, const juce::String& title,
                                                         const juce::String& text, const juce::StringArray& buttons,
                                                         juce::Component* owner)
{
    auto& look = owner != nullptr ? owner->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
    return std::unique_ptr<juce::AlertWindow> (
        look.createAlertWindow (title, text, buttons[0], buttons[1], buttons[2], icon, buttons.size(), owner));
}

AlertBox::AlertBox (std::unique_ptr<juce::AlertWindow> w, juce::Component* o, Answer a)
    : window (std::move (w)), owner (o), onAnswer (std::move (a))
{
    jassert (window != nullptr);

    // Each button answers with the value it would have ended the modal state
    // with; its shortcut keys click it.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->onClick = [this, result = button->getCommandID()] { answer (result); };

    owner.onDeleted = [this]
    {
        end();
        onAnswer = nullptr;

        // It may delete this box.
        if (const auto gone = onOwnerGone)
            gone();
    };

    shield.onClick = [this] { bringForward(); };
    // The box's own key handling, through the base, where it is public.
    shield.onKey = [this] (const juce::KeyPress& key) { static_cast<juce::Component&> (*window).keyPressed (key); };
    owner.onAreaChanged = [this]
    {
        shieldTheArea();
        tieToTheEditor();
    };
    shieldTheArea();

    if (! tieToTheEditor())
        window->setVisible (true);

    window->grabKeyboardFocus();
}

bool AlertBox::tieToTheEditor()
{
    // A box of no editor is on the screen with the editors.
    if (! owner.exists())
    {
        if (open && ! tiedToEveryEditor)
            EditorWindowTie::tieToEveryEditor (*window);

        tiedToEveryEditor = open;
        return tiedToEveryEditor;
    }

    if (tie == nullptr && open && owner.get() != nullptr)
        if ((tie = EditorWindowTie::findFor (*owner.get())) != nullptr)
            tie->tie (*window);

    return tie != nullptr;
}

void AlertBox::bringForward()
{
    // The editor's frontmost window may be another (a question asked over
    // this box's owner later, a chooser): the keys go there.
    if (tie == nullptr || ! tie->bringFrontmostForward())
        window->toFront (true);
}

AlertBox::~AlertBox()
{
    end();
}

void AlertBox::shieldTheArea()
{
    if (auto* area = owner.getArea(); area != nullptr && open)
        shield.cover (*area);
    else
        shield.uncover();
}

void AlertBox::end()
{
    if (! open)
        return;

    open = false;
    owner.stopWatching();
    shield.uncover();

    if (tie != nullptr)
        tie->untie (*window);

    if (std::exchange (tiedToEveryEditor, false))
        EditorWindowTie::untieFromEveryEditor (*window);

    tie = nullptr;
    window->setVisible (false);
}

void AlertBox::answer (int result)
{
    if (! open)
        return;

    end();

    // The callback may delete this box.
    if (const auto callback = std::exchange (onAnswer, nullptr))
        callback (result);
}
