// Prints the latency that a directly constructed processor reports after prepareToPlay with the
// given sample rate and block size, then the whole-sample part of the latency of an oversampler
// configured like the processor's. The host test compares what the hosted plug-in reports with
// both; it cannot link the processor itself because it carries its own copy of JUCE.
//
// Usage: zorvaplex_latency_probe <sample rate> <block size>
#include "ZorvaplexAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <sample rate> <block size>\n", argv[0]);
        return 2;
    }

    const auto sampleRate = std::atof (argv[1]);
    const auto blockSize = std::atoi (argv[2]);

    const juce::ScopedJuceInitialiser_GUI juce;

    int processorLatency = 0;
    {
        ZorvaplexAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        processorLatency = processor.getLatencySamples();
    }

    juce::dsp::Oversampling<float> oversampler { 2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                 true, false };
    oversampler.initProcessing (static_cast<size_t> (blockSize > 0 ? blockSize : 1));
    const auto oversamplerLatency = static_cast<int> (oversampler.getLatencyInSamples());

    std::printf ("%d %d\n", processorLatency, oversamplerLatency);
    return 0;
}
