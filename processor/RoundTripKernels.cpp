// Compiled once per instruction set (Highway's foreach_target includes this file again for each).
#include "RoundTripKernels.h"

#include <algorithm>

#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "RoundTripKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace round_trip::kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;

constexpr std::size_t maxLanes = 8;
// Vectors of sums per tile: as many as keep the multiply-adds busy without running out of
// registers (AVX-512 has 32 of them, the others 16).
#if HWY_TARGET == HWY_AVX3
constexpr std::size_t vectorsPerTile = 8;
#else
constexpr std::size_t vectorsPerTile = 4;
#endif
constexpr std::size_t mostVectorsPerTile = 8;

// Rounds the lanes of y to float into out[0 … count).
HWY_INLINE void store (V y, float* out, std::size_t count)
{
    const D d;
    const DF df;

    if (count >= hn::Lanes (d))
    {
        hn::StoreU (hn::DemoteTo (df, y), df, out);
        return;
    }

    float lanes[maxLanes];
    hn::StoreU (hn::DemoteTo (df, y), df, lanes);
    std::copy_n (lanes, count, out);
}

// Output samples are worked out a tile at a time, a few vectors of them, each lane summing its own
// products tap after tap: the taps are read once per tile and the sums stay in registers.
void convolve (const double* line, const double* reversedTaps, std::size_t numTaps, float* out,
               std::size_t count) noexcept
{
    const D d;
    const auto lanes = hn::Lanes (d);
    const auto tile = vectorsPerTile * lanes;
    static_assert (mostVectorsPerTile * maxLanes <= linePadding);

    for (std::size_t start = 0; start < count; start += tile)
    {
        V sums[vectorsPerTile];
        for (auto& sum : sums)
            sum = hn::Zero (d);
        const auto* x = line + start;

        for (std::size_t i = 0; i < numTaps; ++i)
        {
            const auto tap = hn::Set (d, reversedTaps[i]);
            for (std::size_t v = 0; v < vectorsPerTile; ++v)
                sums[v] = hn::MulAdd (tap, hn::LoadU (d, x + i + v * lanes), sums[v]);
        }

        for (std::size_t v = 0; v < vectorsPerTile && start + v * lanes < count; ++v)
            store (sums[v], out + start + v * lanes, count - start - v * lanes);
    }
}
} // namespace round_trip::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "VectorDispatch.h"

namespace round_trip::kernels
{
void convolvePerSample (const double* line, const double* reversedTaps, std::size_t numTaps, float* out,
                        std::size_t count) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < numTaps; ++i)
            sum += reversedTaps[i] * line[j + i];
        out[j] = static_cast<float> (sum);
    }
}

Convolve convolver() noexcept
{
    using vector_dispatch::Level;
    const auto active = vector_dispatch::activeLevel();
    (void) active;

#if HWY_TARGETS & HWY_AVX3
    if (active >= Level::avx512)
        return &N_AVX3::convolve;
#endif
#if HWY_TARGETS & HWY_AVX2
    if (active >= Level::avx2)
        return &N_AVX2::convolve;
#endif
#if HWY_TARGETS & HWY_SSE4
    if (active >= Level::sse4)
        return &N_SSE4::convolve;
#endif
    return &convolvePerSample;
}
} // namespace round_trip::kernels
#endif // HWY_ONCE
