#pragma once

#include "RoundTripKernels.h"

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

    // Sizes the lines for the response and the channel count and clears them, and takes the
    // convolution for the instruction set the processor runs (VectorDispatch.h). The response must
    // be longer than the latency; a latency of 0 suits lines whose delayed output is never asked
    // for. Allocates: call it from prepareToPlay only.
    void prepare (const std::vector<float>& response, int numChannels, int latencyInSamples);

    // Forgets everything the lines hold, as if only silence had come in.
    void reset() noexcept;

    // Takes the next numSamples samples of one channel and writes, for each, the input through the
    // round trip and the input delayed by the latency; either output may be null (it is then not
    // worked out, while the line still moves on) and either may be the input itself. The delayed
    // input is the input bit for bit, NaN and infinity included; the round trip takes a sample
    // that is not a finite number as silence, so that a NaN or infinity from the host never rings
    // on in it. Any block length works; nothing allocates.
    void process (int channel, const float* input, float* roundTrip, float* delayed, int numSamples) noexcept;

    int getNumTaps() const noexcept { return numTaps; }

    // The convolution's instruction set: "AVX-512", "AVX2", "SSE4" or "per sample".
    const char* getKernelName() const noexcept { return kernel.name; }

private:
    // Samples taken per pass. A line holds the history and room for this many more after it; the
    // history is moved back to the front only when the room is used up, not on every call.
    static constexpr int room = 2048;

    struct Line
    {
        std::vector<float> samples; // the round trip's input: numTaps − 1 of history, then room
        int end = 0;                // one past the newest sample
        std::vector<float> raw;     // the last `latency` inputs as received, a ring
        int rawPosition = 0;        // the oldest of them
    };

    round_trip::kernels::Convolver kernel = round_trip::kernels::convolver();
    std::vector<float> reversedTaps;
    std::vector<Line> lines;
    int numTaps = 0;
    int latency = 0;
};
