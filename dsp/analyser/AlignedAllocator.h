#pragma once

#include <cstddef>
#include <new>

// A standard allocator that hands out zero-filled storage aligned to
// `Alignment` bytes, so that sample arrays start on a cache line and the FFT
// and vector code can use aligned loads.
template <typename T, std::size_t Alignment>
class AlignedAllocator
{
public:
    using value_type = T;

    static_assert (Alignment >= alignof (T) && (Alignment & (Alignment - 1)) == 0,
                   "alignment must be a power of two no smaller than the type's");

    template <typename U>
    struct rebind
    {
        using other = AlignedAllocator<U, Alignment>;
    };

    AlignedAllocator() noexcept = default;

    template <typename U>
    AlignedAllocator (const AlignedAllocator<U, Alignment>&) noexcept {}

    T* allocate (std::size_t count)
    {
        return static_cast<T*> (::operator new (count * sizeof (T), std::align_val_t { Alignment }));
    }

    void deallocate (T* pointer, std::size_t) noexcept
    {
        ::operator delete (pointer, std::align_val_t { Alignment });
    }

    template <typename U>
    bool operator== (const AlignedAllocator<U, Alignment>&) const noexcept { return true; }

    template <typename U>
    bool operator!= (const AlignedAllocator<U, Alignment>&) const noexcept { return false; }
};
