#include "plots/gl/PlotContexts.h"

#include "core/resources/NamedResource.h"

#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace
{
struct AttachedContext
{
    juce::OpenGLContext* context;
    std::atomic<bool>* abandon;
};

// Made once and never destroyed: a plot may end in the host's own static
// destruction, after every static object of the plug-in's is gone.
struct Attached
{
    // Held through each attach and end, so that an end on the exiting thread
    // and one on the message thread take their turns. Never taken on the
    // render thread, for which an end waits.
    std::mutex lock;
    std::vector<AttachedContext> contexts;
    std::atomic<bool> ending { false };

    // Arming, apart: the render thread arms while an end may hold the lock above.
    std::mutex armLock;
    std::optional<unsigned long long> armedAfterLoads;
};

Attached& attached()
{
    static auto& state = *new Attached();
    return state;
}

// Whether this thread is JUCE's render thread, and whether it is inside an
// attach or an end.
thread_local bool onRenderThread = false;
thread_local bool changingContexts = false;

class ChangingContexts
{
public:
    ChangingContexts() noexcept { changingContexts = true; }
    ~ChangingContexts() { changingContexts = false; }

    ChangingContexts (const ChangingContexts&) = delete;
    ChangingContexts& operator= (const ChangingContexts&) = delete;
};

// The libraries the process has loaded so far, counted by the dynamic loader.
unsigned long long librariesLoaded()
{
    unsigned long long loads = 0;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t size, void* found) {
            if (size >= offsetof (dl_phdr_info, dlpi_adds) + sizeof (info->dlpi_adds))
                *static_cast<unsigned long long*> (found) = info->dlpi_adds;

            return 1;
        },
        &loads);
    return loads;
}

void detachLocked (Attached& state, std::vector<AttachedContext>::iterator entry)
{
    const auto ended = *entry;
    state.contexts.erase (entry);
    ended.abandon->store (true);
    ended.context->detach();
    ended.abandon->store (state.ending.load());
}

void endEveryContextAtExit()
{
    auto& state = attached();
    state.ending = true;

    // An exit on the render thread itself (Xlib's default handler of a lost
    // display ends the process on whichever thread met the loss), or from
    // inside an attach or end on this thread, cannot wait for that thread or
    // that end: the process then ends as it would without this handler.
    if (onRenderThread || changingContexts)
        return;

    const ChangingContexts changing;
    const std::lock_guard held (state.lock);

    while (! state.contexts.empty())
        detachLocked (state, state.contexts.begin());
}
} // namespace

void PlotContexts::attach (juce::OpenGLContext& context, juce::Component& target, std::atomic<bool>& abandon)
{
    auto& state = attached();
    const ChangingContexts changing;
    const std::lock_guard held (state.lock);

    if (state.ending.load())
        return;

    const auto known = std::find_if (state.contexts.begin(), state.contexts.end(),
                                     [&context] (const AttachedContext& a) { return a.context == &context; });

    if (known == state.contexts.end())
        state.contexts.push_back ({ &context, &abandon });

    abandon = false;
    context.attachTo (target);
}

void PlotContexts::end (juce::OpenGLContext& context)
{
    auto& state = attached();
    const ChangingContexts changing;
    const std::lock_guard held (state.lock);
    const auto entry = std::find_if (state.contexts.begin(), state.contexts.end(),
                                     [&context] (const AttachedContext& a) { return a.context == &context; });

    if (entry != state.contexts.end())
        detachLocked (state, entry);
}

void PlotContexts::armExitEnd()
{
    // The render thread reads the shaders through the resource table, which
    // is made on first use: made before the handler, it is destroyed after.
    int size = 0;
    (void) getNamedResource ("LineShader_shader", size);

    auto& state = attached();
    const std::lock_guard held (state.armLock);
    const auto loads = librariesLoaded();

    if (state.armedAfterLoads == loads)
        return;

    state.armedAfterLoads = loads;
    std::atexit (endEveryContextAtExit);
}

void PlotContexts::contextCreated()
{
    onRenderThread = true;
    armExitEnd();
}
