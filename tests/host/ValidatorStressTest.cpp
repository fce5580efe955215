// The abuse a plug-in validator puts a processor through, run on the processor directly so that
// thousands of blocks stay cheap: every common sample rate, block sizes from 1 sample to the
// prepared size, random parameter changes on every block, processing resumed after
// releaseResources without a new prepareToPlay, and preparing again at other rates. For normal
// input the output must stay finite and free of subnormal numbers.
#include "ZorvaplexAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
    // Programme-like material with the awkward parts a validator feeds: loud tones and noise,
    // full-scale square bursts, a DC step, near-silence and true silence (where filter tails
    // decay towards the subnormal range).
    float stressSample (juce::int64 n, double sampleRate, juce::Random& random)
    {
        const auto t = static_cast<double> (n) / sampleRate;
        const auto section = (n / 4096) % 6;
        const auto tone = std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);

        switch (section)
        {
            case 0: return static_cast<float> (0.5 * tone + 0.1 * (random.nextDouble() - 0.5));
            case 1: return tone >= 0.0 ? 1.0f : -1.0f;
            case 2: return 0.0f;
            case 3: return static_cast<float> (1.0e-6 * tone);
            case 4: return 0.75f;
            default: return static_cast<float> (2.0 * (random.nextDouble() - 0.5));
        }
    }

    // Counts output samples that are not finite or are subnormal.
    int countBadSamples (const juce::AudioBuffer<float>& buffer)
    {
        int bad = 0;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto category = std::fpclassify (buffer.getSample (ch, i));

                if (category == FP_NAN || category == FP_INFINITE || category == FP_SUBNORMAL)
                    ++bad;
            }

        return bad;
    }

    int truncatedOversamplerLatency (int blockSize)
    {
        juce::dsp::Oversampling<float> reference { 2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                   true, false };
        reference.initProcessing (static_cast<size_t> (blockSize));
        return static_cast<int> (reference.getLatencyInSamples());
    }

    // Feeds the processor blocks of random size (1 and the maximum first) with every parameter
    // set to a random value before each block, and checks every output block. Returns the
    // number of blocks that failed.
    class Validator
    {
    public:
        explicit Validator (juce::int64 seed) : random (seed) {}

        // Material from stressSample, or silence when `silent` is set.
        bool silent = false;

        int run (ZorvaplexAudioProcessor& processor, double sampleRate, int maximumBlockSize, int numBlocks)
        {
            const auto numChannels = processor.getTotalNumInputChannels();
            juce::AudioBuffer<float> buffer (numChannels, maximumBlockSize);
            juce::MidiBuffer midi;
            int failedBlocks = 0;

            for (int block = 0; block < numBlocks; ++block)
            {
                const auto size = block == 0 ? 1
                                : block == 1 ? maximumBlockSize
                                             : random.nextInt ({ 1, maximumBlockSize + 1 });

                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());

                buffer.setSize (numChannels, size, false, false, true);

                for (int i = 0; i < size; ++i)
                {
                    const auto sample = silent ? 0.0f : stressSample (position + i, sampleRate, random);

                    for (int ch = 0; ch < numChannels; ++ch)
                        buffer.setSample (ch, i, ch == 0 ? sample : -0.5f * sample);
                }

                position += size;
                processor.processBlock (buffer, midi);

                const auto meter = processor.colourMeter.load();

                if (countBadSamples (buffer) != 0 || ! std::isfinite (meter) || meter < 0.0f || meter > 1.0f)
                {
                    if (failedBlocks == 0)
                        ADD_FAILURE() << "first bad block: " << block << " (" << size << " samples, " << sampleRate
                                      << " Hz)";

                    ++failedBlocks;
                }
            }

            return failedBlocks;
        }

    private:
        juce::Random random;
        juce::int64 position = 0;
    };

    struct RateCase
    {
        double sampleRate;
        int maximumBlockSize;
        bool mono;
    };

    void PrintTo (const RateCase& rate, std::ostream* out)
    {
        *out << rate.sampleRate << " Hz, blocks up to " << rate.maximumBlockSize << (rate.mono ? ", mono" : ", stereo");
    }

    class ValidatorStress : public ::testing::TestWithParam<RateCase>
    {
    };
} // namespace

