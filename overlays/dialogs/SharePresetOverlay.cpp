/*
 * Builds the share dialog: a read-only code field, an optional preset-name field and a copy and a
 * mail button. setCode stores the raw code and resets the name field; each edit of the name then
 * rebuilds the stored code through ShareText::composeShareCode and shows it. The copy and mail
 * buttons both send the stored code. Layout and fonts are worked out again in resized from the
 * current scale, and the look-and-feels set on the children in the constructor are taken off in
 * the destructor, so no child is left pointing at them.
 */
#include "overlays/dialogs/SharePresetOverlay.h"

#include "editor/services/Clipboard.h"
#include "editor/services/ExternalLauncher.h"
#include "overlays/dialogs/NameDialogOverlay.h"
#include "overlays/dialogs/ShareText.h"
#include "widgets/style/FontCache.h"

SharePresetOverlay::SharePresetOverlay (const juce::String& titleText, const juce::String& product)
    : WindowOverlay (titleText), productName (product)
{
    scaleLook (overlayLookAndFeel);
    scaleLook (codeLookAndFeel);

    for (auto* button : { &copyButton, &mailButton })
    {
        button->setLookAndFeel (&overlayLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Multi-line with word wrap; read-only with select-all-on-focus, so one click in the field
    // selects the whole code for copying by hand.
    codeEditor.setMultiLine (true, true);
    codeEditor.setReadOnly (true);
    codeEditor.setSelectAllWhenFocused (true);
    codeEditor.setLookAndFeel (&codeLookAndFeel);
    addAndMakeVisible (codeEditor);

    // Gets the same length and character limits as the preset name dialogs.
    NameRules::configureEditor (nameEditor);
    nameEditor.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colour (0xff808080));
    nameEditor.setLookAndFeel (&overlayLookAndFeel);
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    // The size is given unscaled; setScale repeats this call so that a new scale also resizes the
    // window.
    setScaledSize (440.5, 370.5);
}

SharePresetOverlay::~SharePresetOverlay()
{
    for (juce::Component* c : { (juce::Component*) &copyButton, (juce::Component*) &mailButton,
                                (juce::Component*) &codeEditor, (juce::Component*) &nameEditor })
        c->setLookAndFeel (nullptr);
}

void SharePresetOverlay::setCode (const juce::String& newCode)
{
    code = newCode;
    // Cleared without notification, so textEditorTextChanged does not run here; the field shows
    // the new code composed with an empty name.
    nameEditor.setText ({}, false);
    codeEditor.setText (composeShareCode(), true);
}

juce::String SharePresetOverlay::composeShareCode() const
{
    return ShareText::composeShareCode (code, nameEditor.getText());
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameEditor)
        return;

    // The composed code replaces the stored one. composeShareCode replaces or drops an existing
    // preset-name attribute, so edits never pile up attributes: typing "A" and then "AB" leaves
    // one attribute holding AB.
    code = composeShareCode();
    codeEditor.setText (code, true);
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // Selecting the whole field shows the user what was copied; the clipboard itself gets the
        // stored code.
        codeEditor.setHighlightedRegion ({ 0, codeEditor.getTotalNumChars() });
        Clipboard::get().copyText (code);
    }
    else if (button == &mailButton)
    {
        ExternalLauncher::get().openUrl (ShareText::makeMailUrl (productName, code));
    }
}

void SharePresetOverlay::setScale (float newScale, bool force)
{
    WindowOverlay::setScale (newScale, force);
    setScaledSize (440.5, 370.5);
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();
    const int w = getWidth(), h = getHeight();

    // Unscaled positions go through px; the name field keeps a 15.5 margin on the left and the
    // width loses 30.5 in total.
    nameEditor.setBounds (px (15.5), px (75.5), w - px (30.5), px (20.5));
    nameEditor.applyFontToAllText (FontCache::getRegularFont (14.0f * scale));

    // Two buttons of equal width, with 15.5 outside each and 15.5 between them, hence the 45.5
    // taken off before halving.
    const int buttonWidth = (w - px (45.5)) / 2;
    copyButton.setBounds (px (15.5), h - px (41.5), buttonWidth, px (26.5));
    mailButton.setBounds (copyButton.getRight() + px (15.5), h - px (41.5), buttonWidth, px (26.5));

    codeEditor.setBounds (px (12.5), px (104.5), w - px (24.5), px (215.5));
    codeEditor.setScrollBarThickness (px (8.5));
    codeEditor.applyFontToAllText (FontCache::getRegularFont (13.0f * scale));
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    const int x = px (15.5), wrap = getWidth() - px (30.5);
    const juce::Colour black (0xff000000);
    drawShadowedText (g, "Copy & paste the following code to share or recall the current plug-in state.", x,
                      px (30.5), wrap, black);
    drawShadowedText (g, "Optional: By specifying a preset name, this code will automatically try to create a user "
                         "preset (when pasted).",
                      x, px (49.5), wrap, black);
}
