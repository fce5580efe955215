#pragma once

#include "BandTypes.h"
#include "ShaperKernels.h"

#include <cmath>

// The flavour waveshaper: one oversampled sample in, one out, in double precision. The curves
// are anti-aliased with a first-order antiderivative (the output is the mean of the curve between
// the previous and the current input); their memory lives in the caller's ChannelState.
double shapeSample (const BandProcessor& processor, double x, ChannelState& state) noexcept;

double adaaTanh (double x, double k, ChannelState& state) noexcept;
double adaaAsymmetricTanh (double x, double kPos, double kNeg, ChannelState& state) noexcept;
double adaaAsymmetricAtan (double x, double kPos, double kNeg, ChannelState& state) noexcept;

namespace shaper
{
    constexpr double epsilon = 0.0001;
    constexpr double tanhOfTwo = 0.9640275800758169;

    // Level compensation of a curve with steepness k.
    inline double levelCompensation (double k) noexcept { return 1.0 / ((k - 1.0) * 0.3 + 1.0); }

    // A value counts as non-negative when v >= 0 (so -0 does, and a NaN does not).
    inline bool isNonNegative (double v) noexcept { return v >= 0.0; }

    // ln(cosh(v)); beyond the range where cosh is finite it equals |v| - ln 2 to double precision.
    inline double logCosh (double v) noexcept
    {
        const auto magnitude = std::abs (v);
        if (magnitude <= 710.0)
            return std::log (std::cosh (v));
        return magnitude - 0.6931471805599453;
    }

    // ln(1 + v²); for huge |v| the square would overflow, so it is taken as 2·ln|v| there.
    inline double logOnePlusSquare (double v) noexcept
    {
        if (std::abs (v) < 1.0e150)
            return std::log (1.0 + v * v);
        return 2.0 * std::log (std::abs (v));
    }

    // tanh(k·v)/tanh(k) and its antiderivative, with the constants of one steepness worked out once.
    struct TanhCurve
    {
        explicit TanhCurve (double steepness) noexcept
            : k (steepness), tanhK (std::tanh (steepness)), denominator (std::tanh (steepness) * steepness) {}

        double direct (double x) const noexcept         { return std::tanh (x * k) / tanhK; }
        double antiderivative (double v) const noexcept { return logCosh (k * v) / denominator; }

        double k, tanhK, denominator;
    };

    // atan(k·v)/atan(k) and its antiderivative.
    struct AtanCurve
    {
        explicit AtanCurve (double steepness) noexcept
            : k (steepness), atanK (std::atan (steepness)), twoK (2.0 * steepness) {}

        double direct (double x) const noexcept { return std::atan (k * x) / atanK; }

        double antiderivative (double v) const noexcept
        {
            const auto kv = k * v;
            return (v * std::atan (kv) - logOnePlusSquare (kv) / twoK) / atanK;
        }

        double k, atanK, twoK;
    };

    inline double tanhStep (double x, const TanhCurve& curve, ChannelState& state) noexcept
    {
        const auto delta = x - state.prevInput;
        const auto fx = curve.antiderivative (x);
        const auto y = std::abs (delta) < epsilon ? curve.direct (x)
                                                  : (fx - state.prevAntiderivative) / delta;
        state.prevAntiderivative = fx;
        state.prevInput = x;
        return y;
    }

    inline double asymmetricTanhStep (double x, const TanhCurve& positive, const TanhCurve& negative,
                                      ChannelState& state) noexcept
    {
        const auto nonNegative = isNonNegative (x);
        const auto& curve = nonNegative ? positive : negative;

        if (nonNegative == isNonNegative (state.prevInput) || std::abs (x - state.prevInput) <= epsilon)
            return tanhStep (x, curve, state);

        // The sign class changed by more than epsilon: no average across the kink.
        const auto y = curve.direct (x);
        state.prevAntiderivative = curve.antiderivative (x);
        state.prevInput = x;
        return y;
    }

