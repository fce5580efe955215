/*
 * Turns one block's band settings into a waveshaping curve and runs it over samples. The
 * constructor picks one of seven curve kinds from flavour and circuit, fills in steepness, level
 * compensation, clip gain or crusher values, then precomputes the vector kernels' coefficients.
 * process() shapes one sample through a compile-time step for its kind and limits the result to
 * ±2. processInPlace() does a whole buffer, through a kernels::Table when one is given and the
 * kind is not hard clip, otherwise sample by sample. The memory between samples lives in the
 * caller's ChannelState, so one channel's consecutive blocks must pass the same state.
 */
#include "FlavourShaper.h"

#include <algorithm>
#include <cstdint>

namespace shaper
{
namespace
{
    // Hot Zorva has no enumerator: index 4, and any other value, reaches the switch's default.
    enum class FlavourIndex { ketchup = 0, mustard = 1, mayo = 2, bbq = 3 };

    // Circuits other than 1 and 2 behave as circuit 0.
    int normaliseCircuit (int circuit) noexcept { return circuit == 1 || circuit == 2 ? circuit : 0; }

} // namespace

FlavourCurve::FlavourCurve (const BandSettings& settings) noexcept
{
    const auto drive = static_cast<double> (settings.drive);
    // A circuit of 3 or -1 is thus handled exactly as circuit 0.
    const auto circuit = normaliseCircuit (settings.circuit);

    auto useAsymmetricTanh = [this] (double kPos, double kNeg, double normSteepness)
    {
        kind = Kind::asymmetricTanh;
        positive = TanhCurve (kPos);
        negative = TanhCurve (kNeg);
        // levelCompensation(k) is 1/((k − 1)·0.3 + 1): k = 1 gives 1, k = 4 gives 1/1.9 ≈ 0.53.
        norm = levelCompensation (normSteepness);
    };

    // The negative curve stays at the member initialiser's steepness 1.
    auto useTanh = [this] (double k)
    {
        kind = Kind::tanh;
        positive = TanhCurve (k);
        norm = levelCompensation (k);
    };

    switch (settings.flavour)
    {
        case static_cast<int> (FlavourIndex::ketchup):
        {
            // Drive 0 gives d = 1 and drive 24 gives d = 4; the line goes on past 24, as drive is
            // not held to a range here.
            const auto d = drive / 24.0 * 3.0 + 1.0;
            if (circuit == 1)      useTanh (0.7 * d);
            else if (circuit == 2) useAsymmetricTanh (d, 0.85 * d, d);
            else                   useAsymmetricTanh (d, 0.55 * d, d);
            break;
        }

        case static_cast<int> (FlavourIndex::mustard):
        {
            const auto d = drive / 24.0 * 3.0 + 0.6;
            if (circuit == 1)
            {
                useTanh (0.8 * d);
                // Set after useTanh, so the transformer keeps the tanh curve and norm made for
                // 0.8·d and only changes how step() uses them.
                kind = Kind::transformer;
            }
            else if (circuit == 2)
            {
                useAsymmetricTanh (d, 0.6 * d, d);
            }
            else
            {
                kind = Kind::asymmetricAtan;
                atanPositive = AtanCurve (d);
                atanNegative = AtanCurve (0.7 * d);
                norm = levelCompensation (d);
            }
            break;
        }

        case static_cast<int> (FlavourIndex::mayo):
        {
            const auto d = drive / 24.0 * 2.2 + 1.0;
            if (circuit == 1)      useTanh (0.7 * d);
            else if (circuit == 2) useAsymmetricTanh (d, 0.8 * d, d);
            else                   useTanh (d);
            break;
        }

        case static_cast<int> (FlavourIndex::bbq):
        {
            const auto c = drive / 24.0 * 2.5 + 1.0;
            useTanh (c);
            // Like the transformer, the crusher reuses the tanh curve and norm as the smooth base
            // that it then quantises.
            kind = Kind::crusher;

            // Circuit 0 gives 12 bits, 1 gives 10 and 2 gives 8; 8 bits make crushSteps 2^8 − 1 =
            // 255 steps between 0 and 1.
            const int bits = circuit == 1 ? 10 : (circuit == 2 ? 8 : 12);
            const double holdFactor = circuit == 1 ? 7.0 : 3.0;
            crushAmount = static_cast<double> (settings.amount) / 100.0;
            crushSteps = std::pow (2.0, static_cast<double> (bits)) - 1.0;
            // Amount 100 on circuit 1 gives lround(7 · 1) = 7: each new quantised value is
            // repeated for the seven samples after it. Amount 50 on circuit 0 gives lround(1.5) =
            // 2.
            crushHold = static_cast<int> (std::lround (holdFactor * crushAmount));
            break;
        }

        default: // Hot Zorva, and every index that names no flavour
        {
            // Drive in decibels to linear gain: 20 dB gives 10, 6 dB about 2.
            gain = std::pow (10.0, drive / 20.0);
            if (circuit == 2)
            {
                // At drive 0, gain 1 gives k = 2.6 for positive inputs and 1.3 for negative ones.
                const auto k = 1.6 * gain + 1.0;
                useAsymmetricTanh (k, 0.5 * k, k);
            }
            else
            {
                // Both kinds apply gain inside hardClip(); norm stays 1 and neither reads it.
                kind = circuit == 1 ? Kind::fuzz : Kind::hardClip;
            }
            break;
        }
    }

    prepareVectorCoefficients();
}

template <FlavourCurve::Kind curveKind>
double FlavourCurve::step (double x, ChannelState& state) const noexcept
{
    // Resolved at compile time, so each run<kind> loop holds no per-sample test of the kind.
    if constexpr (curveKind == Kind::asymmetricTanh)
    {
        return norm * asymmetricTanhStep (x, positive, negative, state);
    }
    else if constexpr (curveKind == Kind::tanh)
    {
        return norm * tanhStep (x, positive, state);
    }
    else if constexpr (curveKind == Kind::asymmetricAtan)
    {
        return norm * asymmetricAtanStep (x, atanPositive, atanNegative, state);
    }
    else if constexpr (curveKind == Kind::transformer)
    {
        // Adds an even-order term: positive peaks grow, negative ones shrink.
        const auto r = norm * tanhStep (x, positive, state);
        // With r = 0.5 for a positive x the result is 0.5 + 0.025 = 0.525; with r = −0.5 for a
        // negative x it is −0.475.
        const auto s = isNonNegative (x) ? 1.0 : -1.0;
        return s * (std::abs (r) * (0.1 * r)) + r;
    }
    else if constexpr (curveKind == Kind::crusher)
    {
        return crush (norm * tanhStep (x, positive, state), state);
    }
    else // hard clip and fuzz
    {
        const auto h = hardClip (x, state);

        if constexpr (curveKind == Kind::fuzz)
            return std::tanh (2.8 * h) / tanhOfTwo;
        else
            return 0.85 * h;
    }
}

// The BBQ sample-and-hold: a new quantised value once the hold has run out, blended with base.
double FlavourCurve::crush (double base, ChannelState& state) const noexcept
{
    float q;

    // While a hold runs, each sample gets the stored value and the count drops by one.
    if (state.holdCount > 0)
    {
        q = state.heldSample;
        --state.holdCount;
    }
    else
    {
        // Clamped to −1 … 1 first, so q never lies beyond ±1.
        const auto v = base > 1.0 ? 1.0 : (base < -1.0 ? -1.0 : base);
        // With 255 steps, base 0.5 gives 127.5, which rounds to 128, so q = 128/255 ≈ 0.502, then
        // rounded to float.
        q = static_cast<float> (roundHalfAwayFromZero (v * crushSteps) / crushSteps);
        state.heldSample = q;
        state.holdCount = crushHold;
    }

    // Amount 0 returns base, 1 returns q, and an amount above 1 goes past q.
    return (static_cast<double> (q) - base) * crushAmount + base;
}

// The anti-aliased clip to -1 … 1 of the gained input; the state holds the gained value.
double FlavourCurve::hardClip (double x, ChannelState& state) const noexcept
{
    // The state keeps this gained value as its previous input, so the next step compares values on
    // the same scale.
    const auto a = gain * x;
    const auto delta = a - state.prevInput;
    const auto ha = hardClipAntiderivative (a);
    // The mean of the clip from the previous to the current gained input: from 0.5 to 1.5 the
    // antiderivatives are 0.125 and 1.0, giving 0.875/1 = 0.875. Steps under epsilon clip a itself
    // instead of dividing by almost zero.
    const auto h = std::abs (delta) < epsilon ? (a > 1.0 ? 1.0 : (a < -1.0 ? -1.0 : a))
                                              : (ha - state.prevAntiderivative) / delta;
    state.prevAntiderivative = ha;
    state.prevInput = a;
    return h;
}

double FlavourCurve::process (double x, ChannelState& state) const noexcept
{
    switch (kind)
    {
        case Kind::asymmetricTanh: return limit (step<Kind::asymmetricTanh> (x, state));
        case Kind::tanh:           return limit (step<Kind::tanh> (x, state));
        case Kind::asymmetricAtan: return limit (step<Kind::asymmetricAtan> (x, state));
        case Kind::transformer:    return limit (step<Kind::transformer> (x, state));
        case Kind::crusher:        return limit (step<Kind::crusher> (x, state));
        case Kind::hardClip:       return limit (step<Kind::hardClip> (x, state));
        case Kind::fuzz:           return limit (step<Kind::fuzz> (x, state));
    }
    // Reached only by a kind outside the enumerators; the input then comes back unchanged.
    return x;
}

template <FlavourCurve::Kind curveKind>
void FlavourCurve::run (float* samples, int count, ChannelState& state) const noexcept
{
    // Each float goes to double and back, matching process() on the same samples with the result
    // rounded to float.
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<float> (limit (step<curveKind> (static_cast<double> (samples[i]), state)));
}

void FlavourCurve::processInPlace (float* samples, int count, ChannelState& state) const noexcept
{
    processInPlace (samples, count, state, kernels::vectorTable());
}

void FlavourCurve::processInPlace (float* samples, int count, ChannelState& state,
                                   const kernels::Table* table) const noexcept
{
    // A zero or negative count leaves samples and state untouched.
    if (count <= 0)
        return;

    // The hard clip has no transcendental function to share out; it stays per sample.
    if (table != nullptr && kind != Kind::hardClip)
    {
        runVector (*table, samples, count, state);
        return;
    }

    switch (kind)
    {
        case Kind::asymmetricTanh: run<Kind::asymmetricTanh> (samples, count, state); break;
        case Kind::tanh:           run<Kind::tanh> (samples, count, state); break;
        case Kind::asymmetricAtan: run<Kind::asymmetricAtan> (samples, count, state); break;
        case Kind::transformer:    run<Kind::transformer> (samples, count, state); break;
        case Kind::crusher:        run<Kind::crusher> (samples, count, state); break;
        case Kind::hardClip:       run<Kind::hardClip> (samples, count, state); break;
        case Kind::fuzz:           run<Kind::fuzz> (samples, count, state); break;
    }
}

void FlavourCurve::prepareVectorCoefficients() noexcept
{
    // Divisors are stored as reciprocals; the last field is true only for asymmetricTanh, as the
    // tanh, transformer and crusher steps read only the positive curve.
    tanhCoefficients = { positive.k, negative.k, 1.0 / positive.denominator, 1.0 / negative.denominator,
                         1.0 / positive.tanhK, 1.0 / negative.tanhK, kind == Kind::asymmetricTanh };
    atanCoefficients = { atanPositive.k, atanNegative.k, 1.0 / atanPositive.atanK, 1.0 / atanNegative.atanK,
                         1.0 / atanPositive.twoK, 1.0 / atanNegative.twoK };
}

void FlavourCurve::runVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept
{
    const auto n = static_cast<std::size_t> (count);
    const kernels::History history { state.prevInput, state.prevAntiderivative };

    switch (kind)
    {
        case Kind::asymmetricTanh:
        case Kind::tanh:
            // Plain and asymmetric tanh share one kernel, told apart by the flag in
            // tanhCoefficients.
            table.tanhCurve (samples, n, history, tanhCoefficients, norm, kernels::Finish::scale);
            break;
        case Kind::transformer:
            table.tanhCurve (samples, n, history, tanhCoefficients, norm, kernels::Finish::transformer);
            break;
        case Kind::asymmetricAtan:
            table.atanCurve (samples, n, history, atanCoefficients, norm);
            break;
        case Kind::crusher:
            crushVector (table, samples, count, state);
            break;
        case Kind::fuzz:
            fuzzVector (table, samples, count, state);
            break;
        case Kind::hardClip:
            run<Kind::hardClip> (samples, count, state);
            break;
    }
}

namespace
{
    // Chunk length of the stack buffers below: a count of 600 runs as 256, 256 and 88.
    constexpr int stagingLength = 256;
}

// The smooth curve in vector code, then the sample-and-hold, which depends on the previous call.
void FlavourCurve::crushVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept
{
    double base[stagingLength];
    const kernels::History history { state.prevInput, state.prevAntiderivative };
    ChannelState hold = state; // a local copy, which the float samples cannot alias

    for (int start = 0; start < count; start += stagingLength)
    {
        const auto n = std::min (stagingLength, count - start);
        table.tanhBase (samples + start, base, static_cast<std::size_t> (n), history, tanhCoefficients, norm);

        for (int i = 0; i < n; ++i)
            samples[start + i] = static_cast<float> (limit (crush (base[i], hold)));
    }

    // Only the two fields crush() changes are copied back, so the state's anti-aliasing fields are
    // not replaced by the values copied into hold at the start.
    state.heldSample = hold.heldSample;
    state.holdCount = hold.holdCount;
}

// The anti-aliased clip per sample, then tanh in vector code.
void FlavourCurve::fuzzVector (const kernels::Table& table, float* samples, int count, ChannelState& state) const noexcept
{
    double clipped[stagingLength];

    for (int start = 0; start < count; start += stagingLength)
    {
        const auto n = std::min (stagingLength, count - start);
        for (int i = 0; i < n; ++i)
            clipped[i] = hardClip (static_cast<double> (samples[start + i]), state);

        table.fuzz (clipped, samples + start, static_cast<std::size_t> (n));
    }
}
} // namespace shaper

double shapeSample (const BandProcessor& processor, double x, ChannelState& state) noexcept
{
    // Builds a whole FlavourCurve, with its pow, tanh and coefficients, on every call; a
    // FlavourCurve built once per block gives the same results.
    return shaper::FlavourCurve (processor.settings).process (x, state);
}

double adaaTanh (double x, double k, ChannelState& state) noexcept
{
    return shaper::tanhStep (x, shaper::TanhCurve (k), state);
}

double adaaAsymmetricTanh (double x, double kPos, double kNeg, ChannelState& state) noexcept
{
    return shaper::asymmetricTanhStep (x, shaper::TanhCurve (kPos), shaper::TanhCurve (kNeg), state);
}

double adaaAsymmetricAtan (double x, double kPos, double kNeg, ChannelState& state) noexcept
{
    return shaper::asymmetricAtanStep (x, shaper::AtanCurve (kPos), shaper::AtanCurve (kNeg), state);
}
