#pragma once

#include <cstddef>

// The convolution at the heart of the round-trip filter, for one or many output samples at once,
// with the instruction set chosen at run time (VectorDispatch.h).
namespace round_trip::kernels
{
    // How many samples past the last one that the convolution needs a line may be read, so that
    // the vector code can always load whole vectors. The values read there do not matter.
    constexpr std::size_t linePadding = 64;

    // out[j] = Σ reversedTaps[i]·line[j + i] over i < numTaps, for j < count, rounded to float.
    // The line holds count + numTaps − 1 samples (and linePadding more readable floats after
    // them); out may not overlap it. Products are summed in float over short stretches of taps and
    // the stretches in double, which keeps the result within a few float roundings of the exact
    // sum. Outputs are worked out a tile at a time, one per vector lane: wide tiles for long runs,
    // a single vector for the last few (all of a short block), so that a block of a few samples
    // costs one vector's worth of work, not a whole wide tile. Every output is summed in the same
    // order wherever it falls, so the result does not depend on how the input is cut into blocks.
    using Convolve = void (*) (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
                               std::size_t count) noexcept;

    struct Convolver
    {
        const char* name; // "AVX-512", "AVX2", "SSE4" or "per sample"
        Convolve convolve;
    };

    // The best version the processor runs at the level vector_dispatch allows; the plain loop
    // when it has no vector instruction set.
    Convolver convolver() noexcept;

    // The plain loop, one output sample after another, summing in double.
    void convolvePerSample (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
                            std::size_t count) noexcept;
} // namespace round_trip::kernels
