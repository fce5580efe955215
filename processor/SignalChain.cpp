// The audio callbacks: preparing, the block road shared by both modes, the single-band chain and
// the finishing steps.
#include "ZorvaplexAudioProcessor.h"
#include "FlavourShaper.h"
#include "SampleFifo.h"
#include "ToneStages.h"

#include <cmath>

namespace
{
    // Choice parameters hold their index as a float; halves round away from zero.
    int readIndex (const std::atomic<float>* parameter) noexcept
    {
        return static_cast<int> (std::lroundf (parameter->load()));
    }

    bool readSwitch (const std::atomic<float>* parameter) noexcept { return parameter->load() > 0.5f; }

    // Makes a vector hold at least count samples; grows only for a block longer than prepared.
    void ensureSize (std::vector<float>& vector, int count)
    {
        if (vector.size() < static_cast<size_t> (count))
            vector.resize (static_cast<size_t> (count), 0.0f);
    }

    // Sets the first numSamples samples of mono to the mean of the channels, added up channel
    // after channel in float.
    void averageChannels (std::vector<float>& mono, const float* const* channels, int numChannels, int numSamples)
    {
        ensureSize (mono, numSamples);
        std::fill (mono.begin(), mono.begin() + numSamples, 0.0f);
        const auto channelCount = static_cast<float> (numChannels);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int j = 0; j < numSamples; ++j)
                mono[static_cast<size_t> (j)] = channels[ch][j] / channelCount + mono[static_cast<size_t> (j)];
    }
} // namespace

void ZorvaplexAudioProcessor::ShapingParameters::lookUp (const juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& prefix)
{
    flavour = state.getRawParameterValue (prefix + "zorva");
    circuit = state.getRawParameterValue (prefix + "circuit");
    amount = state.getRawParameterValue (prefix + "amount");
    drive = state.getRawParameterValue (prefix + "drive");
    warmth = state.getRawParameterValue (prefix + "warmth");
    brightness = state.getRawParameterValue (prefix + "brightness");
    thickness = state.getRawParameterValue (prefix + "thickness");
    output = state.getRawParameterValue (prefix + "output");
}

void ZorvaplexAudioProcessor::ShapingParameters::read (BandSettings& settings) const noexcept
{
    settings.flavour = readIndex (flavour);
    settings.circuit = readIndex (circuit);
    settings.amount = amount->load();
    settings.drive = drive->load();
    settings.warmth = warmth->load();
    settings.brightness = brightness->load();
    settings.thickness = thickness->load();
    settings.output = output->load();
}

void ZorvaplexAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    int latency = 0;

    {
        // One preparation at a time. The audio callbacks never wait: while the gate is shut they
        // give silence, and the gate shuts only once a callback that was running has left.
        const std::lock_guard<std::mutex> oneAtATime (prepareLock);
        const AudioGate::ShutOut shutOut (audioGate);

        lastSampleRate.store (sampleRate);

        const auto rate = sampleRate > 0.0 ? sampleRate : BandProcessor::defaultSampleRate;
        singleBand.prepare (rate);

        const auto preparedSize = std::max (1, samplesPerBlock);
        preparedBlockSize = preparedSize;
        oversampler.initProcessing (static_cast<size_t> (preparedSize));
        oversampler.reset();

        multibandEngine.prepare (rate);

        for (size_t band = 0; band < 3; ++band)
        {
            bandOversamplers[band].initProcessing (static_cast<size_t> (preparedSize));
            bandOversamplers[band].reset();
            bandBuffers[band].setSize (2, preparedSize, false, false, false);
            bandSplit[2 * band].assign (static_cast<size_t> (preparedSize), 0.0f);
            bandSplit[2 * band + 1].assign (static_cast<size_t> (preparedSize), 0.0f);
        }

        // The oversampler's latency is fractional; the host gets its whole-sample part.
        latency = static_cast<int> (oversampler.getLatencyInSamples());

        // The first band's oversampler, freshly reset, measures the round trip and is reset again.
        const auto roundTripResponse = RoundTripFilter::measureResponse (bandOversamplers[0], 2, preparedSize);
        dryFilter.prepare (roundTripResponse, 2, latency);
        bandSplitFilter.prepare (roundTripResponse, 6, 0); // nothing asks for its delayed output

        inputFifo.reset();
        outputFifo.reset();

        for (auto& channel : dryCopy)
            channel.assign (static_cast<size_t> (preparedSize), 0.0f);
        monoIn.assign (static_cast<size_t> (preparedSize), 0.0f);
        monoOut.assign (static_cast<size_t> (preparedSize), 0.0f);
    }

    // Outside every lock: a host may call back into the plug-in when it hears of the latency.
    if (lastReportedLatency.exchange (latency) != latency)
        setLatencySamples (latency);
}

