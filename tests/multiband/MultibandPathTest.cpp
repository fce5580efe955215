#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace multiband_testing;

namespace
{
    double gainOf (float decibels) { return std::pow (10.0, static_cast<double> (decibels) / 20.0); }

    // Every band passes only its dry split (amount 0) at unit band gain, with the crossovers at
    // 400 Hz and 3 kHz: the path then gives the crossover outputs summed.
    void silenceBandsAt400And3000 (ZorvaplexAudioProcessor& processor)
    {
        setParameter (processor, "xover_lo", 400.0f);
        setParameter (processor, "xover_hi", 3000.0f);
        for (const auto* band : { "band0_", "band1_", "band2_" })
        {
            setParameter (processor, juce::String (band) + "amount", 0.0f);
            setParameter (processor, juce::String (band) + "output", 0.0f);
        }
    }

    void copyChannelToAll (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
    {
        for (int ch = 0; ch < destination.getNumChannels(); ++ch)
            destination.copyFrom (ch, 0, source, 0, 0, source.getNumSamples());
    }

    bool sameState (const ChannelState& a, const ChannelState& b)
    {
        return a.warmthLowpass == b.warmthLowpass && a.brightnessLowpass == b.brightnessLowpass
               && a.thicknessLowpass == b.thicknessLowpass && a.dcPrevInput == b.dcPrevInput
               && a.dcPrevOutput == b.dcPrevOutput && a.prevInput == b.prevInput
               && a.prevAntiderivative == b.prevAntiderivative && a.heldSample == b.heldSample
               && a.holdCount == b.holdCount;
    }
} // namespace

// At mix 0 the path gives what the bands would pass uncoloured: the crossover outputs, each through
// the round trip its coloured band takes, summed, times the output gain. The unsplit input would
// be out of phase with the band sum near the crossovers, and any mix of the two would cut notches.
TEST (MultibandPath, MixZeroGivesTheUncolouredBandSumTimesTheOutputGain)
{
    MultibandRig rig;
    setParameter (rig.processor, "mix", 0.0f);
    setParameter (rig.processor, "output", 6.0f);
    setParameter (rig.processor, "input_gain", 9.0f);
    // Whatever the bands do does not matter.
    setParameter (rig.processor, "band0_drive", 24.0f);
    setParameter (rig.processor, "band1_output", 12.0f);
    setParameter (rig.processor, "band2_amount", 100.0f);

    const auto gOut = gainOf (rawValue (rig.processor, "output"));
    const auto input = testSignal (2, 4 * blockSize);
    const auto output = rig.run (4 * blockSize);

    const auto bandSum = testing_helpers::crossoverSumThroughRoundTrips (input, sampleRate, 250.0, 4000.0, gOut);
    EXPECT_LE (testing_helpers::largestDifference (output, bandSum), 2.0e-6 * gOut);
}

// With every band's amount at 0 and output at 0 dB the bands pass their crossover outputs, so the
// path gives the sum of the three crossover outputs times the output gain, at every mix alike,
// bit for bit: the mix fades between two signals that are then the same.
TEST (MultibandPath, SilentBandsGiveTheSumOfTheCrossoverOutputsAtEveryMix)
{
    constexpr int length = 4 * blockSize;
    const auto input = testSignal (2, length);
    juce::AudioBuffer<float> fullMix;

    for (const auto mix : { 100.0f, 75.0f, 50.0f, 25.0f, 0.0f })
    {
        SCOPED_TRACE (mix);
        MultibandRig rig;
        setParameter (rig.processor, "mix", mix);
        setParameter (rig.processor, "output", -3.0f);
        setParameter (rig.processor, "input_gain", 5.0f);
        silenceBandsAt400And3000 (rig.processor);

        const auto output = rig.run (length);

        if (mix == 100.0f)
        {
            const auto gOut = gainOf (rawValue (rig.processor, "output"));
            const auto bandSum = testing_helpers::crossoverSumThroughRoundTrips (input, sampleRate, 400.0, 3000.0, gOut);
            EXPECT_LE (testing_helpers::largestDifference (output, bandSum), 2.0e-6);
            EXPECT_EQ (rig.processor.getMultibandEngine().xoverLo, 400.0);
            EXPECT_EQ (rig.processor.getMultibandEngine().xoverHi, 3000.0);
            fullMix = output;
        }
        else
        {
            EXPECT_TRUE (identical (output, fullMix));
        }

        // At unit output gain nothing is coloured, and the meter, which compares the output with
        // the bands' own dry signals, shows none.
        setParameter (rig.processor, "output", 0.0f);
        rig.next();
        EXPECT_EQ (rig.processor.colourMeter.load(), 0.0f);
    }
}

struct KnobCase
{
    const char* id;
    float value;
    bool heard;
};

void PrintTo (const KnobCase& c, std::ostream* os) { *os << c.id << " = " << c.value; }

class MultibandPathKnobs : public ::testing::TestWithParam<KnobCase>
{
};

// In three-band mode the bands' own knobs colour the sound and the global ones other than mix,
// output and input gain are not heard.
TEST_P (MultibandPathKnobs, OnlyTheBandKnobsAndGlobalGainsAreHeard)
{
    const auto knob = GetParam();
    MultibandRig plain, changed;
    setParameter (changed.processor, knob.id, knob.value);

    const auto expected = plain.run (4 * blockSize);
    const auto actual = changed.run (4 * blockSize);

    EXPECT_EQ (! identical (expected, actual), knob.heard);
}

INSTANTIATE_TEST_SUITE_P (Knobs, MultibandPathKnobs,
                          ::testing::Values (KnobCase { "amount", 0.0f, false },
                                             KnobCase { "drive", 24.0f, false },
                                             KnobCase { "warmth", 0.0f, false },
                                             KnobCase { "brightness", 100.0f, false },
                                             KnobCase { "thickness", 0.0f, false },
                                             KnobCase { "zorva", 3.0f, false },
                                             KnobCase { "circuit", 2.0f, false },
                                             KnobCase { "band0_drive", 20.0f, true },
                                             KnobCase { "band1_zorva", 3.0f, true },
                                             KnobCase { "band2_circuit", 1.0f, true },
                                             KnobCase { "band1_thickness", 0.0f, true },
                                             KnobCase { "band2_output", -6.0f, true },
                                             KnobCase { "input_gain", 6.0f, true },
                                             KnobCase { "mix", 30.0f, true },
                                             KnobCase { "output", -4.0f, true }));

TEST (MultibandPath, EachBandRunsWithItsOwnParameters)
{
    MultibandRig rig;
    const char* ids[] = { "zorva", "circuit", "amount", "drive", "warmth", "brightness", "thickness", "output" };
    const float values[3][8] = { { 3, 2, 11, 1, 21, 31, 41, -5 },
                                 { 2, 1, 12, 2, 22, 32, 42, 5 },
                                 { 0, 0, 13, 3, 23, 33, 43, 7 } };
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 8; ++p)
            setParameter (rig.processor, "band" + juce::String (k) + "_" + ids[p], values[k][p]);
    setParameter (rig.processor, "mix", 45.0f);
    setParameter (rig.processor, "input_gain", -2.0f);
    setParameter (rig.processor, "xover_lo", 120.0f);
    setParameter (rig.processor, "xover_hi", 7000.0f);
    rig.next();

