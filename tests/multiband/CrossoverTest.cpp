#include "MultibandEngine.h"
#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double pi = 3.141592653589793;

    struct Bands
    {
        std::vector<float> low, mid, high;
    };

    // Runs one channel through the engine's channel-0 filters.
    Bands split (MultibandEngine& engine, const std::vector<float>& input)
    {
        const auto n = input.size();
        Bands out { std::vector<float> (n), std::vector<float> (n), std::vector<float> (n) };
        const float* in[1] = { input.data() };
        float* low[1] = { out.low.data() };
        float* mid[1] = { out.mid.data() };
        float* high[1] = { out.high.data() };
        engine.splitBands (in, low, mid, high, 1, static_cast<int> (n));
        return out;
    }

    // Peak level of the component at frequency over the last window samples (a whole number of cycles).
    double levelAt (const std::vector<float>& signal, double frequency, size_t window)
    {
        std::complex<double> sum;
        const auto start = signal.size() - window;

        for (size_t i = 0; i < window; ++i)
            sum += static_cast<double> (signal[start + i])
                   * std::polar (1.0, -2.0 * pi * frequency * static_cast<double> (i) / rate);

        return 2.0 * std::abs (sum) / static_cast<double> (window);
    }

    // The magnitude of a fourth-order Linkwitz-Riley low-pass or high-pass made by the bilinear
    // transform: Ω is the frequency warped and relative to the corner.
    double warped (double frequency, double corner) { return std::tan (pi * frequency / rate) / std::tan (pi * corner / rate); }
    double lowPass (double f, double corner) { return 1.0 / (1.0 + std::pow (warped (f, corner), 4.0)); }
    double highPass (double f, double corner)
    {
        const auto w4 = std::pow (warped (f, corner), 4.0);
        return w4 / (1.0 + w4);
    }

    MultibandEngine preparedEngine (double lo, double hi)
    {
        MultibandEngine engine;
        engine.prepare (rate);
        engine.setCrossovers (lo, hi);
        return engine;
    }

    bool sameCoefficients (const Biquad& a, const Biquad& b)
    {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
    }
} // namespace

TEST (MultibandCrossover, NewBiquadPassesItsInputUnchanged)
{
    Biquad biquad;
    for (const auto x : { 0.5, -1.25, 3.0e-7, 0.0 })
        EXPECT_EQ (biquad.process (x), x);
}

