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

constexpr std::size_t maxLanes = 16;
constexpr std::size_t maxHalfLanes = maxLanes / 2;
// Vectors of outputs per wide tile: four float vectors, whose sums take eight double vectors,
// keep the multiply-adds busy and fit the 16 registers of SSE4 and AVX2.
constexpr std::size_t vectorsPerTile = 4;
// Taps summed in float before the sum is added in double.
constexpr std::size_t tapsPerStretch = 16;

#if HWY_TARGET == HWY_SCALAR
// One lane cannot be split into halves; this target is never chosen (convolver() below).
void convolve (const float*, const float*, std::size_t, float*, std::size_t) noexcept {}
#else
// Every output sums its products in one order, however it is worked out, so that it does not
// depend on where in a block it falls. With L lanes, tap i belongs to class i mod L. A class's
// taps, in rising order, are summed in float a stretch of up to tapsPerStretch at a time, and the
// stretch sums are added in double: class after class, and within a class stretch after stretch.
// (Taps past the last whole vector, if any, are then added one by one, each product in float.)
// A tile takes one output per lane and walks the taps in that order; a single output takes one
// class per lane, whose taps then lie next to each other, and adds up the lanes at the end.
struct Layout
{
    std::size_t lanes, perClass, stretchesPerClass, vectorTaps;

    explicit Layout (std::size_t numTaps) noexcept
        : lanes (hn::Lanes (DF())),
          perClass (numTaps / lanes),
          stretchesPerClass ((perClass + tapsPerStretch - 1) / tapsPerStretch),
          vectorTaps (perClass * lanes)
    {
    }

    std::size_t numStretches() const noexcept { return lanes * stretchesPerClass; }
};

// Adds the lanes of a float sum, widened to double, to two double sums.
HWY_INLINE void widenInto (VF part, VD& lower, VD& upper)
{
    const DH dh;
    const DD dd;
    lower = hn::Add (lower, hn::PromoteTo (dd, hn::LowerHalf (dh, part)));
    upper = hn::Add (upper, hn::PromoteTo (dd, hn::UpperHalf (dh, part)));
}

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

// numVectors vectors of outputs, one output per lane, of which the first `valid` are written.
// The taps are read once per tile and the sums stay in registers. A narrow tile's sums would wait
// on each other tap after tap, so it works on several stretches at once (their float sums are
// independent) and adds them in their order.
template <std::size_t numVectors>
HWY_INLINE void convolveTile (const float* x, const float* reversedTaps, std::size_t numTaps, float* out,
                              std::size_t valid)
{
    constexpr std::size_t together = numVectors >= 4 ? 1 : 4 / numVectors;
    const DF df;
    const DH dh;
    const DD dd;
    const Layout layout (numTaps);
    const auto lanes = layout.lanes;
    const auto halfLanes = hn::Lanes (dh);

    VD sums[2 * numVectors];
    for (auto& sum : sums)
        sum = hn::Zero (dd);

    // The next stretch in the common order: its class, and where in the class it starts.
    std::size_t cls = 0, first = 0;

    for (std::size_t firstStretch = 0; firstStretch < layout.numStretches(); firstStretch += together)
    {
        VF parts[together][numVectors];
        const float* taps[together];
        const float* samples[together];
        std::size_t lengths[together];
        const auto count = std::min (together, layout.numStretches() - firstStretch);

        for (std::size_t s = 0; s < together; ++s)
        {
            for (auto& part : parts[s])
                part = hn::Zero (df);

            taps[s] = reversedTaps + cls + first * lanes;
            samples[s] = x + cls + first * lanes;
            lengths[s] = s < count ? std::min (tapsPerStretch, layout.perClass - first) : 0;

            if (s < count)
            {
                first += tapsPerStretch;
                if (first >= layout.perClass)
                {
                    first = 0;
                    ++cls;
                }
            }
        }

        bool allWhole = true;
        for (const auto length : lengths)
            allWhole = allWhole && length == tapsPerStretch;

        if (allWhole)
        {
            for (std::size_t k = 0; k < tapsPerStretch; ++k)
                for (std::size_t s = 0; s < together; ++s)
                {
                    const auto tap = hn::Set (df, taps[s][k * lanes]);
                    for (std::size_t v = 0; v < numVectors; ++v)
                        parts[s][v] = hn::MulAdd (tap, hn::LoadU (df, samples[s] + k * lanes + v * lanes), parts[s][v]);
                }
        }
        else
        {
            for (std::size_t s = 0; s < together; ++s)
                for (std::size_t k = 0; k < lengths[s]; ++k)
                {
                    const auto tap = hn::Set (df, taps[s][k * lanes]);
                    for (std::size_t v = 0; v < numVectors; ++v)
                        parts[s][v] = hn::MulAdd (tap, hn::LoadU (df, samples[s] + k * lanes + v * lanes), parts[s][v]);
                }
        }

        for (std::size_t s = 0; s < count; ++s)
            for (std::size_t v = 0; v < numVectors; ++v)
                widenInto (parts[s][v], sums[2 * v], sums[2 * v + 1]);
    }

    for (auto i = layout.vectorTaps; i < numTaps; ++i)
    {
        const auto tap = hn::Set (df, reversedTaps[i]);
        for (std::size_t v = 0; v < numVectors; ++v)
            widenInto (hn::Mul (tap, hn::LoadU (df, x + i + v * lanes)), sums[2 * v], sums[2 * v + 1]);
    }

    for (std::size_t h = 0; h < 2 * numVectors && h * halfLanes < valid; ++h)
        store (sums[h], out + h * halfLanes, valid - h * halfLanes);
}

