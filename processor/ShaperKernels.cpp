// Compiled once per instruction set (Highway's foreach_target includes this file again for each).
#include "ShaperKernels.h"

#include <algorithm>

// SSSE3 would add nothing over SSE4 here, and the AVX-512 extensions beyond F/VL/DQ/BW are not used.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_AVX3_DL)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ShaperKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace shaper::kernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;
using V = hn::Vec<D>;

constexpr std::size_t chunk = 256;   // samples per pass through the scratch arrays
constexpr std::size_t maxLanes = 8;  // doubles in the widest vector
constexpr double epsilon = 0.0001;
constexpr double logOfTwo = 0.6931471805599453;
constexpr double tanhOfTwo = 0.9640275800758169;

// One chunk's worth of inputs and antiderivatives (entry 0 of each belongs to the previous
// sample), and the direct curve values as a numerator and a denominator, so that each sample
// needs one division whichever value it takes.
struct Scratch
{
    double x[chunk + maxLanes + 1];
    double f[chunk + maxLanes + 1];
    double directNumerator[chunk + maxLanes];
    double directDenominator[chunk + maxLanes];
};

// Widens count floats into out, padded with zeros to a whole number of vectors; returns the padded count.
HWY_INLINE std::size_t widen (const float* in, double* out, std::size_t count)
{
    const D d;
    const DF df;
    const auto lanes = hn::Lanes (d);
    std::size_t i = 0;

    for (; i + lanes <= count; i += lanes)
        hn::StoreU (hn::PromoteTo (d, hn::LoadU (df, in + i)), d, out + i);
    for (; i < count; ++i)
        out[i] = static_cast<double> (in[i]);

    const auto padded = (count + lanes - 1) / lanes * lanes;
    for (; i < padded; ++i)
        out[i] = 0.0;
    return padded;
}

// Stores the first count lanes of y as floats.
HWY_INLINE void narrow (V y, float* out, std::size_t count)
{
    const D d;
    const DF df;

    if (count == hn::Lanes (d))
    {
        hn::StoreU (hn::DemoteTo (df, y), df, out);
        return;
    }

    float lanes[maxLanes];
    hn::StoreU (hn::DemoteTo (df, y), df, lanes);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = lanes[i];
}

// Greater than 2 gives 2, less than −2 gives −2; a NaN stays.
HWY_INLINE V limit (D d, V y)
{
    const auto two = hn::Set (d, 2.0);
    const auto minusTwo = hn::Set (d, -2.0);
    y = hn::IfThenElse (hn::Gt (y, two), two, y);
    return hn::IfThenElse (hn::Lt (y, minusTwo), minusTwo, y);
}

// e^(−2|v|) − 1, with |v| held inside the exponential's range (a NaN passes).
HWY_INLINE V expm1OfMinusTwoAbs (D d, V magnitude)
{
    const auto largest = hn::Set (d, 1.0e300);
    const auto held = hn::IfThenElse (hn::Gt (magnitude, largest), largest, magnitude);
    return hn::Expm1 (d, hn::Mul (held, hn::Set (d, -2.0)));
}

// tanh(v) = sign(v)·(1 − e^(−2|v|)) / (1 + e^(−2|v|)); given e^(−2|v|) − 1, the numerator is
// −sign(v)·(e^(−2|v|) − 1) and the denominator (e^(−2|v|) − 1) + 2.
HWY_INLINE V tanhNumerator (V v, V em1) { return hn::CopySign (hn::Neg (em1), v); }
HWY_INLINE V tanhDenominator (D d, V em1) { return hn::Add (em1, hn::Set (d, 2.0)); }

HWY_INLINE V tanhOf (D d, V v)
{
    const auto em1 = expm1OfMinusTwoAbs (d, hn::Abs (v));
    return hn::Div (tanhNumerator (v, em1), tanhDenominator (d, em1));
}

// How a curve decides between the difference quotient and the direct value.
enum class Averaging
{
    symmetric,      // averages unless |Δ| < ε
    asymmetricTanh, // as symmetric when the sign class is unchanged or |Δ| <= ε, else direct
    asymmetricAtan  // direct when (the sign class changed and |Δ| > ε) or |Δ| < ε
};