TEST (MultibandCrossover, SettledDcGoesToTheLowBandOnly)
{
    auto engine = preparedEngine (250.0, 4000.0);
    const auto out = split (engine, std::vector<float> (48000, 0.25f));

    EXPECT_NEAR (out.low.back(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (out.mid.back(), 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.high.back(), 0.0f, 1.0e-6f);
}

struct SineCase
{
    double frequency, lo, hi;
};

class MultibandCrossoverSine : public ::testing::TestWithParam<SineCase>
{
};

// A sine comes out of each band at the level the fourth-order slopes give: full level well inside
// its own band, -6 dB at a crossover, and 24 dB per octave of attenuation outside.
TEST_P (MultibandCrossoverSine, EachBandHasTheLinkwitzRileyMagnitude)
{
    const auto [frequency, lo, hi] = GetParam();
    auto engine = preparedEngine (lo, hi);

    const size_t window = 9600; // 0.2 s: whole cycles of every test frequency
    std::vector<float> input (48000 + window);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (0.5 * std::sin (2.0 * pi * frequency * static_cast<double> (i) / rate));

    const auto out = split (engine, input);
    const auto expectedLow = 0.5 * lowPass (frequency, lo);
    const auto expectedMid = 0.5 * highPass (frequency, lo) * lowPass (frequency, hi);
    const auto expectedHigh = 0.5 * highPass (frequency, hi);

    EXPECT_NEAR (levelAt (out.low, frequency, window), expectedLow, 0.01 * expectedLow + 2.0e-6);
    EXPECT_NEAR (levelAt (out.mid, frequency, window), expectedMid, 0.01 * expectedMid + 2.0e-6);
    EXPECT_NEAR (levelAt (out.high, frequency, window), expectedHigh, 0.01 * expectedHigh + 2.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Frequencies, MultibandCrossoverSine,
                          ::testing::Values (SineCase { 50.0, 250.0, 4000.0 },    // inside the low band
                                             SineCase { 1000.0, 250.0, 4000.0 },  // inside the mid band
                                             SineCase { 16000.0, 250.0, 4000.0 }, // inside the high band
                                             SineCase { 250.0, 250.0, 4000.0 },   // at the low crossover
                                             SineCase { 4000.0, 250.0, 4000.0 },  // at the high crossover
                                             SineCase { 500.0, 250.0, 4000.0 },   // an octave above the low one
                                             SineCase { 2000.0, 600.0, 1500.0 }));

TEST (MultibandCrossover, BothChannelsShareCoefficientsAndRunIndependently)
{
    auto engine = preparedEngine (333.0, 2500.0);

    for (size_t stage = 0; stage < 8; ++stage)
        EXPECT_TRUE (sameCoefficients (engine.filters[0][stage], engine.filters[1][stage])) << "stage " << stage;

    // The same input on both channels gives the same bands on both.
    const int n = 2048;
    std::vector<float> input (n);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (std::sin (0.013 * static_cast<double> (i)) + 0.3 * std::sin (0.9 * static_cast<double> (i)));

    std::vector<std::vector<float>> outputs (6, std::vector<float> (n));
    const float* in[2] = { input.data(), input.data() };
    float* low[2] = { outputs[0].data(), outputs[1].data() };
    float* mid[2] = { outputs[2].data(), outputs[3].data() };
    float* high[2] = { outputs[4].data(), outputs[5].data() };
    engine.splitBands (in, low, mid, high, 2, n);

    EXPECT_EQ (outputs[0], outputs[1]);
    EXPECT_EQ (outputs[2], outputs[3]);
    EXPECT_EQ (outputs[4], outputs[5]);
}

TEST (MultibandCrossover, AMonoSplitLeavesTheSecondChannelsFiltersAlone)
{
    auto engine = preparedEngine (250.0, 4000.0);
    split (engine, std::vector<float> (256, 0.7f));

    for (const auto& filter : engine.filters[1])
    {
        EXPECT_EQ (filter.z1, 0.0);
        EXPECT_EQ (filter.z2, 0.0);
    }
    EXPECT_NE (engine.filters[0][0].z1, 0.0);
}

TEST (MultibandCrossover, NoChannelsOrNoSamplesDoNothing)
{
    auto engine = preparedEngine (250.0, 4000.0);
    float sample = 0.5f, low = 9.0f, mid = 9.0f, high = 9.0f;
    const float* in[1] = { &sample };
    float* lowOut[1] = { &low };
    float* midOut[1] = { &mid };
    float* highOut[1] = { &high };

    engine.splitBands (in, lowOut, midOut, highOut, 0, 1);
    engine.splitBands (in, lowOut, midOut, highOut, 1, 0);

    EXPECT_EQ (low, 9.0f);
    EXPECT_EQ (mid, 9.0f);
    EXPECT_EQ (high, 9.0f);
    EXPECT_EQ (engine.filters[0][0].z1, 0.0);
}

struct ClampCase
{
    double lo, hi, expectedLo, expectedHi;
};

class MultibandCrossoverClamp : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P (MultibandCrossoverClamp, FrequenciesAreHeldInRangeAndInOrder)
{
    const auto c = GetParam();
    auto engine = preparedEngine (c.lo, c.hi);

    EXPECT_EQ (engine.xoverLo, c.expectedLo);
    EXPECT_EQ (engine.xoverHi, c.expectedHi);

    // The coefficients are those of the clamped frequencies.
    MultibandEngine reference;
    reference.xoverLo = c.expectedLo;
    reference.xoverHi = c.expectedHi;
    reference.computeCrossoverCoefficients();

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t stage = 0; stage < 8; ++stage)
            EXPECT_TRUE (sameCoefficients (engine.filters[ch][stage], reference.filters[ch][stage]))
                << "channel " << ch << " stage " << stage;
}

INSTANTIATE_TEST_SUITE_P (Cases, MultibandCrossoverClamp,
                          ::testing::Values (ClampCase { 10.0, 4000.0, 20.0, 4000.0 },
                                             ClampCase { 250.0, 30000.0, 250.0, 20000.0 },
                                             ClampCase { 30000.0, 40000.0, 20000.0, 20000.0 },
                                             ClampCase { 1000.0, 500.0, 1000.0, 1000.0 },
                                             ClampCase { -100.0, 10.0, 20.0, 20.0 },
                                             ClampCase { 20.0, 20000.0, 20.0, 20000.0 }));

TEST (MultibandCrossover, NewFrequenciesKeepTheFilterStates)
{
    auto engine = preparedEngine (250.0, 4000.0);
    split (engine, std::vector<float> (100, 0.3f));
    const auto before = engine.filters;

    engine.setCrossovers (400.0, 6000.0);

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t stage = 0; stage < 8; ++stage)
        {
            EXPECT_EQ (engine.filters[ch][stage].z1, before[ch][stage].z1);
            EXPECT_EQ (engine.filters[ch][stage].z2, before[ch][stage].z2);
        }
    EXPECT_NE (engine.filters[0][0].b0, before[0][0].b0);
}

TEST (MultibandCrossover, PrepareClearsStatesAndKeepsFrequenciesAndSettings)
{
    auto engine = preparedEngine (400.0, 6000.0);
    engine.bands[1].settings.drive = 17.0f;
    engine.bands[2].channels[1].dcPrevOutput = 0.5;
    engine.bands[0].channels[0].holdCount = 3;
    engine.settings.xoverLo = 400.0;
    split (engine, std::vector<float> (100, 0.3f));

    engine.prepare (44100.0);

    EXPECT_EQ (engine.sampleRate, 44100.0);
    EXPECT_EQ (engine.xoverLo, 400.0);
    EXPECT_EQ (engine.xoverHi, 6000.0);
    EXPECT_EQ (engine.settings.xoverLo, 400.0);
    EXPECT_EQ (engine.bands[1].settings.drive, 17.0f);

    for (const auto& channel : engine.filters)
        for (const auto& filter : channel)
        {
            EXPECT_EQ (filter.z1, 0.0);
            EXPECT_EQ (filter.z2, 0.0);
        }

    for (const auto& band : engine.bands)
    {
        EXPECT_EQ (band.sampleRate, 44100.0);
        for (const auto& state : band.channels)
        {
            EXPECT_EQ (state.dcPrevOutput, 0.0);
            EXPECT_EQ (state.holdCount, 0);
        }
    }

    // The coefficients follow the new rate.
    MultibandEngine reference;
    reference.sampleRate = 44100.0;
    reference.xoverLo = 400.0;
    reference.xoverHi = 6000.0;
    reference.computeCrossoverCoefficients();
    EXPECT_TRUE (sameCoefficients (engine.filters[1][5], reference.filters[1][5]));

    engine.prepare (-1.0);
    for (const auto& band : engine.bands)
        EXPECT_EQ (band.sampleRate, 48000.0);
}

namespace
{
    using testing_helpers::setParameter;

    // The highest value a parameter takes.
    float maximumOf (ZorvaplexAudioProcessor& processor, const juce::String& id)
    {
        return processor.apvts.getParameter (id)->getNormalisableRange().end;
    }

    // A stereo processor at the given rate in three-band mode, both crossovers at the top of their
    // range, every band passing only its dry split at unit gain, all of it mixed in: what comes out
    // is the three crossover outputs summed.
    void setUpUncolouredBandsAtTheHighestCrossovers (ZorvaplexAudioProcessor& processor, double hostRate)
    {
        testing_helpers::prepare (processor, 2, hostRate, 512);
        setParameter (processor, "multiband", 1.0f);
        setParameter (processor, "mix", 100.0f);
        setParameter (processor, "output", 0.0f);
        setParameter (processor, "xover_lo", maximumOf (processor, "xover_lo"));
        setParameter (processor, "xover_hi", maximumOf (processor, "xover_hi"));
        for (const auto* band : { "band0_", "band1_", "band2_" })
        {
            setParameter (processor, juce::String (band) + "amount", 0.0f);
            setParameter (processor, juce::String (band) + "output", 0.0f);
        }
    }

    // Runs samples through the processor in blocks of 512; returns the left channel.
    std::vector<float> render (ZorvaplexAudioProcessor& processor, const std::vector<float>& input)
    {
        std::vector<float> output;
        for (size_t start = 0; start < input.size(); start += 512)
        {
            const auto count = static_cast<int> (std::min<size_t> (512, input.size() - start));
            juce::AudioBuffer<float> buffer (2, count);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, count);
            testing_helpers::process (processor, buffer);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
        }
        return output;
    }
} // namespace

