#pragma once

#include <atomic>

// The x86 vector instruction sets our kernels are compiled for: SSE2 (every
// x86-64 processor), AVX2 with FMA, AVX-512.
enum class InstructionSet { sse2, avx2, avx512 };

// The best set up to `wanted` that this processor has. Any thread.
[[nodiscard]] InstructionSet availableInstructionSet (InstructionSet wanted) noexcept;

// A table of kernel functions per instruction set. The first use picks the
// best the processor has; tests may switch sets between runs (never during
// one). `Table` is an aggregate of function pointers, `make` fills it for a
// set the processor has. Audio thread and any other: get() only reads.
template <typename Table>
class InstructionSetChoice
{
public:
    using Make = Table (*) (InstructionSet) noexcept;

    explicit constexpr InstructionSetChoice (Make makeTable) noexcept : make (makeTable) {}

    const Table& get() noexcept
    {
        if (auto* table = active.load (std::memory_order_acquire))
            return *table;

        use (InstructionSet::avx512);
        return *active.load (std::memory_order_acquire);
    }

    InstructionSet getSet() noexcept
    {
        get();
        return activeSet.load (std::memory_order_acquire);
    }

    // Uses the best set up to `wanted`; returns the set in use afterwards.
    InstructionSet use (InstructionSet wanted) noexcept
    {
        const auto set = availableInstructionSet (wanted);
        auto& entry = tables[static_cast<int> (set)];
        entry = make (set);
        activeSet.store (set, std::memory_order_release);
        active.store (&entry, std::memory_order_release);
        return set;
    }

private:
    Make make;
    Table tables[3] {};
    std::atomic<InstructionSet> activeSet { InstructionSet::sse2 };
    std::atomic<const Table*> active { nullptr };
};