// Whether a lane takes the difference quotient, decided exactly as the per-sample code decides
// (which also fixes what a NaN on either side leads to).
template <Averaging averaging>
HWY_INLINE hn::Mask<D> averages (D d, V x, V previous, V magnitude)
{
    const auto eps = hn::Set (d, epsilon);
    const auto belowEpsilon = hn::Lt (magnitude, eps);

    if constexpr (averaging == Averaging::symmetric)
    {
        return hn::Not (belowEpsilon);
    }
    else
    {
        const auto zero = hn::Zero (d);
        const auto signChanged = hn::Xor (hn::Ge (x, zero), hn::Ge (previous, zero));

        if constexpr (averaging == Averaging::asymmetricTanh)
            return hn::AndNot (belowEpsilon, hn::Or (hn::Not (signChanged), hn::Le (magnitude, eps)));
        else
            return hn::Not (hn::Or (hn::And (signChanged, hn::Gt (magnitude, eps)), belowEpsilon));
    }
}

// The anti-aliased values r of one chunk; s.x and s.f hold the inputs and antiderivatives from
// index 1 on.
template <Averaging averaging, typename Consume>
HWY_INLINE void combine (D d, const Scratch& s, std::size_t padded, std::size_t count, Consume&& consume)
{
    const auto lanes = hn::Lanes (d);
    for (std::size_t i = 0; i < padded; i += lanes)
    {
        const auto previous = hn::LoadU (d, s.x + i);
        const auto x = hn::LoadU (d, s.x + i + 1);
        const auto delta = hn::Sub (x, previous);
        const auto average = averages<averaging> (d, x, previous, hn::Abs (delta));
        const auto numerator = hn::IfThenElse (average, hn::Sub (hn::LoadU (d, s.f + i + 1), hn::LoadU (d, s.f + i)),
                                               hn::LoadU (d, s.directNumerator + i));
        const auto r = hn::Div (numerator, hn::IfThenElse (average, delta, hn::LoadU (d, s.directDenominator + i)));
        consume (i, x, r, std::min (lanes, count - std::min (count, i)));
    }
}

template <bool asymmetric>
HWY_INLINE void tanhAntiderivatives (D d, Scratch& s, std::size_t padded, const TanhCoefficients& c)
{
    const auto lanes = hn::Lanes (d);
    const auto zero = hn::Zero (d);
    for (std::size_t i = 0; i < padded; i += lanes)
    {
        const auto x = hn::LoadU (d, s.x + i + 1);
        auto k = hn::Set (d, c.kPos);
        auto invDenominator = hn::Set (d, c.invDenominatorPos);
        auto invTanh = hn::Set (d, c.invTanhPos);

        if constexpr (asymmetric)
        {
            const auto nonNegative = hn::Ge (x, zero);
            k = hn::IfThenElse (nonNegative, k, hn::Set (d, c.kNeg));
            invDenominator = hn::IfThenElse (nonNegative, invDenominator, hn::Set (d, c.invDenominatorNeg));
            invTanh = hn::IfThenElse (nonNegative, invTanh, hn::Set (d, c.invTanhNeg));
        }

        // ln cosh(v) = |v| − ln 2 + ln(1 + e^(−2|v|)): finite for every finite v, and equal to
        // |v| − ln 2 where cosh itself would overflow. 1 + e^(−2|v|) is tanh's denominator.
        const auto v = hn::Mul (k, x);
        const auto magnitude = hn::Abs (v);
        const auto em1 = expm1OfMinusTwoAbs (d, magnitude);
        const auto denominator = tanhDenominator (d, em1);
        const auto logCosh = hn::Add (hn::Sub (magnitude, hn::Set (d, logOfTwo)), hn::Log (d, denominator));
        hn::StoreU (hn::Mul (logCosh, invDenominator), d, s.f + i + 1);
        hn::StoreU (hn::Mul (tanhNumerator (v, em1), invTanh), d, s.directNumerator + i);
        hn::StoreU (denominator, d, s.directDenominator + i);
    }
}