    const auto& engine = rig.processor.getMultibandEngine();
    EXPECT_EQ (engine.settings.xoverLo, 120.0);
    EXPECT_EQ (engine.settings.xoverHi, 7000.0);

    for (size_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE (testing::Message() << "band " << k);
        const auto& s = engine.bands[k].settings;
        const auto& v = values[k];
        EXPECT_EQ (s.flavour, static_cast<int> (v[0]));
        EXPECT_EQ (s.circuit, static_cast<int> (v[1]));
        EXPECT_FLOAT_EQ (s.amount, v[2]);
        EXPECT_FLOAT_EQ (s.drive, v[3]);
        EXPECT_FLOAT_EQ (s.warmth, v[4]);
        EXPECT_FLOAT_EQ (s.brightness, v[5]);
        EXPECT_FLOAT_EQ (s.thickness, v[6]);
        EXPECT_FLOAT_EQ (s.output, v[7]);
        EXPECT_FLOAT_EQ (s.mix, 45.0f);
        EXPECT_FLOAT_EQ (s.inputGain, -2.0f);
        EXPECT_FALSE (s.bypass);
        EXPECT_EQ (engine.settings.band[k].drive, s.drive);
    }
}

TEST (MultibandPath, InputGainReachesOnlyTheShapedPart)
{
    MultibandRig plain, changed;
    for (auto* rig : { &plain, &changed })
        for (const auto* band : { "band0_", "band1_", "band2_" })
            setParameter (rig->processor, juce::String (band) + "amount", 0.0f);
    setParameter (changed.processor, "input_gain", 9.0f);

    EXPECT_TRUE (identical (plain.run (4 * blockSize), changed.run (4 * blockSize)));
}

