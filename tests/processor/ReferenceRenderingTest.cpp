// Checks the optimised processor against a plain, sample-by-sample rendering of the same
// arithmetic written the obvious way: every per-block constant recomputed per sample, shapeSample
// called for every oversampled sample, every signal mixed with the coloured audio sent through an
// oversampler of its own, up and straight back down, and the bypassed audio taken from the whole
// history of the stream, L samples back. The processor evaluates the curves with vector maths,
// whose last digits may differ from the C library's, and applies the round trip as a measured
// filter, so the two agree to within 1e-6 of full scale (times the output gain, where it is above
// unity) rather than to the bit, block after block, while the mode and bypass switch at random.
#include "FlavourShaper.h"
#include "MultibandEngine.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <random>

using namespace testing_helpers;

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    constexpr double twoPi = 6.283185307179586;

    double gainOf (float decibels) { return std::pow (10.0, static_cast<double> (decibels) / 20.0); }
    double fractionOf (float percent) { return std::clamp (static_cast<double> (percent) / 100.0, 0.0, 1.0); }

    // A sample L places back in a history, silence before its start.
    float delayedSample (const std::vector<float>& history, size_t index, int latency)
    {
        const auto lag = static_cast<size_t> (latency);
        return index >= lag ? history[index - lag] : 0.0f;
    }

    // One copy of the chain around the shaper: its settings, two channel states and an oversampler.
    class ReferenceBand
    {
    public:
        explicit ReferenceBand (double sampleRate, int blockSize)
        {
            band.sampleRate = sampleRate;
            oversampler.initProcessing (static_cast<size_t> (blockSize));
            oversampler.reset();
        }

        // Input gain, warmth blend and brightness boost, on one sample.
        float preTone (double x, double gIn, ChannelState& s) const
        {
            const auto& settings = band.settings;
            const auto sr = band.sampleRate;
            const auto warmth = static_cast<double> (settings.warmth);
            const auto fc = warmth * -108.0 + 12000.0;
            const auto aW = fc <= 0.0 ? 1.0 : 1.0 - std::exp (fc * -twoPi / sr);
            const auto kW = (warmth / 100.0) * 0.85;
            const auto aB = 1.0 - std::exp (-twoPi * 3000.0 / sr);

            const auto xg = x * gIn;
            s.warmthLowpass = (xg - s.warmthLowpass) * aW + s.warmthLowpass;
            const auto t = (s.warmthLowpass - xg) * kW + xg;
            s.brightnessLowpass = (t - s.brightnessLowpass) * aB + s.brightnessLowpass;
            return static_cast<float> (((static_cast<double> (settings.brightness) * (t - s.brightnessLowpass)) / 100.0) * 0.45 + t);
        }

        // Sixteen times up, shapeSample on every sample, back down, over the first channels.
        void shape (juce::AudioBuffer<float>& work, int channels, int n)
        {
            juce::dsp::AudioBlock<float> block (work.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                                static_cast<size_t> (n));
            auto up = oversampler.processSamplesUp (block);
            for (size_t w = 0; w < static_cast<size_t> (channels); ++w)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample (static_cast<int> (w), static_cast<int> (i),
                                  static_cast<float> (shapeSample (band, static_cast<double> (up.getSample (static_cast<int> (w), static_cast<int> (i))),
                                                                   band.channels[w == 0 ? 0 : 1])));
            oversampler.processSamplesDown (block);
        }

        // Thickness boost and DC blocker, on one shaped sample.
        double postTone (double wet, ChannelState& s) const
        {
            const auto sr = band.sampleRate;
            const auto aT = 1.0 - std::exp (-twoPi * 250.0 / sr);
            const auto r = std::exp (-twoPi * 10.0 / sr);
            s.thicknessLowpass = (wet - s.thicknessLowpass) * aT + s.thicknessLowpass;
            const auto th = ((static_cast<double> (band.settings.thickness) * s.thicknessLowpass) / 100.0) * 0.55 + wet;
            const auto y = r * s.dcPrevOutput + (th - s.dcPrevInput);
            s.dcPrevInput = th;
            s.dcPrevOutput = y;
            return y;
        }

        BandProcessor band;
        Oversampler oversampler { 2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false };
    };

    // Up sixteen times and straight back down, in place, over the first channels of the audio.
    void roundTrip (Oversampler& oversampler, juce::AudioBuffer<float>& audio, int channels)
    {
        juce::dsp::AudioBlock<float> block (audio.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                            static_cast<size_t> (audio.getNumSamples()));
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
    }

    class ReferenceRendering
    {
    public:
        ReferenceRendering (int channelCount, double sampleRate, int blockSize)
            : channels (channelCount),
              single (sampleRate, blockSize),
              bands { ReferenceBand (sampleRate, blockSize), ReferenceBand (sampleRate, blockSize),
                      ReferenceBand (sampleRate, blockSize) },
              work (2, blockSize)
        {
            latency = static_cast<int> (single.oversampler.getLatencyInSamples());
            crossover.prepare (sampleRate);
            for (auto* o : { &dryOversampler, &splitOversamplers[0], &splitOversamplers[1], &splitOversamplers[2] })
            {
                o->initProcessing (static_cast<size_t> (blockSize));
                o->reset();
            }
        }

        // Renders the next block with the processor's snapshot of it; bandSettings only in
        // three-band mode.
        void process (juce::AudioBuffer<float>& buffer, const BandSettings& global, const MultibandSettings* bandSettings)
        {
            const auto n = buffer.getNumSamples();
            const auto start = input[0].size();
            for (int ch = 0; ch < channels; ++ch)
                input[static_cast<size_t> (ch)].insert (input[static_cast<size_t> (ch)].end(), buffer.getReadPointer (ch),
                                                        buffer.getReadPointer (ch) + n);

            // The single-band dry signal: this block through a round trip that has followed the
            // whole stream, three-band blocks included.
            dryBlock.makeCopyOf (buffer, true);
            roundTrip (dryOversampler, dryBlock, channels);
            auto dry = [&] (int ch, int j) { return static_cast<double> (dryBlock.getSample (ch, j)); };

            if (global.bypass)
            {
                for (int ch = 0; ch < channels; ++ch)
                    for (int j = 0; j < n; ++j)
                        buffer.setSample (ch, j, delayedSample (input[static_cast<size_t> (ch)], start + static_cast<size_t> (j), latency));
            }
            else if (bandSettings == nullptr)
            {
                renderSingleBand (buffer, global, dry);
            }
            else
            {
                renderThreeBands (buffer, global, *bandSettings);
            }
        }

        int latency = 0;

    private:
        template <typename Dry>
        void renderSingleBand (juce::AudioBuffer<float>& buffer, const BandSettings& settings, Dry dry)
        {
            const auto n = buffer.getNumSamples();
            single.band.settings = settings;

            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                    buffer.setSample (ch, j, single.preTone (static_cast<double> (buffer.getSample (ch, j)), gainOf (settings.inputGain),
                                                             single.band.channels[static_cast<size_t> (ch)]));

            single.shape (buffer, channels, n);

            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                {
                    const auto d = dry (ch, j);
                    const auto y = single.postTone (static_cast<double> (buffer.getSample (ch, j)),
                                                    single.band.channels[static_cast<size_t> (ch)]);
                    const auto a1 = (y - d) * fractionOf (settings.amount) + d;
                    const auto a2 = (a1 - d) * fractionOf (settings.mix) + d;
                    buffer.setSample (ch, j, static_cast<float> (a2 * gainOf (settings.output)));
                }
        }

        void renderThreeBands (juce::AudioBuffer<float>& buffer, const BandSettings& global,
                               const MultibandSettings& settings)
        {
            const auto n = buffer.getNumSamples();
            const auto un = static_cast<size_t> (n);

            crossover.setCrossovers (settings.xoverLo, settings.xoverHi);
            std::array<std::vector<float>, 6> split;
            for (auto& s : split)
                s.assign (un, 0.0f);
            float* low[2] = { split[0].data(), split[1].data() };
            float* mid[2] = { split[2].data(), split[3].data() };
            float* high[2] = { split[4].data(), split[5].data() };
            crossover.splitBands (buffer.getArrayOfReadPointers(), low, mid, high, channels, n);
            if (channels == 1)
                for (size_t k = 0; k < 3; ++k)
                    split[2 * k + 1] = split[2 * k];

            // Each band's own dry: its split signal through a round trip of its own, which follows
            // the three-band blocks only.
            std::array<juce::AudioBuffer<float>, 3> splitDry;
            for (size_t k = 0; k < 3; ++k)
            {
                splitDry[k].setSize (2, n);
                for (size_t ch = 0; ch < 2; ++ch)
                    splitDry[k].copyFrom (static_cast<int> (ch), 0, split[2 * k + ch].data(), n);
                roundTrip (splitOversamplers[k], splitDry[k], 2);
            }

            std::array<juce::AudioBuffer<float>, 3> coloured;

            for (size_t k = 0; k < 3; ++k)
            {
                auto& b = bands[k];
                b.band.settings = settings.band[k];
                work.setSize (2, n, false, false, true);

                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t j = 0; j < un; ++j)
                        work.setSample (static_cast<int> (ch), static_cast<int> (j),
                                        b.preTone (static_cast<double> (split[2 * k + ch][j]), gainOf (global.inputGain), b.band.channels[ch]));

                b.shape (work, 2, n);

                coloured[k].setSize (2, n);
                for (size_t ch = 0; ch < 2; ++ch)
                    for (size_t j = 0; j < un; ++j)
                    {
                        const auto d = static_cast<double> (splitDry[k].getSample (static_cast<int> (ch), static_cast<int> (j)));
                        const auto y = b.postTone (static_cast<double> (work.getSample (static_cast<int> (ch), static_cast<int> (j))),
                                                   b.band.channels[ch]);
                        coloured[k].setSample (static_cast<int> (ch), static_cast<int> (j),
                                               static_cast<float> (gainOf (b.band.settings.output) * (d + (y - d) * fractionOf (b.band.settings.amount))));
                    }
            }

            // The global mix fades the band sum towards the sum of the bands' own dry signals.
            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                {
                    const auto d = (static_cast<double> (splitDry[0].getSample (ch, j)) + static_cast<double> (splitDry[1].getSample (ch, j)))
                                   + static_cast<double> (splitDry[2].getSample (ch, j));
                    const auto sum = (static_cast<double> (coloured[0].getSample (ch, j)) + static_cast<double> (coloured[1].getSample (ch, j)))
                                     + static_cast<double> (coloured[2].getSample (ch, j));
                    buffer.setSample (ch, j, static_cast<float> ((d + (sum - d) * fractionOf (global.mix)) * gainOf (global.output)));
                }
        }

        int channels;
        ReferenceBand single;
        std::array<ReferenceBand, 3> bands;
        MultibandEngine crossover;
        juce::AudioBuffer<float> work;
        std::array<std::vector<float>, 2> input;
        Oversampler dryOversampler { 2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false };
        std::array<Oversampler, 3> splitOversamplers { Oversampler { 2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false },
                                                       Oversampler { 2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false },
                                                       Oversampler { 2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false } };
        juce::AudioBuffer<float> dryBlock;
    };

    constexpr double tolerance = 1.0e-6;

    float randomKnob (std::mt19937& random, float low, float high)
    {
        return std::round (std::uniform_real_distribution<float> (low, high) (random) * 10.0f) / 10.0f;
    }

    // Moves the eight shaping parameters with the given prefix ("" or "band1_").
    void randomiseShaping (ZorvaplexAudioProcessor& processor, std::mt19937& random, const juce::String& prefix)
    {
        setParameter (processor, prefix + "zorva", static_cast<float> (random() % 5));
        setParameter (processor, prefix + "circuit", static_cast<float> (random() % 3));
        setParameter (processor, prefix + "amount", randomKnob (random, 0.0f, 100.0f));
        setParameter (processor, prefix + "drive", randomKnob (random, 0.0f, 24.0f));
        setParameter (processor, prefix + "warmth", randomKnob (random, 0.0f, 100.0f));
        setParameter (processor, prefix + "brightness", randomKnob (random, 0.0f, 100.0f));
        setParameter (processor, prefix + "thickness", randomKnob (random, 0.0f, 100.0f));
        setParameter (processor, prefix + "output", randomKnob (random, -12.0f, 12.0f));
    }

    enum class Mode { singleBand, threeBands, bypassed };

    Mode randomiseBlock (ZorvaplexAudioProcessor& processor, std::mt19937& random)
    {
        randomiseShaping (processor, random, {});
        for (const auto* band : { "band0_", "band1_", "band2_" })
            randomiseShaping (processor, random, band);
        setParameter (processor, "mix", randomKnob (random, 0.0f, 100.0f));
        setParameter (processor, "input_gain", randomKnob (random, -12.0f, 12.0f));
        setParameter (processor, "xover_lo", randomKnob (random, 80.0f, 800.0f));
        setParameter (processor, "xover_hi", randomKnob (random, 1000.0f, 10000.0f));

        // Runs of a few blocks in each mode, so that every path also follows itself.
        const auto mode = static_cast<Mode> (random() % 3);
        setParameter (processor, "multiband", mode == Mode::threeBands ? 1.0f : 0.0f);
        setParameter (processor, "bypass", mode == Mode::bypassed ? 1.0f : 0.0f);
        return mode;
    }
} // namespace

