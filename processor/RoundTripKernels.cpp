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
using DF = hn::ScalableTag<float>;
using DH = hn::Half<DF>;
using DD = hn::Repartition<double, DF>;
using VF = hn::Vec<DF>;
using VD = hn::Vec<DD>;

constexpr std::size_t maxHalfLanes = 8;
// Vectors of outputs per tile: four float vectors, whose sums take eight double vectors, keep the
// multiply-adds busy and fit the 16 registers of SSE4 and AVX2.
constexpr std::size_t vectorsPerTile = 4;
// Taps summed in float before the sum is added in double.
constexpr std::size_t tapsPerStretch = 16;

// Rounds the lanes of y to float into out[0 … count).
HWY_INLINE void store (VD y, float* out, std::size_t count)
{
    const DH dh;

    if (count >= hn::Lanes (dh))
    {
        hn::StoreU (hn::DemoteTo (dh, y), dh, out);
        return;
    }

    float lanes[maxHalfLanes];
    hn::StoreU (hn::DemoteTo (dh, y), dh, lanes);
    std::copy_n (lanes, count, out);
}

#if HWY_TARGET == HWY_SCALAR
// One lane cannot be split into halves; this target is never chosen (convolver() below).
void convolve (const float*, const float*, std::size_t, float*, std::size_t) noexcept {}
#else
// Output samples are worked out a tile at a time, each lane summing its own products tap after
// tap: the taps are read once per tile and the sums stay in registers.
void convolve (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
               std::size_t count) noexcept
{
    const DF df;
    const DH dh;
    const DD dd;
    const auto lanes = hn::Lanes (df);
    const auto halfLanes = hn::Lanes (dh);
    const auto tile = vectorsPerTile * lanes;
    static_assert (vectorsPerTile * 2 * maxHalfLanes <= linePadding);

    for (std::size_t start = 0; start < count; start += tile)
    {
        VD sums[2 * vectorsPerTile];
        for (auto& sum : sums)
            sum = hn::Zero (dd);
        const auto* x = line + start;

        for (std::size_t first = 0; first < numTaps; first += tapsPerStretch)
        {
            VF stretch[vectorsPerTile];
            for (auto& part : stretch)
                part = hn::Zero (df);

            const auto last = std::min (numTaps, first + tapsPerStretch);
            for (std::size_t i = first; i < last; ++i)
            {
                const auto tap = hn::Set (df, reversedTaps[i]);
                for (std::size_t v = 0; v < vectorsPerTile; ++v)
                    stretch[v] = hn::MulAdd (tap, hn::LoadU (df, x + i + v * lanes), stretch[v]);
            }

            for (std::size_t v = 0; v < vectorsPerTile; ++v)
            {
                sums[2 * v] = hn::Add (sums[2 * v], hn::PromoteTo (dd, hn::LowerHalf (dh, stretch[v])));
                sums[2 * v + 1] = hn::Add (sums[2 * v + 1], hn::PromoteTo (dd, hn::UpperHalf (dh, stretch[v])));
            }
        }

        for (std::size_t h = 0; h < 2 * vectorsPerTile && start + h * halfLanes < count; ++h)
            store (sums[h], out + start + h * halfLanes, count - start - h * halfLanes);
    }
}
#endif
} // namespace round_trip::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "VectorDispatch.h"

namespace round_trip::kernels
{
void convolvePerSample (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
                        std::size_t count) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < numTaps; ++i)
            sum += static_cast<double> (reversedTaps[i]) * static_cast<double> (line[j + i]);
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
