#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The signals that are mixed with the coloured audio (the dry input, a band's own split signal)
// must reach the mix as the coloured audio does: through the oversampler up and straight back
// down. With nothing in between, that round trip is a fixed linear filter at the host's rate (the
// same at every rate, as the oversampler's filters scale with it), so it is measured once as an
// impulse response and applied here as a convolution, a fraction of the cost of a second
// oversampler. The same line also gives the input delayed by the reported latency, bit for bit,
// for the bypassed audio.
class RoundTripFilter
{
public:
    // The round trip's impulse response up to where it falls below 3e-8 of its peak, measured by
    // sending a unit impulse through every channel of the given oversampler, which must be
    // initialised for blocks of maximumBlockSize samples; it is left reset. Allocates.
    static std::vector<float> measureResponse (juce::dsp::Oversampling<float>& oversampler, int numChannels,
                                                int maximumBlockSize);

    // Sizes the lines for the response and the channel count and clears them. The response must
    // be longer than the latency. Allocates: call it from prepareToPlay only.
    void prepare (const std::vector<float>& response, int numChannels, int latencyInSamples);

    // Forgets everything the lines hold, as if only silence had come in.
    void reset() noexcept;

    // Replaces every remembered input that is not a finite number by silence, so that a NaN or
    // infinity from the host stops reaching the output once the block that brought it is over.
    void forgetNonFiniteInput() noexcept;

    // Takes the next numSamples samples of one channel and writes, for each, the input through the
    // round trip and the input delayed by the latency; either output may be null (it is then not
    // worked out, while the line still moves on) and either may be the input itself. Any block
    // length works; nothing allocates.
    void process (int channel, const float* input, float* roundTrip, float* delayed, int numSamples) noexcept;

    int getNumTaps() const noexcept { return numTaps; }

private:
    // Samples taken per pass: each pass shifts the history along once.
    static constexpr int chunk = 512;

    std::vector<float> reversedTaps;
    std::vector<std::vector<float>> lines; // per channel: the last numTaps − 1 inputs, then the chunk
    int numTaps = 0;
    int latency = 0;
};
