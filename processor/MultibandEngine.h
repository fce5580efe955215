#pragma once

#include "BandTypes.h"

#include <array>

// One second-order section in transposed direct form II. A new one passes its input unchanged.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    double process (double x) noexcept
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The three-band part of one block's parameter snapshot.
struct MultibandSettings
{
    std::array<BandSettings, 3> band {};
    double xoverLo = 250.0; // raw "xover_lo", not clamped
    double xoverHi = 4000.0; // raw "xover_hi", not clamped
};

// Fourth-order Linkwitz-Riley crossovers and the three band processors of the three-band mode.
struct MultibandEngine
{
    static constexpr int numStages = 8;
    // No crossover acts above this fraction of the sample rate (19.8 kHz at 44.1 kHz).
    static constexpr double highestCrossoverFraction = 0.45;

    std::array<std::array<Biquad, numStages>, 2> filters {}; // [channel][stage]
    double sampleRate = 48000.0;
    double xoverLo = 250.0;
    double xoverHi = 4000.0;
    std::array<BandProcessor, 3> bands {};
    MultibandSettings settings {};

    // Brings the crossovers to the rate and clears every filter and band state; keeps the last
    // crossover frequencies (held below half the new rate) and settings.
    void prepare (double newSampleRate) noexcept;

    // Recomputes all sixteen filters' coefficients from sampleRate, xoverLo and xoverHi, leaving
    // their states alone.
    void computeCrossoverCoefficients() noexcept;

    // Takes new crossover frequencies: both are held to 20 Hz … 20 kHz and to at most
    // highestCrossoverFraction of the sample rate, and the high one is raised to the low one if it
    // lies below it; then the coefficients are recomputed. States are kept.
    void setCrossovers (double low, double high) noexcept;

    // Splits numSamples samples of numChannels input channels into low, mid and high bands.
    // Channel 0 runs through filters[0], every further channel through filters[1].
    void splitBands (const float* const* input, float* const* low, float* const* mid, float* const* high,
                     int numChannels, int numSamples) noexcept;

    // Clears the crossover states, e.g. after a non-finite value got into them.
    void clearFilterStates() noexcept;
};
