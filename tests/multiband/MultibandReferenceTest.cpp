// Checks the three-band path against a plain rendering: the crossover split, then for each band
// the pre-tone stage, shapeSample for every oversampled sample and the post-tone stage, written
// sample by sample with every per-block constant recomputed per sample, then the sum mixed with
// the dry input. The path evaluates the curves with vector maths, so the two agree to within 1e-6
// of full scale rather than to the bit.
#include "FlavourShaper.h"
#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <limits>

using namespace multiband_testing;

namespace
{
    using Oversampler = juce::dsp::Oversampling<float>;

    // Renders the three-band path from scratch with its own crossover engine, band states and
    // oversamplers. Each instance has to see the same sequence of blocks as the processor it is
    // compared with, so that its filter and shaper states stay in step.
    class PlainThreeBand
    {
    public:
        // The crossover is prepared at the shared 48 kHz rate. Each oversampler is sized for
        // preparedBlockSize, so process takes blocks no longer than that; the test gives both
        // sides 256.
        PlainThreeBand (int channelCount, int preparedBlockSize) : channels (channelCount)
        {
            engine.prepare (sampleRate);
            for (auto& oversampler : oversamplers)
            {
                oversampler.initProcessing (static_cast<size_t> (preparedBlockSize));
                oversampler.reset();
            }
        }

        // settings supplies the crossover frequencies and the per-band knobs. global supplies only
        // mix, output and input gain. The block is split into three bands, each band is rendered
        // in place, and the band sum is mixed with the untouched input.
        void process (juce::AudioBuffer<float>& buffer, const MultibandSettings& settings, const BandSettings& global)
        {
            const int n = buffer.getNumSamples();
            // This is a copy taken before the buffer is overwritten. It serves as both the
            // crossover input and the dry side of the final mix.
            const auto dry = buffer;
            engine.setCrossovers (settings.xoverLo, settings.xoverHi);

            std::array<juce::AudioBuffer<float>, 3> bands;
            for (auto& band : bands)
                band.setSize (2, n);

            float* low[2] = { bands[0].getWritePointer (0), bands[0].getWritePointer (1) };
            float* mid[2] = { bands[1].getWritePointer (0), bands[1].getWritePointer (1) };
            float* high[2] = { bands[2].getWritePointer (0), bands[2].getWritePointer (1) };
            engine.splitBands (dry.getArrayOfReadPointers(), low, mid, high, channels, n);
            // With one channel, channel 1 of each band gets a copy of channel 0. Both band
            // channels and their states therefore run on the same input, as the path feeds them.
            if (channels == 1)
                for (auto& band : bands)
                    band.copyFrom (1, 0, band, 0, 0, n);

            for (size_t k = 0; k < 3; ++k)
                renderBand (k, bands[k], settings.band[k], global);

            // Only the first channels channels are written back, so in mono the band channel 1
            // result is dropped.
            for (int ch = 0; ch < channels; ++ch)
                for (int j = 0; j < n; ++j)
                {
                    const auto d = static_cast<double> (dry.getSample (ch, j));
                    // The sum is taken in double in a fixed order: low plus mid first, then high.
                    const auto sum = (static_cast<double> (bands[0].getSample (ch, j)) + static_cast<double> (bands[1].getSample (ch, j)))
                                     + static_cast<double> (bands[2].getSample (ch, j));
                    // Mix 30 gives 0.3, so the output is (d + (sum − d) × 0.3) × gOut. Values
                    // outside 0 to 100 clamp to fully dry or fully wet.
                    const auto mixF = std::clamp (static_cast<double> (global.mix) / 100.0, 0.0, 1.0);
                    const auto gOut = std::pow (10.0, static_cast<double> (global.output) / 20.0);
                    buffer.setSample (ch, j, static_cast<float> ((d + (sum - d) * mixF) * gOut));
                }
        }

    private:
        // One band in place: its crossover output in, its coloured signal out.
        void renderBand (size_t k, juce::AudioBuffer<float>& band, const BandSettings& s, const BandSettings& global)
        {
            // shapeSample reads the knobs from processor.settings, so they must be set before the
            // oversampled loop.
            auto& processor = processors[k];
            processor.settings = s;
            const int n = band.getNumSamples();
            // The unshaped crossover output is kept so that amount can blend back to it after the
            // post-tone stage.
            const auto split = band;

            for (int ch = 0; ch < 2; ++ch)
            {
                auto& st = processor.channels[static_cast<size_t> (ch)];
                for (int j = 0; j < n; ++j)
                {
                    // Input gain is applied here only, which is why it reaches just the shaped
                    // part. The warmth lowpass corner is 12000 − 108 × warmth; at warmth 100 it is
                    // 1200 Hz and is blended in at weight 0.85. A corner at or below 0 gives a =
                    // 1, so the lowpass follows its input exactly.
                    const auto gIn = std::pow (10.0, static_cast<double> (global.inputGain) / 20.0);
                    const auto warmth = static_cast<double> (s.warmth);
                    const auto fc = 12000.0 - 108.0 * warmth;
                    const auto a = fc <= 0.0 ? 1.0 : 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * fc / sampleRate);
                    const auto xg = static_cast<double> (split.getSample (ch, j)) * gIn;
                    st.warmthLowpass += (xg - st.warmthLowpass) * a;
                    const auto t = xg + (st.warmthLowpass - xg) * (warmth / 100.0 * 0.85);
                    // A one-pole lowpass at 3 kHz splits off the highs, and brightness/100 × 0.45
                    // of them is added back.
                    st.brightnessLowpass += (t - st.brightnessLowpass) * (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 3000.0 / sampleRate));
                    band.setSample (ch, j, static_cast<float> (t + static_cast<double> (s.brightness) * (t - st.brightnessLowpass) / 100.0 * 0.45));
                }
            }