// A mono input feeds both channels of every band with the same signal, so channel 0 comes out
// exactly as from a stereo input with the same signal on both sides, and the band states of both
// channels move in step.
TEST (MultibandPath, MonoInputFeedsBothChannelsOfEveryBand)
{
    MultibandRig mono (1), stereo (2);

    for (int block = 0; block < 4; ++block)
    {
        auto monoBuffer = testSignal (1, blockSize, block * blockSize);
        juce::AudioBuffer<float> stereoBuffer (2, blockSize);
        copyChannelToAll (monoBuffer, stereoBuffer);

        process (mono.processor, monoBuffer);
        process (stereo.processor, stereoBuffer);

        ASSERT_EQ (0, std::memcmp (monoBuffer.getReadPointer (0), stereoBuffer.getReadPointer (0),
                                   sizeof (float) * blockSize))
            << "block " << block;
    }

    const auto& engine = mono.processor.getMultibandEngine();
    for (size_t k = 0; k < 3; ++k)
        EXPECT_TRUE (sameState (engine.bands[k].channels[0], engine.bands[k].channels[1])) << "band " << k;

    for (const auto& filter : engine.filters[1])
        EXPECT_TRUE (filter.z1 == 0.0 && filter.z2 == 0.0);
}

TEST (MultibandPath, MonoInputWritesChannelZeroAndItsMonoTap)
{
    MultibandRig mono (1);
    mono.next(); // leave the editor's taps with something from an earlier block
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    auto& fifo = mono.processor.outputFifo;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    fifo.finishedRead (size1 + size2);

    // A host may hand a mono processor a buffer with a spare channel; only channel 0 carries audio.
    auto buffer = testSignal (2, blockSize, mono.position);
    const auto dry = testSignal (1, blockSize, mono.position);
    process (mono.processor, buffer);

    EXPECT_EQ (buffer.getMagnitude (1, 0, blockSize), 0.0f);
    EXPECT_GT (std::abs (buffer.getSample (0, 100) - dry.getSample (0, 100)), 0.0f);

    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    ASSERT_EQ (size1 + size2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto index = i < size1 ? start1 + i : start2 + i - size1;
        ASSERT_EQ (mono.processor.outputFifoBuffer[static_cast<size_t> (index)], buffer.getSample (0, i)) << i;
    }
}

// The path streams: cutting the same signal into blocks of other lengths, shorter than the
// prepared size, gives the same output, so a short block touches exactly its own samples in each
// band's buffer, oversampler and states.
TEST (MultibandPath, ShorterBlocksTouchOnlyTheirOwnSamples)
{
    MultibandRig whole, cut;
    const auto expected = whole.run (8 * blockSize, blockSize);

    juce::AudioBuffer<float> actual (2, 8 * blockSize);
    const int lengths[] = { 100, 1, 511, 37, 512, 300 };
    for (int done = 0, n = 0; done < actual.getNumSamples(); ++n)
    {
        const auto count = std::min (lengths[n % 6], actual.getNumSamples() - done);
        const auto block = cut.next (count);
        for (int ch = 0; ch < 2; ++ch)
            actual.copyFrom (ch, done, block, ch, 0, count);
        done += count;
    }

    EXPECT_TRUE (identical (expected, actual));
}

class MultibandPathModeSwitch : public ::testing::TestWithParam<const char*>
{
};

