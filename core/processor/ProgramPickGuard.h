#pragma once

#include <atomic>
#include <memory>
#include <vector>

/**
    Keeps the values a program the host picked from coming back over it
    before the host has read the program's values.

    A VST3 host learns a program's values only after its call has returned
    (the read-back, see HostNotices). Until then its own view still holds
    the values from before the pick, and a host may hand them to the plug-in
    again: Ardour keeps its own copy of every value it set (from its generic
    controls or automation, or one the plug-in's editor told it) and hands
    that copy to the edit controller the next time it reads the value, which
    its generic controls do right after a preset is loaded; JUCE's controller
    passes it on to the processor while the transport stands. Such a value
    is the very position its parameter held before the pick.

    So from the pick until the host has read the program back, a host value
    equal to the position its parameter held before the pick is taken for
    the host's old copy and refused. Anything else the host sets meanwhile is
    taken, and so is everything once the guard is disarmed (the read-back
    done, a state loaded, or another program picked, which arms it anew).

    Threads: arm and disarm on the host's or the message thread; refuses on
    any thread, the audio thread included: it only reads atomics.
*/
class ProgramPickGuard
{
public:
    // Positions are the host's: one per host parameter, in host order.
    explicit ProgramPickGuard (int numHostParameters);

    // The positions the host parameters reported before the pick.
    void arm (const std::vector<float>& positionsBeforePick);
    void disarm() noexcept;

    [[nodiscard]] bool isArmed() const noexcept { return armed.load (std::memory_order_acquire); }

    // Whether a value the host hands the parameter at this host position is
    // its copy from before the pick.
    [[nodiscard]] bool refuses (int hostPosition, float hostValue) const noexcept;

private:
    const int size;
    std::unique_ptr<std::atomic<float>[]> before;
    std::atomic<bool> armed { false };
};
