#pragma once

#include <cstddef>

// Counts heap allocations made through operator new on the calling thread
// while a ScopedAllocationCount is alive, so a test can show that a
// real-time path allocates nothing. (Linking this helper replaces the global
// operator new of the test program with a counting one.)
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    // Allocations on this thread since construction.
    std::size_t getCount() const noexcept;

private:
    std::size_t startCount;
    bool wasCounting;
};