void ZorvaplexAudioProcessor::takeGlobalSnapshot() noexcept
{
    auto& s = singleBand.settings;
    globals.shaping.read (s);
    s.mix = globals.mix->load();
    s.inputGain = globals.inputGain->load();
    s.bypass = readSwitch (globals.bypass);
}

void ZorvaplexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A host may break its promise and hand over more samples than it prepared for. Such a block
    // is processed in pieces of the prepared size, exactly as if the host had sent those, so
    // nothing grows on the audio thread and the oversamplers get no more than they were sized for.
    const auto numSamples = buffer.getNumSamples();

    // A host may also send audio before it has prepared the processor, or while it prepares it
    // again on another thread. Then nothing is (or stays) sized for the block: it comes out
    // silent and nothing else is touched.
    const AudioGate::Pass pass (audioGate);
    if (! pass.entered())
    {
        buffer.clear();
        return;
    }

    if (numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer);
        return;
    }

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // Refers to the host's channels; a buffer of this few channels allocates nothing.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (preparedBlockSize, numSamples - start));
        processPreparedBlock (piece);
    }
}

void ZorvaplexAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    const auto numChannels = std::min (getMainBusNumInputChannels(), 2);
    takeGlobalSnapshot();

    // The editor sees the input as received.
    averageChannels (monoIn, buffer.getArrayOfReadPointers(), numChannels, numSamples);
    pushToFifo (inputFifo, inputFifoBuffer.data(), monoIn.data(), numSamples);

    // Bypassed, the input passes delayed by the latency, bit for bit. Otherwise the dry signal is
    // the input through the oversampler's round trip, in step and in phase with the coloured
    // audio. The line runs on every block, whatever is switched on.
    if (singleBand.settings.bypass)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);
            dryFilter.process (ch, samples, nullptr, samples, numSamples);
        }
        for (int ch = numChannels; ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, numSamples);

        averageChannels (monoOut, buffer.getArrayOfReadPointers(), numChannels, numSamples);
        pushToFifo (outputFifo, outputFifoBuffer.data(), monoOut.data(), numSamples);
        colourMeter.store (0.0f);
        return;
    }

    // Three-band mode mixes with the bands' own dry signals, so there the line only moves on.
    const auto multiband = readSwitch (globals.multiband);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& channel = dryCopy[static_cast<size_t> (ch)];
        ensureSize (channel, numSamples);
        dryFilter.process (ch, buffer.getReadPointer (ch), multiband ? nullptr : channel.data(), nullptr, numSamples);
    }

    const auto sumDiff = multiband ? processMultiband (buffer, numSamples, numChannels)
                                   : processSingleBand (buffer, numSamples, numChannels);

    for (int ch = numChannels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    pushToFifo (outputFifo, outputFifoBuffer.data(), monoOut.data(), numSamples);

    // A block that went non-finite shows as fully coloured.
    const auto meter = std::isnan (sumDiff)
                           ? 1.0
                           : std::min (1.0, 2.0 * std::sqrt (sumDiff / (static_cast<double> (numChannels) * numSamples)));
    colourMeter.store (static_cast<float> (meter));
}

void ZorvaplexAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    // Before prepareToPlay, or while it runs, the line has no memory: silence, as in processBlock.
    const AudioGate::Pass pass (audioGate);
    if (! pass.entered())
    {
        buffer.clear();
        return;
    }

    const auto numChannels = std::min (getMainBusNumInputChannels(), 2);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        dryFilter.process (ch, samples, nullptr, samples, numSamples);
    }

    for (int ch = numChannels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}

double ZorvaplexAudioProcessor::processSingleBand (juce::AudioBuffer<float>& buffer, int numSamples,
                                                   int numChannels) noexcept
{
    const auto& settings = singleBand.settings;
    const ToneCoefficients tone (settings, decibelsToGain (settings.inputGain), singleBand.sampleRate);
    const auto gOut = decibelsToGain (settings.output);
    const auto amt = percentToClampedFraction (settings.amount);
    const auto mixF = percentToClampedFraction (settings.mix);

    // The filter memories are worked on in local copies, which the compiler can keep in registers
    // (stores through the sample pointers could otherwise reach them), and written back after.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto state = singleBand.channels[static_cast<size_t> (ch)];
        auto* samples = buffer.getWritePointer (ch);

        for (int j = 0; j < numSamples; ++j)
            samples[j] = static_cast<float> (tone.preTone (static_cast<double> (samples[j]), state));

        singleBand.channels[static_cast<size_t> (ch)] = state;
    }

    // Shaping at sixteen times the rate. JUCE's oversampler hands back all the channels it was
    // built for; only the ones that carry this block's audio are shaped.
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels),
                                        static_cast<size_t> (numSamples));
    auto upsampled = oversampler.processSamplesUp (block);
    const shaper::FlavourCurve curve (settings);
    const auto upsampledLength = static_cast<int> (upsampled.getNumSamples());

    for (size_t w = 0; w < std::min (upsampled.getNumChannels(), block.getNumChannels()); ++w)
        curve.processInPlace (upsampled.getChannelPointer (w), upsampledLength, singleBand.channels[w == 0 ? 0u : 1u]);

    oversampler.processSamplesDown (block);

    ensureSize (monoOut, numSamples);
    std::fill (monoOut.begin(), monoOut.begin() + numSamples, 0.0f);

    // 1 or 1/2, both exact: multiplying gives the quotient bit for bit, without a division per sample.
    const auto perChannel = 1.0 / static_cast<double> (numChannels);
    double sumDiff = 0.0;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto state = singleBand.channels[static_cast<size_t> (ch)];
        const auto* dry = dryCopy[static_cast<size_t> (ch)].data();
        auto* samples = buffer.getWritePointer (ch);

        for (int j = 0; j < numSamples; ++j)
        {
            const auto dryValue = static_cast<double> (dry[j]);
            const auto y = tone.postTone (static_cast<double> (samples[j]), state);
            const auto a1 = (y - dryValue) * amt + dryValue;
            const auto a2 = (a1 - dryValue) * mixF + dryValue;
            const auto out = a2 * gOut;

            samples[j] = static_cast<float> (out);
            monoOut[static_cast<size_t> (j)] = static_cast<float> (out * perChannel) + monoOut[static_cast<size_t> (j)];
            sumDiff += (out - dryValue) * (out - dryValue);
        }

        singleBand.channels[static_cast<size_t> (ch)] = state;
    }

    if (! std::isfinite (sumDiff))
        resetSingleBandAfterNonFiniteOutput();

    return sumDiff;
}

// A NaN or infinity from the host would otherwise live on in the filter, shaper and oversampler
// states and silence every later block. Clear them so the next finite block is heard again.
void ZorvaplexAudioProcessor::resetSingleBandAfterNonFiniteOutput() noexcept
{
    singleBand.channels = {};
    oversampler.reset();
}