class MultibandCrossoverAtLowRates : public ::testing::TestWithParam<double>
{
};

// Both crossovers at the top of their range (800 Hz and 10 kHz) are beyond, or close to, half of a
// low host rate. Each acts at most at highestCrossoverFraction of the rate instead, so the filters
// stay stable (noise comes out finite, its peaks no higher than an all-pass makes them) and the
// bands still sum to the input: their sum's magnitude response is flat up to that fraction of the
// rate. At 44.1 kHz and above the crossovers are the parameters' own values.
TEST_P (MultibandCrossoverAtLowRates, CrossoversStayBelowHalfTheRateAndTheBandsStillSumToTheInput)
{
    const auto hostRate = GetParam();

    ZorvaplexAudioProcessor processor;
    setUpUncolouredBandsAtTheHighestCrossovers (processor, hostRate);
    const auto limit = MultibandEngine::highestCrossoverFraction * hostRate;

    // Three seconds of loud white noise.
    juce::Random random (20261214);
    std::vector<float> noise (static_cast<size_t> (3.0 * hostRate));
    double inputPeak = 0.0;
    for (auto& sample : noise)
    {
        sample = 0.79f * (2.0f * random.nextFloat() - 1.0f);
        inputPeak = std::max (inputPeak, std::abs (static_cast<double> (sample)));
    }

    double outputPeak = 0.0;
    for (const auto sample : render (processor, noise))
    {
        ASSERT_TRUE (std::isfinite (sample));
        outputPeak = std::max (outputPeak, std::abs (static_cast<double> (sample)));
    }
    // The round trip's steep filter and the all-pass phase of the band sum lift the peaks of white
    // noise to a little over twice its own.
    EXPECT_LT (outputPeak, 3.0 * inputPeak);

    const auto& engine = processor.getMultibandEngine();
    EXPECT_EQ (engine.xoverLo, std::min (800.0, limit));
    EXPECT_EQ (engine.xoverHi, std::min (10000.0, limit));
    if (hostRate >= 44100.0)
    {
        EXPECT_EQ (engine.xoverLo, static_cast<double> (maximumOf (processor, "xover_lo")));
        EXPECT_EQ (engine.xoverHi, static_cast<double> (maximumOf (processor, "xover_hi")));
    }

    // The impulse response of a fresh processor, and its magnitude from 20 Hz up to the limit.
    ZorvaplexAudioProcessor fresh;
    setUpUncolouredBandsAtTheHighestCrossovers (fresh, hostRate);
    std::vector<float> impulse (16384, 0.0f);
    impulse[0] = 0.5f;
    const auto response = render (fresh, impulse);

    double largestDeviation = 0.0;
    for (auto frequency = 20.0; frequency <= limit; frequency *= 1.05)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < response.size(); ++i)
            sum += static_cast<double> (response[i]) * std::polar (1.0, -2.0 * pi * frequency * static_cast<double> (i) / hostRate);

        const auto decibels = 20.0 * std::log10 (std::abs (sum) / 0.5);
        largestDeviation = std::max (largestDeviation, std::abs (decibels));
    }

    std::cout << "[          ] " << hostRate << " Hz: crossovers " << engine.xoverLo << " / " << engine.xoverHi
              << " Hz, noise peak " << outputPeak << " (input " << inputPeak << "), band sum within "
              << largestDeviation << " dB\n";
    EXPECT_LT (largestDeviation, 0.5);
}

INSTANTIATE_TEST_SUITE_P (Rates, MultibandCrossoverAtLowRates,
                          ::testing::Values (8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0),
                          [] (const auto& instance) { return std::to_string (static_cast<int> (instance.param)); });
