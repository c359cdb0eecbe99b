#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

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

// The desktop's launcher: each page, address, document or folder is handed
// to the desktop's opener (xdg-open), started by a child process of our own
// (ChildSpawn::startOnItsOwn) with the target as its one argument, so no
// shell ever sees it; the opener runs on by itself, no child of the host's,
// so none is left a zombie of the host whenever it ends. Where the
// opener is missing, the programs JUCE tries instead are tried in turn, the
// same way. Only web and mail addresses are opened: a "file:" or any other
// scheme in a URL could start a program. A document is always opened, never
// run, even when it is an executable file.
//
// Message thread only.
class SystemLauncher final : public ExternalLauncher
{
public:
    // The programs tried in turn until one starts: a name is looked for on
    // the path, a path (tests name their own) taken as it is.
    explicit SystemLauncher (std::vector<juce::String> openersInTurn = desktopOpeners());

    bool openUrl (const juce::URL& url) override;
    bool openDocument (const juce::File& file) override;

    // Opens the folder, or the folder a file is in, as JUCE shows a file.
    bool revealFile (const juce::File& file) override;

    // True for the schemes openUrl accepts: https, http and mailto.
    [[nodiscard]] static bool isAcceptedScheme (const juce::URL& url);

    // JUCE's choice on Linux: xdg-open, the system's chosen browser, then
    // browsers by name.
    [[nodiscard]] static std::vector<juce::String> desktopOpeners();

private:
    // Hands the target to the first of the openers that starts.
    [[nodiscard]] bool open (const std::string& target) const;

    std::vector<juce::String> openers;
};
