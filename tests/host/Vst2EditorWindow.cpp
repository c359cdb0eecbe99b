/*
 * Hosts the plug-in's VST2 editor in a JUCE window on the test's X server. open loads the plug-in
 * through Vst2MiniHost, resumes it and has it open its editor in that window. run and runUntil
 * pump the message loop and send the editor's idle step while editorOpen is set, and editorArea
 * asks the plug-in for its editor's size. closeWithTheEditorOpen suspends and drops the plug-in
 * without sending effEditClose, and destroyWindow takes the window off the desktop afterwards.
 */
#include "tests/host/Vst2EditorWindow.h"

#include "tests/common/MessagePump.h"
#include "tests/common/ScreenGrab.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace
{
constexpr juce::Point<int> hostWindowPlace { 60, 60 };

// The OpenGL drivers (Mesa's DRI modules) that the plug-in's editor loaded
// stay loaded for the life of the process, as a host program's own use of
// OpenGL keeps them. Unloaded with the plug-in, they would leave the caches
// they hold in their globals unreachable, which LeakSanitizer then reports
// as leaks with no names to their frames.
void keepOpenGLDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* found) {
            const std::string path (info->dlpi_name != nullptr ? info->dlpi_name : "");

            // The length check keeps only names longer than the "_dri.so" suffix itself, which is
            // 7 characters.
            if (path.find ("/dri/") != std::string::npos && path.size() > 7 && path.ends_with ("_dri.so"))
                static_cast<std::vector<std::string>*> (found)->push_back (path);

            // Returning 0 lets dl_iterate_phdr go on through every loaded object.
            return 0;
        },
        &drivers);

    // The handles are kept on purpose: nothing unloads these.
    for (const auto& path : drivers)
        (void) dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

// The editor is closed only while still open, so after closeWithTheEditorOpen nothing is sent to
// the released plug-in; the plug-in goes before the window it drew in.
Vst2EditorWindow::~Vst2EditorWindow()
{
    if (editorOpen)
        host->dispatch (effEditClose);

    host.reset();
    destroyWindow();
}

bool Vst2EditorWindow::open (std::string& error, Vst2MiniHost::HostCallHandler handler)
{
    host = Vst2MiniHost::load (BRACKWATER_VST2_PATH, error, std::move (handler));

    if (host == nullptr)
        return false;

    host->setSampleRate (48000.0);
    host->setBlockSize (512);
    host->resume();

    window.setOpaque (true);
    window.setBounds (juce::Rectangle<int> (1400, 950) + hostWindowPlace);
    window.addToDesktop (0);
    window.setVisible (true);
    // Lets the window come up before its handle goes to the plug-in.
    MessagePump::run (50);

    if (host->dispatch (effEditOpen, 0, 0, window.getWindowHandle()) == 0)
    {
        error = "the plug-in opened no editor";
        return false;
    }

    editorOpen = true;
    // Called after effEditOpen, so the drivers that the editor loaded by then are among those
    // pinned.
    keepOpenGLDriversLoaded();
    return true;
}

void Vst2EditorWindow::run (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // A do-while runs at least once: run (0) still gives one idle step and a 10 ms pump.
    do
    {
        if (editorOpen)
            host->dispatch (effEditIdle);

        MessagePump::run (10);
    } while (juce::Time::getMillisecondCounter() < end);
}

bool Vst2EditorWindow::runUntil (const std::function<bool()>& condition)
{
    return MessagePump::runUntil (condition, 0, [this] { run (20); });
}

juce::Rectangle<int> Vst2EditorWindow::editorArea()
{
    if (! editorOpen)
        return {};

    ERect* rect = nullptr;
    host->dispatch (effEditGetRect, 0, 0, &rect);

    if (rect == nullptr)
        return {};

    // Width and height come from the edges: left 0 and right 1200 give 1200. The area is then
    // placed at the window's screen position.
    return juce::Rectangle<int> (rect->right - rect->left, rect->bottom - rect->top) + window.getScreenPosition();
}

bool Vst2EditorWindow::waitUntilDrawn()
{
    // The editor counts as drawn once a pixel differs from the top-left one, sampling every fourth
    // pixel in both directions. An area of a single colour counts as not drawn.
    return runUntil ([this] {
        const auto area = editorArea();
        const auto picture = area.isEmpty() ? juce::Image() : ScreenGrab::read (area);

        if (! picture.isValid())
            return false;

        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        const auto first = pixels.getPixelColour (0, 0);

        for (int y = 0; y < picture.getHeight(); y += 4)
            for (int x = 0; x < picture.getWidth(); x += 4)
                if (pixels.getPixelColour (x, y) != first)
                    return true;

        return false;
    });
}

unsigned long Vst2EditorWindow::hostWindow()
{
    return (unsigned long) (juce::pointer_sized_uint) window.getWindowHandle();
}

void Vst2EditorWindow::closeWithTheEditorOpen()
{
    host->suspend();
    host.reset();
    // Clearing the flag keeps run, editorArea and the destructor from dispatching to the dropped
    // plug-in.
    editorOpen = false;
}

void Vst2EditorWindow::destroyWindow()
{
    window.removeFromDesktop();
}
