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

#if HWY_TARGET == HWY_SCALAR
// One lane cannot be split into halves; this target is never chosen (convolver() below).
void convolve (const float*, const float*, std::size_t, float*, std::size_t) noexcept {}
#else
// Adds the lanes of a float sum, widened to double, to two double sums.
HWY_INLINE void widenInto (VF part, VD& lower, VD& upper)
{
    const DH dh;
    const DD dd;
    lower = hn::Add (lower, hn::PromoteTo (dd, hn::LowerHalf (dh, part)));
    upper = hn::Add (upper, hn::PromoteTo (dd, hn::UpperHalf (dh, part)));
}

// Outputs a tile at a time, each lane summing its own products tap after tap: the taps are read
// once per tile and the sums stay in registers. Writes numVectors·lanes outputs.
template <std::size_t numVectors>
HWY_INLINE void convolveTile (const float* x, const float* reversedTaps, std::size_t numTaps, float* out)
{
    const DF df;
    const DH dh;
    const DD dd;
    const auto lanes = hn::Lanes (df);
    const auto halfLanes = hn::Lanes (dh);

    VD sums[2 * numVectors];
    for (auto& sum : sums)
        sum = hn::Zero (dd);

    for (std::size_t first = 0; first < numTaps; first += tapsPerStretch)
    {
        VF stretch[numVectors];
        for (auto& part : stretch)
            part = hn::Zero (df);

        const auto last = std::min (numTaps, first + tapsPerStretch);
        for (std::size_t i = first; i < last; ++i)
        {
            const auto tap = hn::Set (df, reversedTaps[i]);
            for (std::size_t v = 0; v < numVectors; ++v)
                stretch[v] = hn::MulAdd (tap, hn::LoadU (df, x + i + v * lanes), stretch[v]);
        }

        for (std::size_t v = 0; v < numVectors; ++v)
            widenInto (stretch[v], sums[2 * v], sums[2 * v + 1]);
    }

    for (std::size_t h = 0; h < 2 * numVectors; ++h)
        hn::StoreU (hn::DemoteTo (dh, sums[h]), dh, out + h * halfLanes);
}

// A few outputs, each as a dot product across the taps, a vector of taps at a time; the outputs
// share each load of the taps. Each lane sums at most tapsPerStretch products in float, as in a
// tile. Writes numOutputs outputs.
template <std::size_t numOutputs>
HWY_INLINE void convolveFew (const float* x, const float* reversedTaps, std::size_t numTaps, float* out)
{
    const DF df;
    const DD dd;
    const auto lanes = hn::Lanes (df);
    const auto vectorTaps = numTaps - numTaps % lanes;

    VD sums[numOutputs][2];
    for (auto& pair : sums)
        pair[0] = pair[1] = hn::Zero (dd);

    for (std::size_t first = 0; first < vectorTaps; first += 2 * tapsPerStretch * lanes)
    {
        // Two sums per output, over alternate vectors of taps, so that the multiply-adds of a
        // single output do not wait for each other.
        VF parts[numOutputs][2];
        for (auto& pair : parts)
            pair[0] = pair[1] = hn::Zero (df);

        const auto last = std::min (vectorTaps, first + 2 * tapsPerStretch * lanes);
        std::size_t i = first;
        for (; i + 2 * lanes <= last; i += 2 * lanes)
        {
            const auto taps0 = hn::LoadU (df, reversedTaps + i);
            const auto taps1 = hn::LoadU (df, reversedTaps + i + lanes);
            for (std::size_t o = 0; o < numOutputs; ++o)
            {
                parts[o][0] = hn::MulAdd (taps0, hn::LoadU (df, x + o + i), parts[o][0]);
                parts[o][1] = hn::MulAdd (taps1, hn::LoadU (df, x + o + i + lanes), parts[o][1]);
            }
        }
        if (i < last)
        {
            const auto taps0 = hn::LoadU (df, reversedTaps + i);
            for (std::size_t o = 0; o < numOutputs; ++o)
                parts[o][0] = hn::MulAdd (taps0, hn::LoadU (df, x + o + i), parts[o][0]);
        }

        for (std::size_t o = 0; o < numOutputs; ++o)
            for (const auto& part : parts[o])
                widenInto (part, sums[o][0], sums[o][1]);
    }

    for (std::size_t o = 0; o < numOutputs; ++o)
    {
        auto total = hn::GetLane (hn::SumOfLanes (dd, hn::Add (sums[o][0], sums[o][1])));
        for (auto i = vectorTaps; i < numTaps; ++i)
            total += static_cast<double> (reversedTaps[i]) * static_cast<double> (x[o + i]);
        out[o] = static_cast<float> (total);
    }
}

void convolve (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
               std::size_t count) noexcept
{
    const auto lanes = hn::Lanes (DF());
    static_assert (vectorsPerTile * 2 * maxHalfLanes <= linePadding);

    std::size_t start = 0;
    for (; count - start >= vectorsPerTile * lanes; start += vectorsPerTile * lanes)
        convolveTile<vectorsPerTile> (line + start, reversedTaps, numTaps, out + start);
    for (; count - start >= lanes; start += lanes)
        convolveTile<1> (line + start, reversedTaps, numTaps, out + start);
    for (; count - start >= 4; start += 4)
        convolveFew<4> (line + start, reversedTaps, numTaps, out + start);
    for (; start < count; ++start)
        convolveFew<1> (line + start, reversedTaps, numTaps, out + start);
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

Convolver convolver() noexcept
{
    using vector_dispatch::Level;
    const auto active = vector_dispatch::activeLevel();
    (void) active;

#if HWY_TARGETS & HWY_AVX3
    if (active >= Level::avx512)
        return { "AVX-512", &N_AVX3::convolve };
#endif
#if HWY_TARGETS & HWY_AVX2
    if (active >= Level::avx2)
        return { "AVX2", &N_AVX2::convolve };
#endif
#if HWY_TARGETS & HWY_SSE4
    if (active >= Level::sse4)
        return { "SSE4", &N_SSE4::convolve };
#endif
    return { "per sample", &convolvePerSample };
}
} // namespace round_trip::kernels
#endif // HWY_ONCE