class ReferenceRenderingTest : public ::testing::TestWithParam<int> {};

TEST_P (ReferenceRenderingTest, ProcessorMatchesThePlainRenderingInEveryMode)
{
    const int channels = GetParam();
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 128;

    ZorvaplexAudioProcessor processor;
    prepare (processor, channels, sampleRate, blockSize);
    ReferenceRendering reference (channels, sampleRate, blockSize);
    ASSERT_GT (reference.latency, 0);
    ASSERT_EQ (processor.getLatencySamples(), reference.latency);

    std::mt19937 random (static_cast<unsigned> (7 + channels));
    long long position = 0;
    auto mode = Mode::singleBand;

    for (int block = 0; block < 90; ++block)
    {
        if (block % 3 == 0)
            mode = randomiseBlock (processor, random);

        // Blocks from a single sample, shorter than the latency, up to the prepared size.
        const int n = 1 + static_cast<int> (random() % blockSize);
        juce::AudioBuffer<float> buffer (channels, n);
        fillSine (buffer, 220.0 + 50.0 * block, sampleRate, 0.9f, position);
        position += n;
        auto expected = buffer;

        process (processor, buffer);
        reference.process (expected, processor.getSingleBand().settings,
                           mode == Mode::threeBands ? &processor.getMultibandEngine().settings : nullptr);

        // The two differ by rounding before the output gain, which scales that difference too: up
        // to +12 dB here, where the outputs reach past 8 and a float's step there is 1e-6 already.
        const auto allowed = tolerance * std::max (1.0, gainOf (processor.getSingleBand().settings.output));
        ASSERT_LE (largestDifference (buffer, expected), allowed) << "block " << block << ", mode " << static_cast<int> (mode);
    }
}

