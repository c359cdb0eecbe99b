#include "overlays/base/KVLDialog.h"

#include "overlays/base/AbstractOverlay.h"
#include "services/desktop/EditorWindowTie.h"

KVLDialog::KVLDialog (const juce::String& title, WindowOverlay* overlay, float initialScale)
    // Added to the desktop below, once this class's style flags are in force.
    : juce::DocumentWindow (title, juce::Colour (backgroundColour), juce::DocumentWindow::closeButton, false)
{
    setResizable (false, false);
    // The title bar takes its height from the first scale, whatever it is.
    setScale (initialScale, true);

    overlay->setScale (initialScale);
    overlay->setBufferedToImage (true);

    setTitleBarTextCentred (false);
    setUsingNativeTitleBar (false);
    setContentOwned (overlay, true);

    setResizable (false, false);
    setDropShadowEnabled (true);
    setOpaque (true);
    setRepaintsOnMouseActivity (false);

    // In front of the host's windows when it appears, without staying above them.
    setAlwaysOnTop (true);
    addToDesktop (getDesktopWindowStyleFlags());
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
    setAlwaysOnTop (false);
}

KVLDialog::~KVLDialog()
{
    listeners.clear();
    clearContentComponent();
}

WindowOverlay* KVLDialog::getOverlay() const
{
    return dynamic_cast<WindowOverlay*> (getContentComponent());
}

void KVLDialog::scaleChanged()
{
    setTitleBarHeight ((int) (30.5f * scale));
    resized();
    repaint (getTitleBarArea());
}

void KVLDialog::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

int KVLDialog::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void KVLDialog::closeButtonPressed()
{
    juce::Component::SafePointer<KVLDialog> self (this);

    for (int i = listeners.size(); --i >= 0;)
    {
        listeners.getUnchecked (i)->dialogClosed (this);

        if (self == nullptr)
            return;
    }
}

bool KVLDialog::keyPressed (const juce::KeyPress& key)
{
    // A question over the page takes the keys, wherever the focus went.
    if (auto* tie = EditorWindowTie::findFor (*this); tie != nullptr && tie->passKeyToTheFrontmost (*this, key))
        return true;

    if (key != juce::KeyPress::escapeKey)
        return juce::DocumentWindow::keyPressed (key);

    closeButtonPressed();
    return true;
}

void KVLDialog::centreAround (juce::Point<int> screenCentre)
{
    auto bounds = getBounds().withCentre (screenCentre);

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenCentre))
        bounds = bounds.constrainedWithin (display->userArea);

    setBounds (bounds);
}
