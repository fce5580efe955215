// Checks the optimised single-band chain against a plain, sample-by-sample rendering of the same
// arithmetic written the obvious way: every per-block constant recomputed per sample,
// shapeSample called for every oversampled sample. The chain evaluates the curves with vector
// maths, whose last digits may differ from the C library's, so the two agree to within 1e-6 of
// full scale rather than to the bit.
#include "FlavourShaper.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>
#include <random>

using namespace testing_helpers;

namespace
{
    // Renders the single-band chain the slow, direct way. The pre-stage filters run per sample,
    // every oversampled sample goes through shapeSample, and the post-stage filters and blends
    // follow. It keeps its own BandProcessor state and oversampler, so it must see the same blocks
    // in the same order as the processor it is compared with.
    class ReferenceChain
    {
    public:
        // The oversampler is sized for the largest block and reset here, so the reference starts
        // from silence like a freshly prepared processor.
        ReferenceChain (int channelCount, double sampleRate, int blockSize) : channels (channelCount)
        {
            band.sampleRate = sampleRate;
            oversampler.initProcessing (static_cast<size_t> (blockSize));
            oversampler.reset();
        }

        void process (juce::AudioBuffer<float>& buffer, const BandSettings& settings)
        {
            band.settings = settings;
            const int n = buffer.getNumSamples();
            const auto sr = band.sampleRate;
            // The dry copy is taken before input gain and the pre-stage, so the amount and mix
            // blends fade towards the untouched input.
            const auto dry = buffer;

            for (int ch = 0; ch < channels; ++ch)
            {
                auto& s = band.channels[static_cast<size_t> (ch)];
                for (int j = 0; j < n; ++j)
                {
                    const auto gIn = std::pow (10.0, static_cast<double> (settings.inputGain) / 20.0);
                    const auto warmth = static_cast<double> (settings.warmth);
                    // The warmth lowpass corner falls linearly with warmth: 12000 Hz at 0 and 1200
                    // Hz at 100. A corner at or below zero makes the lowpass pass the input
                    // straight through (aW = 1).
                    const auto fc = warmth * -108.0 + 12000.0;
                    const auto aW = fc <= 0.0 ? 1.0 : 1.0 - std::exp (fc * -6.283185307179586 / sr);
                    // At most 85% of the signal is swapped for its lowpassed version, at warmth
                    // 100.
                    const auto kW = (warmth / 100.0) * 0.85;
                    const auto aB = 1.0 - std::exp (-18849.55592153876 / sr);

                    const auto xg = static_cast<double> (buffer.getSample (ch, j)) * gIn;
                    s.warmthLowpass = (xg - s.warmthLowpass) * aW + s.warmthLowpass;
                    const auto t = (s.warmthLowpass - xg) * kW + xg;
                    s.brightnessLowpass = (t - s.brightnessLowpass) * aB + s.brightnessLowpass;
                    // Brightness adds back what the second lowpass removed (t minus the lowpass),
                    // scaled by brightness/100 × 0.45.
                    const auto result = ((static_cast<double> (settings.brightness) * (t - s.brightnessLowpass)) / 100.0) * 0.45 + t;
                    buffer.setSample (ch, j, static_cast<float> (result));
                }
            }

            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (channels),
                                                static_cast<size_t> (n));
            // The oversampler is set up with 2 stages, so up holds four times as many samples as
            // the block, e.g. 512 for a 128-sample block.
            auto up = oversampler.processSamplesUp (block);
            for (size_t w = 0; w < static_cast<size_t> (channels); ++w)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample (static_cast<int> (w), static_cast<int> (i),
                                  static_cast<float> (shapeSample (band, static_cast<double> (up.getSample (static_cast<int> (w), static_cast<int> (i))),
                                                                   band.channels[w == 0 ? 0 : 1])));
            // Downsampling writes the shaped signal back into block, which is buffer's own memory,
            // so the post-stage below reads it as wet.
            oversampler.processSamplesDown (block);

