#pragma once

#include <juce_core/juce_core.h>

// The system clipboard as the editor uses it (the share code goes out and
// comes back in as text). A test puts an in-process clipboard in its place:
// the system one is shared with every other program of the desktop.
//
// Message thread only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    virtual void copyText (const juce::String& text) = 0;
    [[nodiscard]] virtual juce::String getText() = 0;

    // The clipboard in use: the system's unless a test installed another.
    static Clipboard& get();

    class ScopedOverride
    {
    public:
        explicit ScopedOverride (Clipboard& replacement);
        ~ScopedOverride();

    private:
        Clipboard* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};
