/*
 * Implements the one-question dialog and its four fixed variants. Each variant only fills a Setup
 * with a question, confirm text, request, button layout and unscaled size. The base builds the
 * buttons from that Setup, sizes itself from the stored size on construction and on every scale
 * change, and lays the buttons out by the Buttons case. On confirm it sends the stored request
 * before asking to be closed.
 */
#include "overlays/dialogs/ConfirmationOverlays.h"

ConfirmationOverlay::ConfirmationOverlay (const juce::String& titleText, Setup dialogSetup)
    : WindowOverlay (titleText), setup (std::move (dialogSetup)), confirmButton (setup.confirmText)
{
    scaleLook (overlayLookAndFeel);

    // okOnly dialogs get no Cancel; cancelButton then stays null, and every later use checks for
    // that.
    if (setup.buttons != Buttons::okOnly)
        cancelButton = std::make_unique<juce::TextButton> ("Cancel");

    for (auto* button : { &confirmButton, cancelButton.get() })
    {
        if (button == nullptr)
            continue;

        button->setLookAndFeel (&overlayLookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // The size carries its half, so the int cast rounds: 320.5 at scale 1.25 gives 400.
    setScaledSize (setup.width, setup.height);
}

ConfirmationOverlay::~ConfirmationOverlay()
{
    confirmButton.setLookAndFeel (nullptr);

    if (cancelButton != nullptr)
        cancelButton->setLookAndFeel (nullptr);
}

void ConfirmationOverlay::setQuestion (const juce::String& question)
{
    setup.question = question;
    repaint();
}

void ConfirmationOverlay::setScale (float newScale, bool force)
{
    // The base takes the new scale first, so that px in the re-sizing and in any resulting layout
    // uses it.
    WindowOverlay::setScale (newScale, force);
    setScaledSize (setup.width, setup.height);
}

void ConfirmationOverlay::resized()
{
    WindowOverlay::resized();

    const int p = layout.inset;
    const int w = getWidth(), h = getHeight();

    // Each case pins the confirm button to the bottom right. For okOnly at scale 1.0 in a 320 px
    // wide dialog, the button spans x 240 - p to 320 - p and so ends at the inset.
    switch (setup.buttons)
    {
        case Buttons::nameDialogPair:
            confirmButton.setBounds (w - p - px (120.5), h - px (25.5) - px (13.5), px (120.5), px (26.5));
            break;
        case Buttons::deletePair:
            confirmButton.setBounds (w - px (105.5) - p, h - px (23.5) - p, px (110.5), px (26.5));
            break;
        case Buttons::okOnly:
            confirmButton.setBounds (w - px (80.5) - p, h - px (22.5) - p, px (80.5), px (22.5));
            break;
    }

    // Cancel sits on the same row, left of confirm with a 2 px gap at scale 1.0: 80 wide, at x =
    // confirm x - 82.
    if (cancelButton != nullptr)
        cancelButton->setBounds (confirmButton.getX() - px (80.5) - px (2.5), confirmButton.getY(), px (80.5),
                                 px (26.5));
}

void ConfirmationOverlay::paint (juce::Graphics& g)
{
    paintWindow (g, title);
    // With fixedQuestionBaseline the first line stays at 30 px; otherwise it follows the scale,
    // for example 45 px at 1.5.
    const int baseline = setup.fixedQuestionBaseline ? 30 : px (30.5);
    drawShadowedText (g, setup.question, layout.inset, baseline, getWidth() - px (30.5), juce::Colour (0xff000000));
}

void ConfirmationOverlay::buttonClicked (juce::Button* button)
{
    // The request goes out before the close message, so the editor acts on the choice before it
    // closes the dialog. A Setup without a request only closes.
    if (button == &confirmButton && setup.request.has_value())
        sendRequest (*setup.request);

    if (button == &confirmButton || button == cancelButton.get())
        requestClose();
}

//==============================================================================
DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { {}, "Yes, Delete", OverlayRequests::DeleteUserPreset {}, Buttons::deletePair,
                                    320.5, 110.5, true })
{
    // Gives the dialog a question and a request (slot -1, empty name) until the caller names the
    // real preset.
    setPreset (-1, {});
}

void DeleteUserPresetOverlay::setPreset (int slot, const juce::String& name)
{
    setQuestion ("You are about to delete \"" + name + "\", are you sure?");
    setRequest (OverlayRequests::DeleteUserPreset { slot, name });
}

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { "You are about to overwrite the default preset. Are you sure?\n"
                                    "(the default present can be reset to factory any time).",
                                    "Yes, overwrite", OverlayRequests::OverwriteDefaultPreset {},
                                    Buttons::nameDialogPair, 330.5, 140.5, false })
{
}

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { "You are about to revert your default preset back to the factory setting, "
                                    "are you sure?",
                                    "Yes, Delete", OverlayRequests::RevertDefaultPreset {}, Buttons::deletePair,
                                    360.5, 140.5, false })
{
}

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& titleText)
    : ConfirmationOverlay (titleText, { "All available preset slots are already in use. You'll have to delete at least "
                                    "one preset before creating a new one.",
                                    "Ok", std::nullopt, Buttons::okOnly, 320.5, 110.5, false })
{
}