// One output: the classes side by side, one per lane, so that every load is of neighbouring taps
// and samples; the stretches of a class are independent sums. The stretch sums are then added in
// the common order.
HWY_INLINE float convolveOne (const float* x, const float* reversedTaps, std::size_t numTaps)
{
    constexpr std::size_t maxStretchesPerClass = 16;
    const DF df;
    const Layout layout (numTaps);
    const auto lanes = layout.lanes;

    if (layout.stretchesPerClass > maxStretchesPerClass)
    {
        float out = 0.0f;
        convolveTile<1> (x, reversedTaps, numTaps, &out, 1);
        return out;
    }

    HWY_ALIGN float stretchSums[maxStretchesPerClass][maxLanes];
    for (std::size_t q = 0; q < layout.stretchesPerClass; ++q)
    {
        auto sum = hn::Zero (df);
        const auto last = std::min (layout.perClass, (q + 1) * tapsPerStretch);
        for (auto k = q * tapsPerStretch; k < last; ++k)
            sum = hn::MulAdd (hn::LoadU (df, reversedTaps + k * lanes), hn::LoadU (df, x + k * lanes), sum);
        hn::Store (sum, df, stretchSums[q]);
    }

    double total = 0.0;
    for (std::size_t cls = 0; cls < lanes; ++cls)
        for (std::size_t q = 0; q < layout.stretchesPerClass; ++q)
            total += static_cast<double> (stretchSums[q][cls]);

    for (auto i = layout.vectorTaps; i < numTaps; ++i)
    {
        const float product = reversedTaps[i] * x[i];
        total += static_cast<double> (product);
    }

    return static_cast<float> (total);
}

void convolve (const float* line, const float* reversedTaps, std::size_t numTaps, float* out,
               std::size_t count) noexcept
{
    const auto lanes = hn::Lanes (DF());
    static_assert (maxLanes <= linePadding);

    std::size_t start = 0;
    for (; count - start >= vectorsPerTile * lanes; start += vectorsPerTile * lanes)
        convolveTile<vectorsPerTile> (line + start, reversedTaps, numTaps, out + start, vectorsPerTile * lanes);
    for (; count - start >= lanes; start += lanes)
        convolveTile<1> (line + start, reversedTaps, numTaps, out + start, lanes);
    for (; start < count; ++start)
        out[start] = convolveOne (line + start, reversedTaps, numTaps);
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
