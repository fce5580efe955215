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
// taps, in rising order, are summed in float a stretch of up to tapsPerStretch at a time, tap
// after tap. The stretches, class after class and within a class one after another, fall into
// four groups of consecutive stretches; each group's stretch sums are added in double in their
// order, and the four group sums as (first + second) + (third + fourth). Taps past the last whole
// vector, if any, are then added one by one, each product rounded to float.
// A tile takes one output per lane and walks the stretches in that order; a single output takes
// one class per lane, whose taps then lie next to each other, and adds up the lanes at the end.
constexpr std::size_t numGroups = 4;

struct Layout
{
    std::size_t lanes, perClass, stretchesPerClass, vectorTaps, numStretches, groupSize;

    explicit Layout (std::size_t numTaps) noexcept
        : lanes (hn::MaxLanes (DF())),
          perClass (numTaps / lanes),
          stretchesPerClass ((perClass + tapsPerStretch - 1) / tapsPerStretch),
          vectorTaps (perClass * lanes),
          numStretches (lanes * stretchesPerClass),
          groupSize (std::max<std::size_t> (1, (numStretches + numGroups - 1) / numGroups))
    {
    }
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
    VD groupSums[numGroups][2 * numVectors];
    for (auto& sum : sums)
        sum = hn::Zero (dd);
    for (auto& group : groupSums)
        for (auto& sum : group)
            sum = hn::Zero (dd);

    // The next stretch in the common order: its class, and where in the class it starts; the
    // group it adds to, and how many that group holds so far.
    std::size_t cls = 0, first = 0, group = 0, inGroup = 0;

    for (std::size_t firstStretch = 0; firstStretch < layout.numStretches; firstStretch += together)
    {
        VF parts[together][numVectors];
        const float* taps[together];
        const float* samples[together];
        std::size_t lengths[together];
        const auto count = std::min (together, layout.numStretches - firstStretch);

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
        {
            // A group is complete: its sums are put aside and the next group starts from zero.
            if (inGroup == layout.groupSize)
            {
                for (std::size_t h = 0; h < 2 * numVectors; ++h)
                {
                    groupSums[group][h] = sums[h];
                    sums[h] = hn::Zero (dd);
                }
                ++group;
                inGroup = 0;
            }

            for (std::size_t v = 0; v < numVectors; ++v)
                widenInto (parts[s][v], sums[2 * v], sums[2 * v + 1]);
            ++inGroup;
        }
    }

    if (inGroup > 0)
        for (std::size_t h = 0; h < 2 * numVectors; ++h)
            groupSums[group][h] = sums[h];

    for (std::size_t h = 0; h < 2 * numVectors; ++h)
        sums[h] = hn::Add (hn::Add (groupSums[0][h], groupSums[1][h]), hn::Add (groupSums[2][h], groupSums[3][h]));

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
// and samples. Up to four stretches of a class are worked on at once (their float sums are
// independent), and the four groups' double sums too.
HWY_INLINE float convolveOne (const float* x, const float* reversedTaps, std::size_t numTaps)
{
    constexpr std::size_t maxStretchesPerClass = 16;
    constexpr std::size_t together = 4;
    const DF df;
    const Layout layout (numTaps);
    const auto lanes = layout.lanes;
    const auto perClass = layout.perClass;

    if (layout.stretchesPerClass > maxStretchesPerClass)
    {
        float out = 0.0f;
        convolveTile<1> (x, reversedTaps, numTaps, &out, 1);
        return out;
    }

    // stretchSums[q][c]: the sum of class c's stretch q.
    HWY_ALIGN float stretchSums[maxStretchesPerClass][maxLanes];

    for (std::size_t q0 = 0; q0 < layout.stretchesPerClass; q0 += together)
    {
        VF sums[together];
        for (auto& sum : sums)
            sum = hn::Zero (df);

        if (q0 + together <= layout.stretchesPerClass && (q0 + together) * tapsPerStretch <= perClass)
        {
            for (std::size_t t = 0; t < tapsPerStretch; ++t)
                for (std::size_t s = 0; s < together; ++s)
                {
                    const auto k = (q0 + s) * tapsPerStretch + t;
                    sums[s] = hn::MulAdd (hn::LoadU (df, reversedTaps + k * lanes), hn::LoadU (df, x + k * lanes), sums[s]);
                }
        }
        else if (q0 == 0 && layout.stretchesPerClass == 2 && perClass == 2 * tapsPerStretch)
        {
            for (std::size_t t = 0; t < tapsPerStretch; ++t)
                for (std::size_t s = 0; s < 2; ++s)
                {
                    const auto k = s * tapsPerStretch + t;
                    sums[s] = hn::MulAdd (hn::LoadU (df, reversedTaps + k * lanes), hn::LoadU (df, x + k * lanes), sums[s]);
                }
        }
        else
        {
            for (std::size_t s = 0; s < together && q0 + s < layout.stretchesPerClass; ++s)
            {
                const auto last = std::min (perClass, (q0 + s + 1) * tapsPerStretch);
                for (auto k = (q0 + s) * tapsPerStretch; k < last; ++k)
                    sums[s] = hn::MulAdd (hn::LoadU (df, reversedTaps + k * lanes), hn::LoadU (df, x + k * lanes), sums[s]);
            }
        }

        for (std::size_t s = 0; s < together && q0 + s < layout.stretchesPerClass; ++s)
            hn::Store (sums[s], df, stretchSums[q0 + s]);
    }

    // Stretch u of the common order is class u / stretchesPerClass, its stretch u % stretchesPerClass.
    double groupSums[numGroups] = {};
    const auto stretchSum = [&] (std::size_t u, std::size_t perClassStretches)
    { return static_cast<double> (stretchSums[u % perClassStretches][u / perClassStretches]); };

    if (layout.numStretches == numGroups * numGroups)
    {
        // The usual case (256 taps): four stretches a group, the indices known when compiling.
        constexpr auto perClassStretches = numGroups * numGroups / hn::MaxLanes (DF());
        for (std::size_t i = 0; i < numGroups; ++i)
            for (std::size_t g = 0; g < numGroups; ++g)
                groupSums[g] += stretchSum (g * numGroups + i, perClassStretches);
    }
    else
    {
        for (std::size_t i = 0; i < layout.groupSize; ++i)
            for (std::size_t g = 0; g < numGroups; ++g)
                if (g * layout.groupSize + i < layout.numStretches)
                    groupSums[g] += stretchSum (g * layout.groupSize + i, layout.stretchesPerClass);
    }

    auto total = (groupSums[0] + groupSums[1]) + (groupSums[2] + groupSums[3]);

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
