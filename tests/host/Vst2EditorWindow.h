#pragma once

#include "tests/host/Vst2MiniHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

// A host program's window with the VST2 deliverable's editor in it, as a VST2
// host holds one: the plug-in loaded through Vst2MiniHost and resumed at
// 48 kHz, its editor opened into a window of the host that is larger than
// the editor at 100 %, and while the host waits, its message loop and the
// editor's idle calls run. Needs an X server (a test on one of its own:
// tests/common/OwnXServer.h). The test's thread, which is the host's.
class Vst2EditorWindow
{
public:
    // A test that stopped half way: the editor closed (effEditClose), the
    // plug-in closed, then the window destroyed.
    ~Vst2EditorWindow();

    // False, with the reason, when the plug-in did not load or opened no editor.
    [[nodiscard]] bool open (std::string& error, Vst2MiniHost::HostCallHandler handler = {});

    // The host's waiting, for about this long.
    void run (int milliseconds);
    // Waits until the condition holds; the limit only guards against a hang
    // (tests/common/WaitLimits.h).
    bool runUntil (const std::function<bool()>& condition);

    // The editor on the screen (its size as the plug-in reports it); empty
    // without one.
    [[nodiscard]] juce::Rectangle<int> editorArea();
    // Waits until the editor drew itself (its area holds more than one colour).
    [[nodiscard]] bool waitUntilDrawn();
    // The host's window (the X window id), in which the editor sits.
    [[nodiscard]] unsigned long hostWindow();

    [[nodiscard]] Vst2MiniHost& getHost() noexcept { return *host; }

    // What a host does when the user deletes the track: the plug-in
    // suspended and closed (its library unloaded) with the editor left open.
    void closeWithTheEditorOpen();
    void destroyWindow();

private:
    // The host's own window, black where the editor does not cover it.
    struct HostWindow final : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    std::unique_ptr<Vst2MiniHost> host;
    HostWindow window;
    bool editorOpen = false;
};
