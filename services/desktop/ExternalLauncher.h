#pragma once

#include <juce_core/juce_core.h>

// Everything the editor hands to another program of the user's desktop (the
// web browser, the mail program, the file browser) goes through this
// interface, so that tests can put a recording fake in its place and nothing
// leaves the process while they run.
//
// Message thread only.
class ExternalLauncher
{
public:
    virtual ~ExternalLauncher() = default;

    // Opens a web page or a "mailto:" address. False when the address was
    // refused or nothing could open it.
    virtual bool openUrl (const juce::URL& url) = 0;

    // Opens a file with the program the desktop associates with it.
    virtual bool openDocument (const juce::File& file) = 0;

    // Shows the file (or folder) in the desktop's file browser.
    virtual bool revealFile (const juce::File& file) = 0;

    // The launcher in use: the desktop's own unless a test installed another.
    static ExternalLauncher& get();

    // Puts another launcher in place for its lifetime (tests).
    class ScopedOverride
    {
    public:
        explicit ScopedOverride (ExternalLauncher& replacement);
        ~ScopedOverride();

    private:
        ExternalLauncher* previous;
        JUCE_DECLARE_NON_COPYABLE (ScopedOverride)
    };
};

// The desktop's launcher. Only web and mail addresses are opened: a "file:"
// or any other scheme in a URL could start a program.
class SystemLauncher final : public ExternalLauncher
{
public:
    bool openUrl (const juce::URL& url) override;
    bool openDocument (const juce::File& file) override;
    bool revealFile (const juce::File& file) override;

    // True for the schemes openUrl accepts: https, http and mailto.
    [[nodiscard]] static bool isAcceptedScheme (const juce::URL& url);
};
