#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// Which file chooser the plug-in gets in a test, whatever the machine has
// installed. The plug-in, as JUCE 7.0.5, runs the system's file dialog when
// a zenity or kdialog is on the path (kdialog first in a KDE session, which
// KDE_FULL_SESSION tells), and otherwise shows the framework's own chooser
// window; JUCE's own check (FileChooser::isPlatformDialogAvailable)
// remembers its first answer for the rest of the process, so a test sets
// this up before anything looks.
//
// While this lives neither is on the path: each folder of the path that
// holds one is replaced by a folder of the test's own with links to
// everything else in it (the other programs a test or its helpers run stay
// where they were found), and KDE_FULL_SESSION is unset. Both are put back
// after, and the folders go. A test that means the system's dialog puts a
// fake one in front (FakeZenity, which builds on this); any other gets the
// framework's window.
class WithoutSystemDialogs
{
public:
    WithoutSystemDialogs();
    ~WithoutSystemDialogs();

    // Whether the path is in place and holds neither program.
    [[nodiscard]] bool isReady() const noexcept { return ready; }

private:
    juce::File standIns;
    std::optional<std::string> previousPath, previousKdeSession;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (WithoutSystemDialogs)
};