// Runs a chunked pass over count samples: load fills s.x from index 1 and returns the padded
// count, evaluate fills s.f and the direct values, then combine hands every r to consume.
template <Averaging averaging, typename Load, typename Evaluate, typename Consume>
HWY_INLINE void runChunks (std::size_t count, History history, Load&& load, Evaluate&& evaluate, Consume&& consume)
{
    const D d;
    Scratch s;

    for (std::size_t start = 0; start < count; start += chunk)
    {
        const auto n = std::min (chunk, count - start);
        s.x[0] = history.prevInput;
        s.f[0] = history.prevAntiderivative;

        const auto padded = load (start, n, s.x + 1);
        evaluate (d, s, padded);
        combine<averaging> (d, s, padded, n, [&] (std::size_t i, V x, V r, std::size_t valid)
                             { consume (start + i, x, r, valid); });

        history.prevInput = s.x[n];
        history.prevAntiderivative = s.f[n];
    }
}

template <bool asymmetric>
void tanhCurveFor (float* samples, std::size_t count, History history, const TanhCoefficients& c, double norm,
                   Finish finish) noexcept
{
    const D d;
    const auto scale = hn::Set (d, norm);
    const auto zero = hn::Zero (d);

    runChunks<asymmetric ? Averaging::asymmetricTanh : Averaging::symmetric> (
        count, history, [&] (std::size_t start, std::size_t n, double* x) { return widen (samples + start, x, n); },
        [&] (D dd, Scratch& s, std::size_t padded) { tanhAntiderivatives<asymmetric> (dd, s, padded, c); },
        [&] (std::size_t at, V x, V r, std::size_t valid)
        {
            auto y = hn::Mul (scale, r);
            if (finish == Finish::transformer)
            {
                // An even-order term: positive peaks grow, negative ones shrink.
                const auto sign = hn::IfThenElse (hn::Ge (x, zero), hn::Set (d, 1.0), hn::Set (d, -1.0));
                y = hn::Add (hn::Mul (sign, hn::Mul (hn::Abs (y), hn::Mul (hn::Set (d, 0.1), y))), y);
            }
            narrow (limit (d, y), samples + at, valid);
        });
}

void tanhCurve (float* samples, std::size_t count, History history, const TanhCoefficients& c, double norm,
                Finish finish) noexcept
{
    if (c.asymmetric)
        tanhCurveFor<true> (samples, count, history, c, norm, finish);
    else
        tanhCurveFor<false> (samples, count, history, c, norm, finish);
}

template <bool asymmetric>
void tanhBaseFor (const float* samples, double* base, std::size_t count, History history, const TanhCoefficients& c,
                  double norm) noexcept
{
    const D d;
    const auto scale = hn::Set (d, norm);

    runChunks<asymmetric ? Averaging::asymmetricTanh : Averaging::symmetric> (
        count, history, [&] (std::size_t start, std::size_t n, double* x) { return widen (samples + start, x, n); },
        [&] (D dd, Scratch& s, std::size_t padded) { tanhAntiderivatives<asymmetric> (dd, s, padded, c); },
        [&] (std::size_t at, V, V r, std::size_t valid)
        {
            const auto y = hn::Mul (scale, r);
            if (valid == hn::Lanes (d))
            {
                hn::StoreU (y, d, base + at);
                return;
            }

            double lanes[maxLanes];
            hn::StoreU (y, d, lanes);
            for (std::size_t i = 0; i < valid; ++i)
                base[at + i] = lanes[i];
        });
}

void tanhBase (const float* samples, double* base, std::size_t count, History history, const TanhCoefficients& c,
               double norm) noexcept
{
    if (c.asymmetric)
        tanhBaseFor<true> (samples, base, count, history, c, norm);
    else
        tanhBaseFor<false> (samples, base, count, history, c, norm);
}