// Every flavour and circuit at drives 0, 12 and 24 dB, in both modes, on a loud signal with steps,
// so that every curve runs deep into saturation and across zero many times. In three-band mode,
// band k gets flavour f + k and circuit c + k (wrapping): the 45 cases put every curve into every band.
TEST_P (ReferenceRenderingTest, EveryCurveAndDriveMatchesThePlainRenderingInBothModes)
{
    const int channels = GetParam();
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    double largest = 0.0;

    for (const auto mode : { Mode::singleBand, Mode::threeBands })
        for (int flavour = 0; flavour < 5; ++flavour)
            for (int circuit = 0; circuit < 3; ++circuit)
                for (auto drive : { 0.0f, 12.0f, 24.0f })
                {
                    SCOPED_TRACE (::testing::Message() << (mode == Mode::threeBands ? "three bands, low band " : "single band ")
                                                       << flavour << "/" << circuit << " drive " << drive);
                    ZorvaplexAudioProcessor processor;
                    prepare (processor, channels, sampleRate, blockSize);
                    ReferenceRendering reference (channels, sampleRate, blockSize);

                    setParameter (processor, "mix", 100.0f);
                    setParameter (processor, "multiband", mode == Mode::threeBands ? 1.0f : 0.0f);
                    for (int k = 0; k < 4; ++k)
                    {
                        const auto prefix = k == 3 ? juce::String() : "band" + juce::String (k) + "_";
                        const auto offset = k == 3 ? 0 : k;
                        setParameter (processor, prefix + "zorva", static_cast<float> ((flavour + offset) % 5));
                        setParameter (processor, prefix + "circuit", static_cast<float> ((circuit + offset) % 3));
                        setParameter (processor, prefix + "drive", drive);
                        setParameter (processor, prefix + "amount", 100.0f);
                    }

                    long long position = 0;
                    for (int block = 0; block < 3; ++block)
                    {
                        juce::AudioBuffer<float> buffer (channels, blockSize);
                        fillSine (buffer, 97.0, sampleRate, 1.2f, position);
                        for (int i = 0; i < blockSize; i += 37)
                            buffer.setSample (0, i, buffer.getSample (0, i) + 0.3f);
                        position += blockSize;
                        auto expected = buffer;

                        process (processor, buffer);
                        reference.process (expected, processor.getSingleBand().settings,
                                           mode == Mode::threeBands ? &processor.getMultibandEngine().settings : nullptr);

                        const auto difference = largestDifference (buffer, expected);
                        largest = std::max (largest, difference);
                        ASSERT_LE (difference, tolerance) << "block " << block;
                    }
                }

    RecordProperty ("largestDeviation", ::testing::PrintToString (largest));
    std::cout << "largest deviation from the plain rendering (" << channels << " channels): " << largest << "\n";
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, ReferenceRenderingTest, ::testing::Values (1, 2));
