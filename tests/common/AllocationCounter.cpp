/*
 * Replaces the global operator new and delete, and with glibc outside sanitizer builds also
 * malloc, calloc and realloc, so that every allocation passes through thread-local counters.
 * ScopedAllocationCount turns counting on for its lifetime and, on exit, restores the outer flag
 * and merges the largest size back, so scopes nest. ScopedAllocationFailure arms a countdown that
 * makes one chosen operator new throw std::bad_alloc. Every delete goes to std::free, which
 * releases blocks from both the malloc and the aligned_alloc paths here.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <limits>
#include <new>

// A sanitizer runtime brings its own malloc, which must not be bypassed.
#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define ZORVAPLEX_COUNTS_MALLOC 1
#else
 #define ZORVAPLEX_COUNTS_MALLOC 0
#endif

namespace
{
    // Thread-local, so allocations on other threads are neither counted nor made to fail.
    thread_local bool counting = false;
    thread_local std::size_t allocationCount = 0;
    thread_local std::size_t largest = 0;

    // Allocations through operator new until one fails: none fails while this is negative.
    thread_local long long allocationsBeforeFailure = -1;
    thread_local bool failureStruck = false;

    void note (std::size_t size) noexcept
    {
        if (counting)
        {
            ++allocationCount;
            largest = size > largest ? size : largest;
        }
    }

    // Where malloc itself is counted, operator new is counted through it.
    void noteNew (std::size_t size) noexcept
    {
        if (! ZORVAPLEX_COUNTS_MALLOC)
            note (size);
    }

    void failIfDue()
    {
        // The post-decrement counts down per call: with failingAllocation 2 the calls see 2, 1 and
        // 0, so the third throws. The counter is then -1, and later allocations pass.
        if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0)
        {
            failureStruck = true;
            throw std::bad_alloc();
        }
    }

    void* allocate (std::size_t size)
    {
        failIfDue();
        noteNew (size);

        // malloc(0) may return null, which would read as a failure, so at least one byte is asked
        // for.
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        failIfDue();
        const auto align = static_cast<std::size_t> (alignment);
        // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment 64
        // round to 64, and 0 becomes 1 and then 64.
        const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        note (rounded);

        if (auto* memory = std::aligned_alloc (align, rounded))
            return memory;

        throw std::bad_alloc();
    }
} // namespace

#if ZORVAPLEX_COUNTS_MALLOC
// glibc's own allocator under its internal names. The program's definitions below take the place
// of malloc, calloc and realloc for every library in the process, a dlopen'ed module included; free
// and the aligned variants stay glibc's, which is the same allocator.
extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* memory, std::size_t size);

    void* malloc (std::size_t size) noexcept
    {
        note (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        // If count * size would overflow, the noted size is the largest size_t instead of a small
        // wrapped value; __libc_calloc still gets the original operands.
        note (size != 0 && count > std::numeric_limits<std::size_t>::max() / size ? std::numeric_limits<std::size_t>::max()
                                                                                   : count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size) noexcept
    {
        note (size);
        return __libc_realloc (memory, size);
    }
}
#endif

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : startCount (allocationCount), outerLargest (largest), wasCounting (counting)
{
    // Reset so that largestAllocation reports only this scope; the destructor keeps whichever of
    // the two is larger, so an enclosing scope still sees it.
    largest = 0;
    counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = wasCounting;
    largest = largest > outerLargest ? largest : outerLargest;
}

// allocationCount is never reset, so this difference also includes allocations made inside nested
// scopes.
std::size_t ScopedAllocationCount::allocations() const noexcept { return allocationCount - startCount; }

std::size_t ScopedAllocationCount::largestAllocation() const noexcept { return largest; }

ScopedAllocationFailure::ScopedAllocationFailure (std::size_t failingAllocation) noexcept
{
    allocationsBeforeFailure = static_cast<long long> (failingAllocation);
    failureStruck = false;
}

ScopedAllocationFailure::~ScopedAllocationFailure() { allocationsBeforeFailure = -1; }

bool ScopedAllocationFailure::struck() const noexcept { return failureStruck; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Both the armed failure and a real malloc failure come back as null here.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