    inline double asymmetricAtanStep (double x, const AtanCurve& positive, const AtanCurve& negative,
                                      ChannelState& state) noexcept
    {
        const auto nonNegative = isNonNegative (x);
        const auto& curve = nonNegative ? positive : negative;
        const auto delta = x - state.prevInput;
        const auto gx = curve.antiderivative (x);
        const auto signChanged = nonNegative != isNonNegative (state.prevInput);
        const auto magnitude = std::abs (delta);

        const auto y = (signChanged && magnitude > epsilon) || magnitude < epsilon
                           ? curve.direct (x)
                           : (gx - state.prevAntiderivative) / delta;
        state.prevAntiderivative = gx;
        state.prevInput = x;
        return y;
    }

    // Antiderivative of the clip to -1 … 1.
    inline double hardClipAntiderivative (double v) noexcept
    {
        return std::abs (v) <= 1.0 ? v * v * 0.5 : std::abs (v) - 0.5;
    }

    // std::round (halves away from zero, the sign of zero kept) without a library call for the
    // magnitudes the crusher meets; anything else, a NaN included, goes to std::round.
    inline double roundHalfAwayFromZero (double v) noexcept
    {
        if (! (std::abs (v) < 4.0e15))
            return std::round (v);

        // Without branches: whether a quantised value rounds up or down is as good as random.
        const auto truncated = static_cast<double> (static_cast<long long> (v));
        const auto fraction = v - truncated; // exact
        const auto up = fraction >= 0.5 ? 1.0 : 0.0;
        const auto down = fraction <= -0.5 ? 1.0 : 0.0;
        return std::copysign ((truncated + up) - down, v);
    }

    inline double limit (double y) noexcept
    {
        if (y > 2.0)  return 2.0;
        if (y < -2.0) return -2.0;
        return y;
    }

    // Everything about the curve that depends only on one block's settings. Built once per block,
    // then run over every oversampled sample; results are identical to shapeSample's.
    class FlavourCurve
    {
    public:
        explicit FlavourCurve (const BandSettings& settings) noexcept;

        double process (double x, ChannelState& state) const noexcept;

        // Shapes count samples in place, rounding each result to float, with the vector code this
        // processor runs best. The results are those of process() to within a few units in the
        // last place of the curve values (bit for bit for the hard clip).
        void processInPlace (float* samples, int count, ChannelState& state) const noexcept;

        // The same with the given vector code; null runs process() sample by sample.
        void processInPlace (float* samples, int count, ChannelState& state,
                             const kernels::Table* table) const noexcept;

    private:
        enum class Kind
        {
            asymmetricTanh,   // Ketchup 0 and 2, Mustard 2, Mayo 2, Hot Zorva 2
            tanh,             // Ketchup 1, Mayo 0 and 1
            asymmetricAtan,   // Mustard 0
            transformer,      // Mustard 1
            crusher,          // BBQ
            hardClip,         // Hot Zorva 0
            fuzz              // Hot Zorva 1
        };

        template <Kind kind>
        double step (double x, ChannelState& state) const noexcept;

        template <Kind kind>
        void run (float* samples, int count, ChannelState& state) const noexcept;

        void runVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept;
        void crushVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept;
        void fuzzVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept;
        double crush (double base, ChannelState& state) const noexcept;
        double hardClip (double x, ChannelState& state) const noexcept;
        void prepareVectorCoefficients() noexcept;

        Kind kind = Kind::tanh;
        double norm = 1.0;
        TanhCurve positive { 1.0 }, negative { 1.0 };
        AtanCurve atanPositive { 1.0 }, atanNegative { 1.0 };
        double gain = 1.0;        // Hot Zorva's clip gain
        double crushAmount = 0.0; // BBQ: amount as a fraction, not limited
        double crushSteps = 1.0;
        int crushHold = 0;
        kernels::TanhCoefficients tanhCoefficients {};
        kernels::AtanCoefficients atanCoefficients {};
    };
} // namespace shaper
