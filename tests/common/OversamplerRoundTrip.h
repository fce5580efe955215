// The reference for every dry signal: what the plug-in's oversampler makes of a signal sent up and
// straight back down, with nothing in between.
#pragma once

#include <juce_dsp/juce_dsp.h>

namespace testing_helpers
{
    // What an oversampler of the processor's configuration (sixteen times, polyphase IIR half-band
    // filters, no integer latency) makes of a stream that starts from silence, sent up and
    // straight back down, each sample times the gain (in double, rounded to float).
    inline juce::AudioBuffer<float> roundTripCopy (const juce::AudioBuffer<float>& stream, double gain = 1.0)
    {
        using Oversampler = juce::dsp::Oversampling<float>;
        Oversampler oversampler (static_cast<size_t> (stream.getNumChannels()), 4,
                                 Oversampler::filterHalfBandPolyphaseIIR, true, false);
        oversampler.initProcessing (static_cast<size_t> (stream.getNumSamples()));
        oversampler.reset();

        auto copy = stream;
        juce::dsp::AudioBlock<float> block (copy);
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);

        for (int ch = 0; ch < copy.getNumChannels(); ++ch)
            for (int i = 0; i < copy.getNumSamples(); ++i)
                copy.setSample (ch, i, static_cast<float> (static_cast<double> (copy.getSample (ch, i)) * gain));
        return copy;
    }
} // namespace testing_helpers
