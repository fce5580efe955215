#include "FlavourShaper.h"

#include <cstdint>

namespace shaper
{
namespace
{
    enum class FlavourIndex { ketchup = 0, mustard = 1, mayo = 2, bbq = 3 };

    // Circuits other than 1 and 2 behave as circuit 0.
    int normaliseCircuit (int circuit) noexcept { return circuit == 1 || circuit == 2 ? circuit : 0; }
} // namespace

FlavourCurve::FlavourCurve (const BandSettings& settings) noexcept
{
    const auto drive = static_cast<double> (settings.drive);
    const auto circuit = normaliseCircuit (settings.circuit);

    auto useAsymmetricTanh = [this] (double kPos, double kNeg, double normSteepness)
    {
        kind = Kind::asymmetricTanh;
        positive = TanhCurve (kPos);
        negative = TanhCurve (kNeg);
        norm = levelCompensation (normSteepness);
    };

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
            kind = Kind::crusher;

            const int bits = circuit == 1 ? 10 : (circuit == 2 ? 8 : 12);
            const double holdFactor = circuit == 1 ? 7.0 : 3.0;
            crushAmount = static_cast<double> (settings.amount) / 100.0;
            crushSteps = std::pow (2.0, static_cast<double> (bits)) - 1.0;
            crushHold = static_cast<int> (std::lround (holdFactor * crushAmount));
            break;
        }

        default: // Hot Zorva, and every index that names no flavour
        {
            gain = std::pow (10.0, drive / 20.0);
            if (circuit == 2)
            {
                const auto k = 1.6 * gain + 1.0;
                useAsymmetricTanh (k, 0.5 * k, k);
            }
            else
            {
                kind = circuit == 1 ? Kind::fuzz : Kind::hardClip;
            }
            break;
        }
    }
}

template <FlavourCurve::Kind curveKind>
double FlavourCurve::step (double x, ChannelState& state) const noexcept
{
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
        const auto s = isNonNegative (x) ? 1.0 : -1.0;
        return s * (std::abs (r) * (0.1 * r)) + r;
    }
    else if constexpr (curveKind == Kind::crusher)
    {
        const auto base = norm * tanhStep (x, positive, state);
        float q;

        if (state.holdCount > 0)
        {
            q = state.heldSample;
            --state.holdCount;
        }
        else
        {
            const auto v = base > 1.0 ? 1.0 : (base < -1.0 ? -1.0 : base);
            q = static_cast<float> (std::round (v * crushSteps) / crushSteps);
            state.heldSample = q;
            state.holdCount = crushHold;
        }

        return (static_cast<double> (q) - base) * crushAmount + base;
    }
    else // hard clip and fuzz
    {
        const auto a = gain * x;
        const auto delta = a - state.prevInput;
        const auto ha = hardClipAntiderivative (a);
        const auto h = std::abs (delta) < epsilon ? (a > 1.0 ? 1.0 : (a < -1.0 ? -1.0 : a))
                                                  : (ha - state.prevAntiderivative) / delta;
        state.prevAntiderivative = ha;
        state.prevInput = a;

        if constexpr (curveKind == Kind::fuzz)
            return std::tanh (2.8 * h) / tanhOfTwo;
        else
            return 0.85 * h;
    }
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
    return x;
}

template <FlavourCurve::Kind curveKind>
void FlavourCurve::run (float* samples, int count, ChannelState& state) const noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<float> (limit (step<curveKind> (static_cast<double> (samples[i]), state)));
}

void FlavourCurve::processInPlace (float* samples, int count, ChannelState& state) const noexcept
{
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
} // namespace shaper

double shapeSample (const BandProcessor& processor, double x, ChannelState& state) noexcept
{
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
