/*
 * Designs and runs the three-band mode's crossover filters. setCrossovers() clamps both
 * frequencies and rebuilds all sixteen Butterworth sections, eight stages per channel: 0–1
 * low-pass and 2–3 high-pass at xoverLo, 4–5 low-pass and 6–7 high-pass at xoverHi. splitBands()
 * cascades two identical sections per edge, for fourth-order Linkwitz-Riley slopes: low through
 * 0–1, mid through 2–5, high through 6–7.
 */
#include "MultibandEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double lowestCrossover = 20.0;
    constexpr double highestCrossover = 20000.0;

    // Held to 20 Hz … 20 kHz, and below half the rate, where a crossover filter would turn
    // unstable (or act at a mirrored frequency).
    double clampCrossover (double frequency, double sampleRate) noexcept
    {
        // At 32 kHz the top is min(20000, 14400) = 14400 Hz; lowest drops to highest at rates so
        // low that 20 Hz would pass it.
        const auto highest = std::min (highestCrossover, MultibandEngine::highestCrossoverFraction * sampleRate);
        const auto lowest = std::min (lowestCrossover, highest);
        return frequency < lowest ? lowest : (frequency > highest ? highest : frequency);
    }

    enum class Pass { low, high };

    void setButterworth (Biquad& filter, Pass pass, double frequency, double sampleRate) noexcept
    {
        const auto w = frequency * twoPi / sampleRate;
        const auto cs = std::cos (w);
        // Q = 1/√2, the Butterworth value, makes alpha = sin w/(2Q) = sin w/√2; every coefficient
        // is divided by a0 because Biquad::process takes a0 as 1.
        const auto alpha = std::sin (w) / std::sqrt (2.0);
        const auto a0 = 1.0 + alpha;

        if (pass == Pass::low)
        {
            filter.b0 = (1.0 - cs) * 0.5 / a0;
            filter.b1 = (1.0 - cs) / a0;
        }
        else
        {
            filter.b0 = (1.0 + cs) * 0.5 / a0;
            filter.b1 = -(1.0 + cs) / a0;
        }

        filter.b2 = filter.b0;
        filter.a1 = -2.0 * cs / a0;
        filter.a2 = (1.0 - alpha) / a0;
    }
} // namespace

void MultibandEngine::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    setCrossovers (xoverLo, xoverHi);
    clearFilterStates();

    for (auto& band : bands)
        band.prepare (newSampleRate);
}

void MultibandEngine::computeCrossoverCoefficients() noexcept
{
    for (auto& channel : filters)
    {
        for (int stage = 0; stage < numStages; ++stage)
        {
            const auto frequency = stage < 4 ? xoverLo : xoverHi;
            const auto pass = (stage % 4) < 2 ? Pass::low : Pass::high;
            setButterworth (channel[static_cast<size_t> (stage)], pass, frequency, sampleRate);
        }
    }
}

void MultibandEngine::setCrossovers (double low, double high) noexcept
{
    const auto lo = clampCrossover (low, sampleRate);
    // Low 5000 and high 3000 give 5000 Hz for both, so the mid band's high-pass and low-pass sit
    // at the same frequency.
    const auto hi = std::max (lo, clampCrossover (high, sampleRate));
    xoverLo = lo;
    xoverHi = hi;
    computeCrossoverCoefficients();
}

void MultibandEngine::clearFilterStates() noexcept
{
    for (auto& channel : filters)
        for (auto& filter : channel)
            filter.z1 = filter.z2 = 0.0;
}

void MultibandEngine::splitBands (const float* const* input, float* const* low, float* const* mid,
                                  float* const* high, int numChannels, int numSamples) noexcept
{
    // Empty input leaves every filter state as it was.
    if (numChannels < 1 || numSamples < 1)
        return;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Channels past 1 all run through filters[1], whose state then carries from one channel
        // into the next.
        auto& f = filters[ch == 0 ? 0u : 1u];
        const auto* in = input[ch];
        auto* lowOut = low[ch];
        auto* midOut = mid[ch];
        auto* highOut = high[ch];

        for (int j = 0; j < numSamples; ++j)
        {
            const auto x = static_cast<double> (in[j]);
            lowOut[j] = static_cast<float> (f[1].process (f[0].process (x)));
            midOut[j] = static_cast<float> (f[5].process (f[4].process (f[3].process (f[2].process (x)))));
            highOut[j] = static_cast<float> (f[7].process (f[6].process (x)));
        }
    }
}