void atanCurve (float* samples, std::size_t count, History history, const AtanCoefficients& c, double norm) noexcept
{
    const D d;
    const auto scale = hn::Set (d, norm);

    auto evaluate = [&c] (D dd, Scratch& s, std::size_t padded)
    {
        const auto lanes = hn::Lanes (dd);
        const auto zero = hn::Zero (dd);
        const auto one = hn::Set (dd, 1.0);
        const auto huge = hn::Set (dd, 1.0e150);

        for (std::size_t i = 0; i < padded; i += lanes)
        {
            const auto x = hn::LoadU (dd, s.x + i + 1);
            const auto nonNegative = hn::Ge (x, zero);
            const auto k = hn::IfThenElse (nonNegative, hn::Set (dd, c.kPos), hn::Set (dd, c.kNeg));
            const auto invAtan = hn::IfThenElse (nonNegative, hn::Set (dd, c.invAtanPos), hn::Set (dd, c.invAtanNeg));
            const auto invTwoK = hn::IfThenElse (nonNegative, hn::Set (dd, c.invTwoKPos), hn::Set (dd, c.invTwoKNeg));

            // ln(1 + u²); where u² would overflow, 2·ln|u|.
            const auto u = hn::Mul (k, x);
            const auto magnitude = hn::Abs (u);
            const auto beyond = hn::Ge (magnitude, huge);
            auto logTerm = hn::Log (dd, hn::IfThenElse (beyond, magnitude, hn::Add (one, hn::Mul (u, u))));
            logTerm = hn::IfThenElse (beyond, hn::Add (logTerm, logTerm), logTerm);

            const auto atanU = hn::Atan (dd, u);
            hn::StoreU (hn::Mul (hn::Sub (hn::Mul (x, atanU), hn::Mul (logTerm, invTwoK)), invAtan), dd, s.f + i + 1);
            hn::StoreU (hn::Mul (atanU, invAtan), dd, s.directNumerator + i);
            hn::StoreU (one, dd, s.directDenominator + i);
        }
    };

    runChunks<Averaging::asymmetricAtan> (
        count, history, [&] (std::size_t start, std::size_t n, double* x) { return widen (samples + start, x, n); },
        evaluate, [&] (std::size_t at, V, V r, std::size_t valid) { narrow (limit (d, hn::Mul (scale, r)), samples + at, valid); });
}

void fuzz (const double* h, float* samples, std::size_t count) noexcept
{
    const D d;
    const auto lanes = hn::Lanes (d);
    const auto divisor = hn::Set (d, tanhOfTwo);
    const auto factor = hn::Set (d, 2.8);

    for (std::size_t i = 0; i < count; i += lanes)
    {
        const auto valid = std::min (lanes, count - i);
        auto clipped = hn::Zero (d);
        if (valid == lanes)
        {
            clipped = hn::LoadU (d, h + i);
        }
        else
        {
            double padded[maxLanes] = {};
            for (std::size_t j = 0; j < valid; ++j)
                padded[j] = h[i + j];
            clipped = hn::LoadU (d, padded);
        }

        const auto y = hn::Div (tanhOf (d, hn::Mul (factor, clipped)), divisor);
        narrow (limit (d, y), samples + i, valid);
    }
}
} // namespace shaper::kernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "VectorDispatch.h"

namespace shaper::kernels
{
namespace
{
#define ZORVAPLEX_SHAPER_TABLE(target, label)                                                                  \
    Table { label, &target::tanhCurve, &target::tanhBase, &target::atanCurve, &target::fuzz }

    using vector_dispatch::Level;

    struct Candidate
    {
        Table table;
        Level level;
    };

    // Best first.
    const Candidate candidates[] = {
#if HWY_TARGETS & HWY_AVX3
        { ZORVAPLEX_SHAPER_TABLE (N_AVX3, "AVX-512"), Level::avx512 },
#endif
#if HWY_TARGETS & HWY_AVX2
        { ZORVAPLEX_SHAPER_TABLE (N_AVX2, "AVX2"), Level::avx2 },
#endif
#if HWY_TARGETS & HWY_SSE4
        { ZORVAPLEX_SHAPER_TABLE (N_SSE4, "SSE4"), Level::sse4 },
#endif
        { Table { nullptr, nullptr, nullptr, nullptr, nullptr }, Level::none }, // the end of the list
    };

#undef ZORVAPLEX_SHAPER_TABLE
} // namespace

const Table* vectorTable() noexcept
{
    const auto active = vector_dispatch::activeLevel();
    for (const auto& candidate : candidates)
        if (candidate.level <= active)
            return candidate.table.name != nullptr ? &candidate.table : nullptr;
    return nullptr;
}

std::size_t supportedTables (const Table** tables, std::size_t capacity) noexcept
{
    std::size_t found = 0;
    for (const auto& candidate : candidates)
        if (found < capacity && candidate.table.name != nullptr && vector_dispatch::supports (candidate.level))
            tables[found++] = &candidate.table;
    return found;
}
} // namespace shaper::kernels
#endif // HWY_ONCE
