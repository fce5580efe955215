#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a ScopedAllocationCount is alive, and
// remembers the largest single one. The test programs that link this library replace the global
// operator new to feed it, and with glibc (outside the AddressSanitizer build, which has its own)
// also malloc, calloc and realloc, so that JUCE's HeapBlock and MemoryBlock and code in a loaded
// plug-in module are counted too.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

    std::size_t allocations() const noexcept;

    // The size in bytes of the largest single allocation so far in this scope.
    std::size_t largestAllocation() const noexcept;

private:
    std::size_t startCount, outerLargest;
    bool wasCounting;
};

// While alive, makes the given allocation through operator new on the current thread (counting
// from 0) throw std::bad_alloc, as on a machine out of memory. Tells whether it has struck.
class ScopedAllocationFailure
{
public:
    explicit ScopedAllocationFailure (std::size_t failingAllocation) noexcept;
    ~ScopedAllocationFailure();

    ScopedAllocationFailure (const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator= (const ScopedAllocationFailure&) = delete;

    bool struck() const noexcept;
};
