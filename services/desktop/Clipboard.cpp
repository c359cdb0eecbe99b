/*
 * Clipboard::get returns the installed override when there is one, else a static object forwarding
 * to JUCE's SystemClipboard. ScopedOverride installs a replacement for its lifetime and puts back
 * whatever was installed before, so overrides nest.
 */
#include "services/desktop/Clipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SystemClipboardAccess final : public Clipboard
{
public:
    void copyText (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};

Clipboard* installedClipboard = nullptr;
} // namespace

Clipboard& Clipboard::get()
{
    static SystemClipboardAccess systemClipboard;
    return installedClipboard != nullptr ? *installedClipboard : systemClipboard;
}

Clipboard::ScopedOverride::ScopedOverride (Clipboard& replacement)
    : previous (installedClipboard)
{
    installedClipboard = &replacement;
}

// Nested overrides come out right only when destroyed in the reverse order they were made.
Clipboard::ScopedOverride::~ScopedOverride()
{
    installedClipboard = previous;
}
