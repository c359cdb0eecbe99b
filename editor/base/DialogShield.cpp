#include "editor/base/DialogShield.h"

DialogShield::DialogShield()
{
    setOpaque (false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, false);
}

void DialogShield::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
