// The filter that stands in for the oversampler's round trip, checked against a real round trip
// of the processor's oversampler configuration, and the delayed input it gives alongside.
#include "ProcessorTestHelpers.h"
#include "RoundTripFilter.h"
#include "RoundTripKernels.h"
#include "VectorDispatch.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <random>

using namespace testing_helpers;

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    std::vector<float> measuredResponse (int maximumBlockSize = 512)
    {
        Oversampler spare (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        spare.initProcessing (static_cast<size_t> (maximumBlockSize));
        return RoundTripFilter::measureResponse (spare, 2, maximumBlockSize);
    }

    std::uint32_t bitsOf (float value)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    int latencyOfTheOversampler()
    {
        Oversampler spare (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        return static_cast<int> (spare.getLatencyInSamples());
    }

    juce::AudioBuffer<float> fullScaleNoise (int channels, int length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        juce::AudioBuffer<float> noise (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                noise.setSample (ch, i, uniform (random));
        return noise;
    }

    // Runs a stream through the filter in blocks of random sizes from 1 to maxBlock, giving the
    // round trip and the delayed input of every sample.
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> filterInBlocks (RoundTripFilter& filter,
                                                                                 const juce::AudioBuffer<float>& stream,
                                                                                 int maxBlock, unsigned seed)
    {
        auto roundTrip = stream;
        auto delayed = stream;
        std::mt19937 random (seed);

        for (int start = 0; start < stream.getNumSamples();)
        {
            const auto n = std::min (1 + static_cast<int> (random() % static_cast<unsigned> (maxBlock)), stream.getNumSamples() - start);
            for (int ch = 0; ch < stream.getNumChannels(); ++ch)
                filter.process (ch, stream.getReadPointer (ch, start), roundTrip.getWritePointer (ch, start),
                                delayed.getWritePointer (ch, start), n);
            start += n;
        }

        return { roundTrip, delayed };
    }
} // namespace

TEST (RoundTripFilter, ResponseIsTheOversamplersRoundTripAndDiesAwayWithinAFewHundredSamples)
{
    const auto response = measuredResponse();
    const auto latency = latencyOfTheOversampler();

    // Its peak sits at the latency, its taps sum to unity gain at DC, and it is the same however
    // the measurement was cut into blocks.
    ASSERT_GT (response.size(), static_cast<size_t> (latency + 1));
    EXPECT_LT (response.size(), 400u);
    const auto peak = std::max_element (response.begin(), response.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_NEAR (static_cast<double> (peak - response.begin()), latency, 1.0);
    double sum = 0.0;
    for (auto tap : response)
        sum += static_cast<double> (tap);
    EXPECT_NEAR (sum, 1.0, 1.0e-5);
    for (const int pieces : { 1, 37 })
    {
        // Cut differently, the float arithmetic rounds a little differently, which may move the
        // cut-off by a tap or two in the tail, far below anything audible.
        const auto again = measuredResponse (pieces);
        EXPECT_NEAR (static_cast<double> (again.size()), static_cast<double> (response.size()), 4.0);
        for (size_t i = 0; i < std::min (again.size(), response.size()); ++i)
            EXPECT_NEAR (again[i], response[i], 2.0e-7f) << "tap " << i << ", measured in pieces of " << pieces;
    }
}

// The heart of the matter: on full-scale noise, in blocks of any size, mono and stereo, the filter
// gives what a real round trip gives, and the delayed input bit for bit.
TEST (RoundTripFilter, MatchesARealRoundTripAndDelaysTheInputExactly)
{
    const auto response = measuredResponse();
    const auto latency = latencyOfTheOversampler();
    double largest = 0.0;

    for (const int channels : { 1, 2 })
        for (const int maxBlock : { 1, 7, 512, 1500 })
        {
            SCOPED_TRACE (::testing::Message() << channels << " channels, blocks up to " << maxBlock);
            RoundTripFilter filter;
            filter.prepare (response, 2, latency);

            const auto noise = fullScaleNoise (channels, 12000, static_cast<unsigned> (maxBlock + channels));
            const auto [roundTrip, delayed] = filterInBlocks (filter, noise, maxBlock, static_cast<unsigned> (maxBlock));

            const auto difference = largestDifference (roundTrip, roundTripCopy (noise));
            largest = std::max (largest, difference);
            EXPECT_LE (difference, 1.0e-6);
            EXPECT_TRUE (buffersIdentical (delayed, delayedCopy (noise, latency)));
        }

    RecordProperty ("largestDeviation", ::testing::PrintToString (largest));
    std::cout << "largest deviation from a real round trip on full-scale noise: " << largest << "\n";
}

TEST (RoundTripFilter, ResetForgetsTheHistoryAndAnUnpreparedChannelGivesSilence)
{
    const auto response = measuredResponse();
    RoundTripFilter filter;
    filter.prepare (response, 1, latencyOfTheOversampler());

    const auto noise = fullScaleNoise (1, 600, 3);
    filterInBlocks (filter, noise, 600, 1);
    filter.reset();

    RoundTripFilter fresh;
    fresh.prepare (response, 1, latencyOfTheOversampler());
    const auto afterReset = filterInBlocks (filter, noise, 600, 2);
    const auto fromFresh = filterInBlocks (fresh, noise, 600, 2);
    EXPECT_TRUE (buffersIdentical (afterReset.first, fromFresh.first));
    EXPECT_TRUE (buffersIdentical (afterReset.second, fromFresh.second));

    // Channel 1 was never prepared.
    std::vector<float> in (64, 0.5f), out (64, 1.0f), delayed (64, 1.0f);
    filter.process (1, in.data(), out.data(), delayed.data(), 64);
    EXPECT_EQ (out, std::vector<float> (64, 0.0f));
    EXPECT_EQ (delayed, std::vector<float> (64, 0.0f));
}

// Every instruction set this machine has gives the plain loop's sums, over every length of a
// tile's tail, so a machine with fewer of them hears the same. And an output comes out bit for bit
// the same whether it is worked out in a wide tile, a narrow one or on its own, so the output does
// not depend on how the host cuts the audio into blocks.
TEST (RoundTripFilter, EveryInstructionSetAgreesWithThePlainLoop)
{
    using vector_dispatch::Level;
    const auto response = measuredResponse();
    std::mt19937 random (11);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    // The measured response, and a shorter one that fills no whole stretch or vector at its end.
    for (const auto numTaps : { response.size(), size_t { 100 } })
    {
        SCOPED_TRACE (::testing::Message() << numTaps << " taps");
        const std::vector<float> taps (response.rend() - static_cast<std::ptrdiff_t> (numTaps), response.rend());

        // Past two wide AVX-512 tiles, a narrow one and a few single outputs.
        constexpr size_t maxCount = 150;
        std::vector<float> line (maxCount + taps.size() - 1 + round_trip::kernels::linePadding);
        for (auto& sample : line)
            sample = static_cast<float> (uniform (random));

        for (const auto level : { Level::avx512, Level::avx2, Level::sse4, Level::none })
        {
            if (! vector_dispatch::supports (level))
                continue;

            SCOPED_TRACE (vector_dispatch::nameOf (level));
            vector_dispatch::limitLevel (level);
            const auto convolve = round_trip::kernels::convolver().convolve;

            std::vector<float> whole (maxCount);
            convolve (line.data(), taps.data(), taps.size(), whole.data(), maxCount);

            for (size_t count = 1; count <= maxCount; ++count)
            {
                std::vector<float> expected (count), actual (count + 1, 42.0f), fromLater (count);
                round_trip::kernels::convolvePerSample (line.data(), taps.data(), taps.size(), expected.data(), count);
                convolve (line.data(), taps.data(), taps.size(), actual.data(), count);

                for (size_t j = 0; j < count; ++j)
                {
                    ASSERT_NEAR (actual[j], expected[j], 4.0e-7) << "count " << count << ", sample " << j;
                    ASSERT_EQ (bitsOf (actual[j]), bitsOf (whole[j])) << "count " << count << ", sample " << j;
                }
                ASSERT_EQ (actual[count], 42.0f) << "wrote past the end, count " << count;

                // The same outputs, starting further along the line.
                const auto offset = maxCount - count;
                convolve (line.data() + offset, taps.data(), taps.size(), fromLater.data(), count);
                for (size_t j = 0; j < count; ++j)
                    ASSERT_EQ (bitsOf (fromLater[j]), bitsOf (whole[offset + j])) << "count " << count << ", sample " << j;
            }
        }
    }

    vector_dispatch::limitLevel (Level::avx512);
}

// The round trip keeps the level of everything in the audio band and, like the coloured audio,
// falls off only just below half the rate: a dry signal through it sounds like the input.
TEST (RoundTripFilter, IsFlatThroughTheAudioBandAndFiltersAboveIt)
{
    const auto response = measuredResponse();

    auto levelAt = [&] (double fractionOfRate)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < response.size(); ++i)
            sum += static_cast<double> (response[i]) * std::polar (1.0, -juce::MathConstants<double>::twoPi * fractionOfRate * static_cast<double> (i));
        return juce::Decibels::gainToDecibels (std::abs (sum), -300.0);
    };

    // Up to 0.46 of the rate (22 kHz at 48 kHz, 20.3 kHz at 44.1 kHz) within 0.01 dB.
    for (int step = 0; step <= 92; ++step)
        EXPECT_NEAR (levelAt (step * 0.005), 0.0, 0.01) << step * 0.005 << " of the rate";

    // The last stretch below half the rate is the oversampler's transition band.
    EXPECT_LT (levelAt (0.495), -0.5);
}
