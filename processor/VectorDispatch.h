#pragma once

// Which of the instruction sets that the vector code is compiled for (processor/*Kernels.cpp) this
// processor runs. Every kernel file is compiled for AVX-512, AVX2 and SSE4 at once and takes the
// best level that the processor supports and the limit allows; with none, callers keep to their
// per-sample code.
namespace vector_dispatch
{
    enum class Level
    {
        none = 0,
        sse4 = 1,
        avx2 = 2,
        avx512 = 3
    };

    // True when this processor can run code compiled for the level (none always).
    bool supports (Level level) noexcept;

    // The highest level the vector code may use: the best one supported, unless limited.
    Level activeLevel() noexcept;

    // Keeps the vector code at or below a level from now on, to measure how the processor runs on
    // machines with fewer instruction sets. Call it before audio starts.
    void limitLevel (Level highest) noexcept;

    // "AVX-512", "AVX2", "SSE4" or "none".
    const char* nameOf (Level level) noexcept;
} // namespace vector_dispatch
