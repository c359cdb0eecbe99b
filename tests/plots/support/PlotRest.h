#pragma once

#include "plots/gl/OpenGLPlot.h"
#include "tests/common/MessagePump.h"
#include "tests/common/WaitLimits.h"

#include <algorithm>
#include <optional>

// Waiting for a plot on the (virtual) desktop to stop rendering, for the
// programs that count its frames. Message thread.
namespace PlotRest
{
// Runs the message loop until the plot has rendered no frame for quietMs
// (its animations have settled); the plot's frame count then, or nothing
// when it never came to rest within limitMs. The quiet stretch grows with the
// suite's time scale (tests/common/WaitLimits.h); a caller whose change must
// bring a frame waits for that frame first, as an event (on a busy machine it
// may come later than any quiet stretch is long). limitMs only guards against
// a hang and is a base for the suite's hang bound: each frame steps a fade at
// most so far, so fades take many times as long on a busy machine.
[[nodiscard]] inline std::optional<int> waitFor (const OpenGLPlot& plot, int quietMs, int limitMs)
{
    auto count = plot.getRenderedFrameCount();
    auto quietSince = juce::Time::getMillisecondCounter();
    const auto quiet = (juce::uint32) WaitLimits::quietMs (quietMs);

    const bool rested = MessagePump::runUntil ([&]
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (plot.getRenderedFrameCount() != count)
        {
            count = plot.getRenderedFrameCount();
            quietSince = now;
        }

        return now - quietSince >= quiet;
    }, limitMs);

    return rested ? std::optional<int> (count) : std::nullopt;
}

// Moves a window to the bottom right corner of the screen, away from where
// the other test programs on a shared X server put theirs (a window passing
// over it makes JUCE draw a frame).
inline void moveToCorner (juce::Component& window)
{
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    window.setTopLeftPosition (std::max (0, screen.getRight() - window.getWidth() - 8),
                               std::max (0, screen.getBottom() - window.getHeight() - 8));
}
} // namespace PlotRest
