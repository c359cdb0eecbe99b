/*
 * Implements the base for dialogs that ask for a name: a single-line field, a question and label,
 * and a confirm and Cancel pair. Every text change and every Return re-run the subclass's
 * isAcceptable on the trimmed text to enable confirm. Confirming runs the subclass's confirm() and
 * then asks to be closed.
 */
#include "overlays/dialogs/NameDialogOverlay.h"

#include "widgets/style/FontCache.h"

namespace NameRules
{
void configureEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false);
    // Length and characters are limited while typing by the NameRules constants, so validation
    // sees only allowed text.
    editor.setInputRestrictions (maximumLength, allowedCharacters);
    editor.setWantsKeyboardFocus (true);
}
} // namespace NameRules

NameDialogOverlay::NameDialogOverlay (const juce::String& titleText, const juce::String& questionText,
                                      const juce::String& labelText, const juce::String& confirmText,
                                      const juce::String& nameEditorName)
    : WindowOverlay (titleText), nameEditor (nameEditorName), confirmButton (confirmText),
      question (questionText), label (labelText)
{
    scaleLook (overlayLookAndFeel);
    NameRules::configureEditor (nameEditor);
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    for (auto* button : { &confirmButton, &cancelButton })
    {
        button->setLookAndFeel (&overlayLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // 360.5 x 140.5 gives 360 x 140 at scale 1.0 and 450 x 175 at 1.25.
    setScaledSize (360.5, 140.5);
}

NameDialogOverlay::~NameDialogOverlay()
{
    for (juce::Component* c : { (juce::Component*) &nameEditor, (juce::Component*) &confirmButton,
                                (juce::Component*) &cancelButton })
        c->setLookAndFeel (nullptr);
}

void NameDialogOverlay::setScale (float newScale, bool force)
{
    WindowOverlay::setScale (newScale, force);
    setScaledSize (360.5, 140.5);
}

void NameDialogOverlay::resized()
{
    WindowOverlay::resized();

    const int p = layout.inset;
    nameEditor.setBounds (getWidth() - px (232.5) - p, px (66.5), px (230.5), px (20.5));
    // The font is reapplied on each layout so that text already typed follows a scale change.
    nameEditor.applyFontToAllText (FontCache::getRegularFont (14.0f * scale));

    confirmButton.setBounds (getWidth() - p - px (120.5), getHeight() - px (25.5) - px (13.5), px (120.5), px (26.5));
    cancelButton.setBounds (confirmButton.getX() - px (80.5) - px (2.5), confirmButton.getY(), px (80.5), px (26.5));
}

void NameDialogOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    const int p = layout.inset;
    drawShadowedText (g, question, p, px (30.5), getWidth() - px (30.5), juce::Colour (0xff000000));
    drawShadowedFittedText (g, label, p, px (67.5), px (110.5), px (21.5), false, juce::Justification::centredLeft,
                            true, juce::Colour (0xff000000), 14.0f * scale);
}

void NameDialogOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        confirmAndClose();
    else if (button == &cancelButton)
        requestClose();
}

// Subclasses call this once they are constructed, as the rename dialog does, because isAcceptable
// is theirs.
void NameDialogOverlay::revalidate()
{
    confirmButton.setEnabled (isAcceptable (getTrimmedName()));
}

void NameDialogOverlay::textEditorTextChanged (juce::TextEditor&)
{
    revalidate();
}

void NameDialogOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return is the confirm button's shortcut and obeys the same validation,
    // taken on the text as it is now (the text-change notice may still be queued).
    revalidate();

    if (confirmButton.isEnabled())
        confirmAndClose();
}

void NameDialogOverlay::confirmAndClose()
{
    // confirm() runs before requestClose, so any request it sends precedes the close message.
    confirm();
    requestClose();
}
