#pragma once

#include "ProcessorTestHelpers.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace multiband_testing
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double twoPi = 6.283185307179586;

    using testing_helpers::process;
    using testing_helpers::rawValue;
    using testing_helpers::setParameter;

    // Lays out mono or stereo buses and prepares the processor, as a host does before playing.
    inline void prepare (ZorvaplexAudioProcessor& processor, int channels, int preparedBlockSize = blockSize)
    {
        testing_helpers::prepare (processor, channels, sampleRate, preparedBlockSize);
    }

    // A signal with energy in all three bands: 80 Hz, 1.2 kHz and 9 kHz, slightly different per
    // channel, starting at sample index start so that consecutive blocks join up.
    inline juce::AudioBuffer<float> testSignal (int channels, int numSamples, long long start = 0, float level = 0.4f)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int ch = 0; ch < channels; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = static_cast<double> (start + i) / sampleRate;
                const auto phase = 0.3 * ch;
                const auto value = std::sin (twoPi * 80.0 * t + phase) + 0.6 * std::sin (twoPi * 1200.0 * t)
                                   + 0.4 * std::sin (twoPi * 9000.0 * t + phase);
                buffer.setSample (ch, i, level * static_cast<float> (value / 2.0));
            }
        }

        return buffer;
    }

    inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return testing_helpers::buffersIdentical (a, b);
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    // A stereo (or mono) processor in three-band mode, fed a continuous test signal block by block.
    struct MultibandRig
    {
        explicit MultibandRig (int channelCount = 2, int preparedBlockSize = blockSize) : channels (channelCount)
        {
            prepare (processor, channels, preparedBlockSize);
            setParameter (processor, "multiband", 1.0f);
        }

        // Processes the next numSamples of the test signal and returns the output.
        juce::AudioBuffer<float> next (int numSamples = blockSize)
        {
            auto buffer = testSignal (channels, numSamples, position);
            position += numSamples;
            process (processor, buffer);
            return buffer;
        }

        // Processes blocks until the total reaches numSamples; returns everything, joined.
        juce::AudioBuffer<float> run (int numSamples, int chunk = blockSize)
        {
            juce::AudioBuffer<float> all (channels, numSamples);

            for (int done = 0; done < numSamples;)
            {
                const auto count = std::min (chunk, numSamples - done);
                const auto block = next (count);

                for (int ch = 0; ch < channels; ++ch)
                    all.copyFrom (ch, done, block, ch, 0, count);

                done += count;
            }

            return all;
        }

        ZorvaplexAudioProcessor processor;
        int channels;
        long long position = 0;
    };
} // namespace multiband_testing