            for (int ch = 0; ch < channels; ++ch)
            {
                auto& s = band.channels[static_cast<size_t> (ch)];
                for (int j = 0; j < n; ++j)
                {
                    const auto aT = 1.0 - std::exp (-1570.7963267948965 / sr);
                    const auto r = std::exp (-62.83185307179586 / sr);
                    auto amt = static_cast<double> (settings.amount) / 100.0;
                    auto mixF = static_cast<double> (settings.mix) / 100.0;
                    amt = std::clamp (amt, 0.0, 1.0);
                    mixF = std::clamp (mixF, 0.0, 1.0);
                    const auto gOut = std::pow (10.0, static_cast<double> (settings.output) / 20.0);

                    const auto d = static_cast<double> (dry.getSample (ch, j));
                    const auto wet = static_cast<double> (buffer.getSample (ch, j));
                    s.thicknessLowpass = (wet - s.thicknessLowpass) * aT + s.thicknessLowpass;
                    // Thickness adds the lowpassed wet signal, scaled by thickness/100 × 0.55, on
                    // top of the wet signal.
                    const auto th = ((static_cast<double> (settings.thickness) * s.thicknessLowpass) / 100.0) * 0.55 + wet;
                    // This is a one-pole DC blocker: the output is r times the last output plus
                    // the change in input since the last sample.
                    const auto y = r * s.dcPrevOutput + (th - s.dcPrevInput);
                    s.dcPrevInput = th;
                    s.dcPrevOutput = y;
                    // Amount blends from dry to the processed sample, and mix then blends from dry
                    // to that result. With amount 0 or mix 0 the result is exactly dry before
                    // output gain.
                    const auto a1 = (y - d) * amt + d;
                    const auto a2 = (a1 - d) * mixF + d;
                    buffer.setSample (ch, j, static_cast<float> (a2 * gOut));
                }
            }
        }

    private:
        int channels;
        BandProcessor band;
        juce::dsp::Oversampling<float> oversampler { 2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
    };

    // Draws one block's settings. Continuous values are rounded to 0.1, flavour is drawn from 0 to
    // 4 and circuit from 0 to 2.
    BandSettings randomSettings (std::mt19937& random)
    {
        auto uniform = [&random] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
        BandSettings s;
        s.flavour = static_cast<int> (random() % 5);
        s.circuit = static_cast<int> (random() % 3);
        s.amount = std::round (uniform (0.0f, 100.0f) * 10.0f) / 10.0f;
        s.drive = std::round (uniform (0.0f, 24.0f) * 10.0f) / 10.0f;
        s.warmth = std::round (uniform (0.0f, 100.0f) * 10.0f) / 10.0f;
        s.brightness = std::round (uniform (0.0f, 100.0f) * 10.0f) / 10.0f;
        s.thickness = std::round (uniform (0.0f, 100.0f) * 10.0f) / 10.0f;
        s.output = std::round (uniform (-12.0f, 12.0f) * 10.0f) / 10.0f;
        s.mix = std::round (uniform (0.0f, 100.0f) * 10.0f) / 10.0f;
        s.inputGain = std::round (uniform (-12.0f, 12.0f) * 10.0f) / 10.0f;
        return s;
    }

    void applySettings (ZorvaplexAudioProcessor& processor, const BandSettings& s)
    {
        setParameter (processor, "zorva", static_cast<float> (s.flavour));
        setParameter (processor, "circuit", static_cast<float> (s.circuit));
        setParameter (processor, "amount", s.amount);
        setParameter (processor, "drive", s.drive);
        setParameter (processor, "warmth", s.warmth);
        setParameter (processor, "brightness", s.brightness);
        setParameter (processor, "thickness", s.thickness);
        setParameter (processor, "output", s.output);
        setParameter (processor, "mix", s.mix);
        setParameter (processor, "input_gain", s.inputGain);
    }

    // What the processor actually holds after the parameter round trip (range snapping).
    BandSettings readBack (const ZorvaplexAudioProcessor& processor) { return processor.getSingleBand().settings; }

