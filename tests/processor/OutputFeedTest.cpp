// The level that the window's output lane is fed: one sample per output frame, the mean of the
// channels the block left in the host's buffer, in both modes.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_helpers;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    // Different content in each channel: a low, loud sine on the left and a higher, quieter one
    // that starts off-phase on the right, so that their sum and their mean are far apart.
    void fillChannels (juce::AudioBuffer<float>& buffer, long long start)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (start + i) / rate;
            buffer.setSample (0, i, 0.6f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));

            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, i, 0.3f * static_cast<float> (std::cos (2.0 * juce::MathConstants<double>::pi * 1370.0 * t)));
        }
    }
} // namespace

TEST (OutputFeed, IsTheMeanOfTheOutputChannelsInBothModes)
{
    struct Case
    {
        int channels;
        bool multiband;
    };

    const Case cases[] { { 2, false }, { 2, true }, { 1, false }, { 1, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.channels << " channel(s), " << (c.multiband ? "three bands" : "single band"));

        ZorvaplexAudioProcessor processor;
        prepare (processor, c.channels, rate, blockSize);
        setParameter (processor, "multiband", c.multiband ? 1.0f : 0.0f);
        setParameter (processor, "bypass", 0.0f);
        for (const auto* id : { "amount", "band0_amount", "band1_amount", "band2_amount" })
            setParameter (processor, id, 100.0f);
        setParameter (processor, "mix", 100.0f);

        double largestMean = 0.0;
        double largestChannelDifference = 0.0;

        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> buffer (c.channels, blockSize);
            fillChannels (buffer, static_cast<long long> (block) * blockSize);
            process (processor, buffer);

            const auto fed = drain (processor.outputFifo, processor.outputFifoBuffer.data());
            ASSERT_EQ (fed.size(), static_cast<size_t> (blockSize)) << "block " << block;

            for (int i = 0; i < blockSize; ++i)
            {
                const auto left = static_cast<double> (buffer.getSample (0, i));
                const auto right = c.channels == 2 ? static_cast<double> (buffer.getSample (1, i)) : left;
                const auto mean = (left + right) / 2.0;

                // Each channel is divided and added in float: a few roundings of the larger one.
                const auto tolerance = 4.0 * std::numeric_limits<float>::epsilon() * std::max (std::abs (left), std::abs (right));
                ASSERT_NEAR (fed[static_cast<size_t> (i)], mean, tolerance) << "block " << block << ", sample " << i;

                largestMean = std::max (largestMean, std::abs (mean));
                largestChannelDifference = std::max (largestChannelDifference, std::abs (left - right));
            }
        }

        // The comparison means something only if the output is loud and, in stereo, unequal.
        EXPECT_GT (largestMean, 0.1);
        if (c.channels == 2)
        {
            EXPECT_GT (largestChannelDifference, 0.1);
        }
    }
}