// Blocks in single-band or bypassed mode leave the three-band states alone, and three-band blocks
// leave the single-band states alone.
TEST_P (MultibandPathModeSwitch, EachPathResumesFromItsOwnStates)
{
    const juce::String interlude = GetParam();
    ZorvaplexAudioProcessor straight, switched;
    prepare (straight, 2);
    prepare (switched, 2);

    auto runBlock = [] (ZorvaplexAudioProcessor& processor, bool multiband, int index)
    {
        setParameter (processor, "multiband", multiband ? 1.0f : 0.0f);
        auto buffer = testSignal (2, blockSize, index * blockSize);
        process (processor, buffer);
        return buffer;
    };

    auto runInterlude = [&] (bool mainIsMultiband)
    {
        // Something else runs in between, on a different signal.
        if (interlude == "bypass")
            setParameter (switched, "bypass", 1.0f);
        auto other = testSignal (2, blockSize, 100000, 0.9f);
        setParameter (switched, "multiband", mainIsMultiband ? 0.0f : 1.0f);
        process (switched, other);
        setParameter (switched, "bypass", 0.0f);
    };

    const auto multibandFirst = interlude != "multiband";

    for (int index = 0; index < 2; ++index)
    {
        runBlock (straight, multibandFirst, index);
        runBlock (switched, multibandFirst, index);
    }

    runInterlude (multibandFirst);

    auto afterInterlude = runBlock (switched, multibandFirst, 2);
    auto straightOn = runBlock (straight, multibandFirst, 2);

    if (multibandFirst)
    {
        // Three-band blocks mix with the bands' own dry signals, whose round trips follow the
        // three-band blocks only: the path carries on as if nothing had come in between.
        EXPECT_TRUE (identical (afterInterlude, straightOn));
    }
    else
    {
        // The single-band dry signal's round trip runs in every mode, so the first samples after
        // the interlude still hear its end, as far back as the round trip's memory reaches; from
        // then on the two agree.
        const auto memory = testing_helpers::roundTripMemory();
        ASSERT_LT (memory, blockSize);
        EXPECT_FALSE (identical (afterInterlude, straightOn));
        EXPECT_TRUE (identical (testing_helpers::tail (afterInterlude, blockSize - memory),
                                testing_helpers::tail (straightOn, blockSize - memory)));
    }

    EXPECT_TRUE (identical (runBlock (straight, multibandFirst, 3), runBlock (switched, multibandFirst, 3)));
}

// "single" and "bypass": a single-band or bypassed block between three-band blocks; "multiband":
// a three-band block between single-band blocks.
INSTANTIATE_TEST_SUITE_P (Interludes, MultibandPathModeSwitch, ::testing::Values ("single", "bypass", "multiband"));

// With silent bands the path gives the sum of the three crossover outputs. For fourth-order
// Linkwitz-Riley crossovers made of Butterworth biquads (Q = 1/√2) at 400 Hz and 3 kHz, that sum
// has the gains below at 48 kHz, worked out separately from the biquads' transfer functions on the
// unit circle (a wrong Q moves the 400 Hz and 3 kHz figures to about 2).
TEST (MultibandPath, SilentBandsSumToTheLinkwitzRileyGain)
{
    struct Case { double frequency, gain; };
    const Case cases[] = { { 100.0, 0.999984172 }, { 400.0, 0.982079409 }, { 1100.0, 0.982654840 },
                           { 3000.0, 0.982079409 }, { 10000.0, 0.999980224 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        MultibandRig rig;
        setParameter (rig.processor, "mix", 100.0f);
        setParameter (rig.processor, "output", 0.0f);
        silenceBandsAt400And3000 (rig.processor);

        // Half a second to settle, then the level over the last 4800 samples (whole cycles).
        constexpr int total = 24000, window = 4800;
        std::vector<float> output;
        for (int start = 0; start < total; start += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            testing_helpers::fillSine (buffer, c.frequency, sampleRate, 0.5f, start);
            process (rig.processor, buffer);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        double re = 0.0, im = 0.0;
        for (int i = total - window; i < total; ++i)
        {
            const auto phase = twoPi * c.frequency * i / sampleRate;
            re += output[static_cast<size_t> (i)] * std::cos (phase);
            im += output[static_cast<size_t> (i)] * std::sin (phase);
        }

        const auto level = 2.0 * std::sqrt (re * re + im * im) / window;
        EXPECT_NEAR (level / 0.5, c.gain, 1.0e-4);
    }
}
