#include "core/processor/ProgramPickGuard.h"

#include <algorithm>
#include <limits>

ProgramPickGuard::ProgramPickGuard (int numHostParameters)
    : size (std::max (0, numHostParameters)), before (std::make_unique<std::atomic<float>[]> ((size_t) size))
{
    for (int i = 0; i < size; ++i)
        before[(size_t) i].store (std::numeric_limits<float>::quiet_NaN());
}

void ProgramPickGuard::arm (const std::vector<float>& positionsBeforePick)
{
    // Stored before the guard is armed, so that a look from another thread
    // never compares with a position of an older pick once armed anew.
    armed.store (false, std::memory_order_release);

    for (int i = 0; i < size; ++i)
        before[(size_t) i].store (i < (int) positionsBeforePick.size() ? positionsBeforePick[(size_t) i]
                                                                      : std::numeric_limits<float>::quiet_NaN(),
                                  std::memory_order_relaxed);

    armed.store (true, std::memory_order_release);
}

void ProgramPickGuard::disarm() noexcept
{
    armed.store (false, std::memory_order_release);
}

bool ProgramPickGuard::refuses (int hostPosition, float hostValue) const noexcept
{
    if (hostPosition < 0 || hostPosition >= size || ! armed.load (std::memory_order_acquire))
        return false;

    // NaN (no position known) equals nothing.
    return before[(size_t) hostPosition].load (std::memory_order_relaxed) == hostValue;
}