            // This block wraps both band channels. Factor 4 means 16× oversampling, so 256 samples
            // become 4096 for the shaper.
            juce::dsp::AudioBlock<float> block (band.getArrayOfWritePointers(), 2, static_cast<size_t> (n));
            auto up = oversamplers[k].processSamplesUp (block);
            for (size_t w = 0; w < 2; ++w)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                {
                    auto& sample = up.getChannelPointer (w)[i];
                    // Each oversampled sample is shaped with its own channel's state, so the two
                    // channels keep separate shaper memories.
                    sample = static_cast<float> (shapeSample (processor, static_cast<double> (sample), processor.channels[w]));
                }
            oversamplers[k].processSamplesDown (block);

            for (int ch = 0; ch < 2; ++ch)
            {
                auto& st = processor.channels[static_cast<size_t> (ch)];
                for (int j = 0; j < n; ++j)
                {
                    const auto dry = static_cast<double> (split.getSample (ch, j));
                    const auto wet = static_cast<double> (band.getSample (ch, j));
                    // Thickness adds thickness/100 × 0.55 of a 250 Hz one-pole lowpass of the wet
                    // signal. A 10 Hz DC blocker follows it with pole exp(−2π·10/48000) ≈ 0.99869.
                    st.thicknessLowpass += (wet - st.thicknessLowpass) * (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 250.0 / sampleRate));
                    const auto th = wet + static_cast<double> (s.thickness) * st.thicknessLowpass / 100.0 * 0.55;
                    const auto y = std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / sampleRate) * st.dcPrevOutput + (th - st.dcPrevInput);
                    st.dcPrevInput = th;
                    st.dcPrevOutput = y;
                    // Amount 0 returns the crossover output times the band output gain, whatever
                    // the shaper did.
                    const auto amt = std::clamp (static_cast<double> (s.amount) / 100.0, 0.0, 1.0);
                    band.setSample (ch, j, static_cast<float> (std::pow (10.0, static_cast<double> (s.output) / 20.0) * (dry + (y - dry) * amt)));
                }
            }
        }

        int channels;
        MultibandEngine engine;
        std::array<BandProcessor, 3> processors {};
        std::array<Oversampler, 3> oversamplers { Oversampler (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false),
                                                  Oversampler (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false),
                                                  Oversampler (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false) };
    };

    // A NaN difference becomes infinity, and std::max keeps infinity for every later sample. A NaN
    // anywhere therefore fails the 1e-6 bound. b must have at least a's channels and samples.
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

// The parameter is the channel count, either mono or stereo.
class MultibandReference : public ::testing::TestWithParam<int> {};

// Every curve runs in every band at drives 0, 12 and 24 dB: band k gets flavour f + k and circuit
// c + k (wrapping), so that the 45 combinations put each of the 15 curves into each band.
TEST_P (MultibandReference, EveryCurveInEveryBandMatchesThePlainRendering)
{
    const int channels = GetParam();
    constexpr int block = 256;
    double largest = 0.0;

    // 5 flavours × 3 circuits × 3 drives give 45 runs. Each run starts from a fresh rig and
    // reference, so their states begin equal.
    for (int flavour = 0; flavour < 5; ++flavour)
        for (int circuit = 0; circuit < 3; ++circuit)
            for (auto drive : { 0.0f, 12.0f, 24.0f })
            {
                SCOPED_TRACE (::testing::Message() << "low band " << flavour << "/" << circuit << " drive " << drive);
                MultibandRig rig (channels, block);
                PlainThreeBand reference (channels, block);
                // Only mix is pinned, at full wet, so the comparison covers the whole band sum.
                setParameter (rig.processor, "mix", 100.0f);

                for (int k = 0; k < 3; ++k)
                {
                    const auto prefix = "band" + juce::String (k) + "_";
                    // Band k gets flavour (f + k) mod 5 and circuit (c + k) mod 3. For example,
                    // flavour 4 and circuit 2 put flavour 0 and circuit 0 into band 1.
                    setParameter (rig.processor, prefix + "zorva", static_cast<float> ((flavour + k) % 5));
                    setParameter (rig.processor, prefix + "circuit", static_cast<float> ((circuit + k) % 3));
                    setParameter (rig.processor, prefix + "drive", drive);
                    setParameter (rig.processor, prefix + "amount", 100.0f);
                }

                for (int b = 0; b < 3; ++b)
                {
                    // At level 1.6 the peak is at most 1.6 × (1 + 0.6 + 0.4) / 2 = 1.6, which
                    // drives the curves past full scale. position is advanced by hand because next
                    // is not used.
                    auto buffer = testSignal (channels, block, rig.position, 1.6f);
                    rig.position += block;
                    auto expected = buffer;

                    process (rig.processor, buffer);
                    const auto& engine = rig.processor.getMultibandEngine();
                    // The settings are read after process, so the reference uses exactly the
                    // values the processor took for this block.
                    reference.process (expected, engine.settings, rig.processor.getSingleBand().settings);

                    const auto difference = largestDifference (buffer, expected);
                    largest = std::max (largest, difference);
                    // ASSERT ends the run at the first block that deviates. The SCOPED_TRACE names
                    // the low band's flavour, circuit and drive.
                    ASSERT_LE (difference, 1.0e-6) << "block " << b;
                }
            }

    // The worst deviation over all 45 runs is recorded in the test report and printed as well.
    RecordProperty ("largestDeviation", ::testing::PrintToString (largest));
    std::cout << "largest deviation from the plain three-band rendering (" << channels << " channels): " << largest << "\n";
}

INSTANTIATE_TEST_SUITE_P (MonoAndStereo, MultibandReference, ::testing::Values (1, 2));
