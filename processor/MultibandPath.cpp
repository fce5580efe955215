// The three-band path: split the input at the two crossovers, colour every band with its own
// settings through its own oversampler, then sum the bands and mix them with the sum of the bands'
// own dry signals.
#include "ZorvaplexAudioProcessor.h"
#include "FlavourShaper.h"
#include "ToneStages.h"

#include <algorithm>
#include <cmath>

void ZorvaplexAudioProcessor::takeMultibandSnapshot() noexcept
{
    const auto& global = singleBand.settings;
    MultibandSettings snapshot;

    for (size_t k = 0; k < 3; ++k)
    {
        auto& band = snapshot.band[k];
        bandParameters[k].read (band);
        band.mix = global.mix;
        band.inputGain = global.inputGain;
        band.bypass = false;
    }

    snapshot.xoverLo = static_cast<double> (globals.xoverLo->load());
    snapshot.xoverHi = static_cast<double> (globals.xoverHi->load());

    multibandEngine.settings = snapshot;
    for (size_t k = 0; k < 3; ++k)
        multibandEngine.bands[k].settings = snapshot.band[k];
}

double ZorvaplexAudioProcessor::processMultiband (juce::AudioBuffer<float>& buffer, int numSamples,
                                                  int numChannels) noexcept
{
    auto& engine = multibandEngine;
    const auto n = static_cast<size_t> (numSamples);

    takeMultibandSnapshot();

    // Recomputed on every block, whether or not the frequencies moved; the filter states carry on.
    engine.setCrossovers (engine.settings.xoverLo, engine.settings.xoverHi);

    const auto& global = singleBand.settings;
    const auto gIn = decibelsToGain (global.inputGain);
    const auto gOut = decibelsToGain (global.output);
    const auto mixF = percentToClampedFraction (global.mix);

    for (size_t k = 0; k < 3; ++k)
    {
        if (bandBuffers[k].getNumSamples() < numSamples)
            bandBuffers[k].setSize (2, numSamples, true, true, false);

        for (auto index : { 2 * k, 2 * k + 1 })
            if (bandSplit[index].size() < n)
                bandSplit[index].assign (n, 0.0f);
    }

    // The crossover splits the input as received.
    const float* input[2] = { buffer.getReadPointer (0), numChannels > 1 ? buffer.getReadPointer (1) : nullptr };
    float* low[2] = { bandSplit[0].data(), bandSplit[1].data() };
    float* mid[2] = { bandSplit[2].data(), bandSplit[3].data() };
    float* high[2] = { bandSplit[4].data(), bandSplit[5].data() };
    engine.splitBands (input, low, mid, high, numChannels, numSamples);

    // A mono input feeds the same signal to both channels of every band.
    if (numChannels == 1)
        for (size_t k = 0; k < 3; ++k)
            std::copy_n (bandSplit[2 * k].begin(), n, bandSplit[2 * k + 1].begin());

    for (size_t k = 0; k < 3; ++k)
    {
        auto& band = engine.bands[k];
        auto& bandBuffer = bandBuffers[k];
        const auto& settings = band.settings;
        const ToneCoefficients tone (settings, gIn, band.sampleRate);
        const auto bandGain = decibelsToGain (settings.output);
        const auto amt = percentToClampedFraction (settings.amount);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto* split = bandSplit[2 * k + ch].data();
            auto* samples = bandBuffer.getWritePointer (static_cast<int> (ch));

            // A local copy of the filter memories, which the compiler can keep in registers.
            auto state = band.channels[ch];
            for (int j = 0; j < numSamples; ++j)
                samples[j] = static_cast<float> (tone.preTone (static_cast<double> (split[j]), state));
            band.channels[ch] = state;

            // From here on the split signal is the band's dry, through the same round trip as
            // its oversampled self.
            bandSplitFilter.process (static_cast<int> (2 * k + ch), split, split, nullptr, numSamples);
        }

        juce::dsp::AudioBlock<float> block (bandBuffer.getArrayOfWritePointers(), 2, n);
        auto upsampled = bandOversamplers[k].processSamplesUp (block);
        const shaper::FlavourCurve curve (settings);
        const auto upsampledLength = static_cast<int> (upsampled.getNumSamples());

        for (size_t w = 0; w < upsampled.getNumChannels(); ++w)
            curve.processInPlace (upsampled.getChannelPointer (w), upsampledLength, band.channels[w == 0 ? 0u : 1u]);

        bandOversamplers[k].processSamplesDown (block);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto* split = bandSplit[2 * k + ch].data();
            auto* samples = bandBuffer.getWritePointer (static_cast<int> (ch));

            auto state = band.channels[ch];
            for (int j = 0; j < numSamples; ++j)
            {
                const auto dry = static_cast<double> (split[j]);
                const auto y = tone.postTone (static_cast<double> (samples[j]), state);
                samples[j] = static_cast<float> (bandGain * (dry + (y - dry) * amt));
            }
            band.channels[ch] = state;
        }
    }

    if (monoOut.size() < n)
        monoOut.resize (n, 0.0f);
    std::fill_n (monoOut.begin(), n, 0.0f);

    // 1 or 1/2, both exact: multiplying gives the quotient bit for bit, without a division per sample.
    const auto perChannel = 1.0 / static_cast<double> (numChannels);
    double sumDiff = 0.0;

    // The mix fades every band towards its own dry signal at once: the dry is the sum of the
    // bands' split signals, each through its round trip. Mixing the band sum with the unsplit
    // input instead would cancel near the crossovers, where the bands' sum is out of phase with it.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* dry0 = bandSplit[static_cast<size_t> (ch)].data();
        const auto* dry1 = bandSplit[static_cast<size_t> (2 + ch)].data();
        const auto* dry2 = bandSplit[static_cast<size_t> (4 + ch)].data();
        const auto* b0 = bandBuffers[0].getReadPointer (ch);
        const auto* b1 = bandBuffers[1].getReadPointer (ch);
        const auto* b2 = bandBuffers[2].getReadPointer (ch);
        auto* samples = buffer.getWritePointer (ch);

        for (int j = 0; j < numSamples; ++j)
        {
            const auto dryValue = (static_cast<double> (dry0[j]) + static_cast<double> (dry1[j])) + static_cast<double> (dry2[j]);
            const auto sum = (static_cast<double> (b0[j]) + static_cast<double> (b1[j])) + static_cast<double> (b2[j]);
            const auto out = (dryValue + (sum - dryValue) * mixF) * gOut;

            samples[j] = static_cast<float> (out);
            monoOut[static_cast<size_t> (j)] = static_cast<float> (out * perChannel) + monoOut[static_cast<size_t> (j)];
            sumDiff += (out - dryValue) * (out - dryValue);
        }
    }

    if (! std::isfinite (sumDiff))
        resetMultibandAfterNonFiniteOutput();

    return sumDiff;
}

void ZorvaplexAudioProcessor::resetMultibandAfterNonFiniteOutput() noexcept
{
    multibandEngine.clearFilterStates();
    bandSplitFilter.reset();

    for (auto& band : multibandEngine.bands)
        band.channels = {};

    for (auto& bandOversampler : bandOversamplers)
        bandOversampler.reset();
}
