#pragma once

#include "OversamplerRoundTrip.h"
#include "RoundTripFilter.h"
#include "ZorvaplexAudioProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

namespace testing_helpers
{
    // Sets a parameter in its own units, as the editor or a host automation lane would.
    inline void setParameter (ZorvaplexAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline float rawValue (const ZorvaplexAudioProcessor& processor, const juce::String& id)
    {
        return processor.apvts.getRawParameterValue (id)->load();
    }

    // A sine of the given frequency and peak level, starting at phase 0 at sample index start.
    inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double sampleRate, float level,
                          long long start = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i,
                                  level * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                                        * static_cast<double> (start + i) / sampleRate)));
    }

    inline bool buffersIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                    return false;

        return true;
    }

    // The two buffers one after the other, as one stream.
    inline juce::AudioBuffer<float> joined (const juce::AudioBuffer<float>& first, const juce::AudioBuffer<float>& second)
    {
        juce::AudioBuffer<float> stream (first.getNumChannels(), first.getNumSamples() + second.getNumSamples());
        for (int ch = 0; ch < stream.getNumChannels(); ++ch)
        {
            stream.copyFrom (ch, 0, first, ch, 0, first.getNumSamples());
            stream.copyFrom (ch, first.getNumSamples(), second, ch, 0, second.getNumSamples());
        }
        return stream;
    }

    // What a plain delay by the given number of samples makes of a stream that starts from
    // silence, each sample times the gain (in double, rounded to float), cut to the stream's length.
    inline juce::AudioBuffer<float> delayedCopy (const juce::AudioBuffer<float>& stream, int delay, double gain = 1.0)
    {
        juce::AudioBuffer<float> delayed (stream.getNumChannels(), stream.getNumSamples());
        delayed.clear();
        for (int ch = 0; ch < stream.getNumChannels(); ++ch)
            for (int i = delay; i < stream.getNumSamples(); ++i)
                delayed.setSample (ch, i, static_cast<float> (static_cast<double> (stream.getSample (ch, i - delay)) * gain));
        return delayed;
    }

    // What the three-band path gives with no band coloured: the stream (mono or stereo, from
    // silence) split at the crossovers, each band through the oversampler's round trip as its
    // coloured self takes it, summed in double and times the gain.
    inline juce::AudioBuffer<float> crossoverSumThroughRoundTrips (const juce::AudioBuffer<float>& stream, double sampleRate,
                                                                   double low, double high, double gain = 1.0)
    {
        const auto channels = stream.getNumChannels();
        const auto length = stream.getNumSamples();
        MultibandEngine crossover;
        crossover.prepare (sampleRate);
        crossover.setCrossovers (low, high);

        std::array<juce::AudioBuffer<float>, 3> bands;
        for (auto& band : bands)
            band.setSize (channels, length);
        float* lowBand[2] = { bands[0].getWritePointer (0), channels > 1 ? bands[0].getWritePointer (1) : nullptr };
        float* midBand[2] = { bands[1].getWritePointer (0), channels > 1 ? bands[1].getWritePointer (1) : nullptr };
        float* highBand[2] = { bands[2].getWritePointer (0), channels > 1 ? bands[2].getWritePointer (1) : nullptr };
        crossover.splitBands (stream.getArrayOfReadPointers(), lowBand, midBand, highBand, channels, length);

        for (auto& band : bands)
            band = roundTripCopy (band);

        juce::AudioBuffer<float> sum (channels, length);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                sum.setSample (ch, i, static_cast<float> (((static_cast<double> (bands[0].getSample (ch, i)) + bands[1].getSample (ch, i))
                                                           + bands[2].getSample (ch, i)) * gain));
        return sum;
    }

    // How many samples back the dry signal's round trip still hears: the length of its measured
    // impulse response, less one.
    inline int roundTripMemory()
    {
        using Oversampler = juce::dsp::Oversampling<float>;
        Oversampler oversampler (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        oversampler.initProcessing (512);
        return static_cast<int> (RoundTripFilter::measureResponse (oversampler, 2, 512).size()) - 1;
    }

    // The largest absolute difference between two buffers of the same shape; a NaN on either side
    // counts as infinite.
    inline double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double largest = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto difference = std::abs (static_cast<double> (a.getSample (ch, i)) - static_cast<double> (b.getSample (ch, i)));
                largest = std::isnan (difference) ? std::numeric_limits<double>::infinity() : std::max (largest, difference);
            }
        return largest;
    }

    // The last count samples of every channel of a buffer.
    inline juce::AudioBuffer<float> tail (const juce::AudioBuffer<float>& buffer, int count)
    {
        juce::AudioBuffer<float> end (buffer.getNumChannels(), count);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            end.copyFrom (ch, 0, buffer, ch, buffer.getNumSamples() - count, count);
        return end;
    }

    // Reads everything the editor would take from a FIFO.
    inline std::vector<float> drain (juce::AbstractFifo& fifo, const float* storage)
    {
        std::vector<float> samples;
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
        samples.insert (samples.end(), storage + start1, storage + start1 + size1);
        samples.insert (samples.end(), storage + start2, storage + start2 + size2);
        fifo.finishedRead (size1 + size2);
        return samples;
    }

    // A processor prepared for a mono or stereo layout, as a host would set it up.
    inline void prepare (ZorvaplexAudioProcessor& processor, int channels, double sampleRate, int blockSize)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    inline void process (ZorvaplexAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
} // namespace testing_helpers