    constexpr double tolerance = 1.0e-6;

    // NaN differences are mapped to infinity. std::max would otherwise keep the old largest value
    // and let a NaN sample pass the tolerance.
    double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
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
} // namespace

class SingleBandReference : public ::testing::TestWithParam<int> {};

TEST_P (SingleBandReference, ProcessorMatchesThePlainRendering)
{
    const int channels = GetParam();
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 128;

    ZorvaplexAudioProcessor processor;
    prepare (processor, channels, sampleRate, blockSize);
    ReferenceChain reference (channels, sampleRate, blockSize);
    // A different fixed seed per channel count makes each run repeat exactly.
    std::mt19937 random (static_cast<unsigned> (7 + channels));
    long long position = 0;

    for (int block = 0; block < 40; ++block)
    {
        // Settings change before every block, so the processor must apply new values without
        // glitching away from the reference.
        applySettings (processor, randomSettings (random));
        // Block lengths run from 1 to 128.
        const int n = 1 + static_cast<int> (random() % blockSize);
        juce::AudioBuffer<float> buffer (channels, n);
        // The frequency rises 50 Hz per block, while position keeps each block's phase continuing
        // from the last.
        fillSine (buffer, 220.0 + 50.0 * block, sampleRate, 0.9f, position);
        position += n;
        auto expected = buffer;

        process (processor, buffer);
        // The reference uses the values the processor actually holds after parameter snapping, not
        // the raw draw.
        reference.process (expected, readBack (processor));

        ASSERT_LE (largestDifference (buffer, expected), tolerance) << "block " << block;
    }
}

// Every flavour and circuit at the ends and middle of the drive range, over several blocks of a
// loud signal, so that every curve runs far into its saturation and across zero many times.
TEST_P (SingleBandReference, EveryCurveAndDriveMatchesThePlainRendering)
{
    const int channels = GetParam();
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    double largest = 0.0;

    // The loops cover 5 flavours × 3 circuits × 3 drives, 45 combinations in all, each with a
    // fresh processor and reference.
    for (int flavour = 0; flavour < 5; ++flavour)
        for (int circuit = 0; circuit < 3; ++circuit)
            for (auto drive : { 0.0f, 12.0f, 24.0f })
            {
                SCOPED_TRACE (::testing::Message() << flavour << "/" << circuit << " drive " << drive);
                ZorvaplexAudioProcessor processor;
                prepare (processor, channels, sampleRate, blockSize);
                ReferenceChain reference (channels, sampleRate, blockSize);

                BandSettings settings;
                settings.flavour = flavour;
                settings.circuit = circuit;
                settings.drive = drive;
                // Full amount and mix make the output depend entirely on the shaped signal, so any
                // curve mismatch shows.
                settings.amount = 100.0f;
                settings.mix = 100.0f;
                applySettings (processor, settings);
                long long position = 0;

                for (int block = 0; block < 4; ++block)
                {
                    juce::AudioBuffer<float> buffer (channels, blockSize);
                    // An amplitude of 1.2 drives every curve past full scale before input gain is
                    // even applied.
                    fillSine (buffer, 97.0, sampleRate, 1.2f, position);
                    for (int i = 0; i < blockSize; i += 37)
                        buffer.setSample (0, i, buffer.getSample (0, i) + 0.3f); // steps on top of the sine
                    position += blockSize;
                    auto expected = buffer;

                    process (processor, buffer);
                    reference.process (expected, readBack (processor));

                    const auto difference = largestDifference (buffer, expected);
                    largest = std::max (largest, difference);
                    ASSERT_LE (difference, tolerance) << "block " << block;
                }
            }

    // The worst deviation across all combinations is recorded as a test property and printed, so
    // the margin under 1e-6 stays visible.
    RecordProperty ("largestDeviation", ::testing::PrintToString (largest));
    std::cout << "largest deviation from the plain rendering (" << channels << " channels): " << largest << "\n";
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, SingleBandReference, ::testing::Values (1, 2));
