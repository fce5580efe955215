#pragma once

#include <juce_dsp/juce_dsp.h>

// A plain delay by a whole number of samples, one line per channel: what goes in comes out
// unchanged, that many samples later. It holds the signals that skip the oversampler (the dry
// input, a band's own split signal) in step with the oversampled ones, which arrive late by the
// reported latency.
using WholeSampleDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>;

// Sizes the lines for the delay and clears them. Allocates: call it from prepareToPlay only.
void prepareWholeSampleDelay (WholeSampleDelay& delay, int numChannels, int delayInSamples, double sampleRate,
                              int maximumBlockSize);

// Replaces the samples of one channel, in place, by those that entered its line the delay earlier.
void delayInPlace (WholeSampleDelay& delay, int channel, float* samples, int numSamples) noexcept;
