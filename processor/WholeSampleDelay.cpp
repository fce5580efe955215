#include "WholeSampleDelay.h"

void prepareWholeSampleDelay (WholeSampleDelay& delay, int numChannels, int delayInSamples, double sampleRate,
                              int maximumBlockSize)
{
    const auto samples = std::max (0, delayInSamples);
    delay.setMaximumDelayInSamples (samples);
    delay.prepare ({ sampleRate, static_cast<juce::uint32> (std::max (1, maximumBlockSize)),
                     static_cast<juce::uint32> (numChannels) });
    delay.setDelay (static_cast<float> (samples));
}

void delayInPlace (WholeSampleDelay& delay, int channel, float* samples, int numSamples) noexcept
{
    // Each sample enters before the delayed one is read, so a delay of 0 passes the input through.
    for (int j = 0; j < numSamples; ++j)
    {
        delay.pushSample (channel, samples[j]);
        samples[j] = delay.popSample (channel);
    }
}