TEST_P (ValidatorStress, StaysFiniteAndNormalThroughRandomBlocksAndRestarts)
{
    const auto [sampleRate, maximumBlockSize, mono] = GetParam();
    ZorvaplexAudioProcessor processor;

    if (mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        ASSERT_TRUE (processor.setBusesLayout (layout));
    }

    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);
    EXPECT_EQ (processor.getLatencySamples(), truncatedOversamplerLatency (maximumBlockSize));
    EXPECT_GT (processor.getLatencySamples(), 0);

    // Two thousand blocks, or about a million samples for the long ones.
    const auto numBlocks = std::min (2000, 1000000 / maximumBlockSize);
    Validator validator (static_cast<juce::int64> (sampleRate) + maximumBlockSize);
    EXPECT_EQ (validator.run (processor, sampleRate, maximumBlockSize, numBlocks), 0);

    // Hosts stop and start again without preparing: the buffers stay sized.
    processor.releaseResources();
    EXPECT_EQ (validator.run (processor, sampleRate, maximumBlockSize, numBlocks / 2), 0);

    // Three seconds of silence: every filter tail decays through the range where float and
    // double samples turn subnormal (the 10 Hz DC blocker alone needs about 1.4 s to get there).
    validator.silent = true;
    const auto silentBlocks = static_cast<int> (3.0 * sampleRate) / (maximumBlockSize / 2 + 1);
    EXPECT_EQ (validator.run (processor, sampleRate, maximumBlockSize, silentBlocks), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          ValidatorStress,
                          ::testing::Values (RateCase { 44100.0, 512, false },
                                             RateCase { 48000.0, 1024, false },
                                             RateCase { 96000.0, 256, true },
                                             RateCase { 192000.0, 2048, false }),
                          [] (const ::testing::TestParamInfo<RateCase>& rate)
                          {
                              return std::to_string (static_cast<int> (rate.param.sampleRate)) + "Hz_"
                                   + std::to_string (rate.param.maximumBlockSize)
                                   + (rate.param.mono ? "_mono" : "_stereo");
                          });

// A validator prepares one instance again and again, at other rates and for other block sizes
// (down to blocks of a single sample), with releaseResources in between or not.
TEST (ValidatorStressOneInstance, PreparesAgainAtOtherRatesAndBlockSizes)
{
    ZorvaplexAudioProcessor processor;
    Validator validator (99);

    struct Preparation
    {
        double sampleRate;
        int maximumBlockSize;
        bool releaseFirst;
    };

    const Preparation preparations[] = {
        { 192000.0, 4096, false }, { 44100.0, 64, true },  { 96000.0, 1, false },
        { 48000.0, 480, true },    { 44100.0, 2048, false }, { 192000.0, 32, true },
    };

    int latency = -1;

    for (const auto& p : preparations)
    {
        SCOPED_TRACE (std::to_string (p.sampleRate) + " Hz, " + std::to_string (p.maximumBlockSize));

        if (p.releaseFirst)
            processor.releaseResources();

        processor.setRateAndBufferSizeDetails (p.sampleRate, p.maximumBlockSize);
        processor.prepareToPlay (p.sampleRate, p.maximumBlockSize);

        // The oversampler's delay in host samples does not depend on the rate or block size.
        if (latency < 0)
            latency = processor.getLatencySamples();

        EXPECT_EQ (processor.getLatencySamples(), latency);
        EXPECT_EQ (processor.getLatencySamples(), truncatedOversamplerLatency (p.maximumBlockSize));
        EXPECT_EQ (validator.run (processor, p.sampleRate, p.maximumBlockSize, p.maximumBlockSize == 1 ? 2000 : 60), 0);
    }
}
