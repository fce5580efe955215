/*
 * Tests the processor's whole signal chain by feeding it sine blocks and checking the audio, the
 * colour meter, the channel filter states, the editor FIFOs and the reported latency. The
 * SignalChain fixture prepares one stereo processor at 48 kHz with 256-sample blocks. Its
 * sineBlock continues a single 440 Hz sine across calls by advancing position, so consecutive
 * blocks join without a jump. Several tests build a second processor or a hand-made expected
 * buffer, using the helpers' round-trip, delay and crossover renderings. They then compare the
 * processor's output with those samples bit for bit, or within a small tolerance.
 */
#include "AllocationCounter.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_helpers;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    class SignalChain : public ::testing::Test
    {
    protected:
        void SetUp() override { prepare (processor, 2, rate, blockSize); }

        // Each call returns the next stretch of one continuous sine. Two default calls give
        // samples 0 to 255 and then 256 to 511 of the same 440 Hz wave.
        juce::AudioBuffer<float> sineBlock (int channels = 2, int samples = blockSize, float level = 0.5f)
        {
            juce::AudioBuffer<float> buffer (channels, samples);
            fillSine (buffer, 440.0, rate, level, position);
            // Advancing by the length actually produced keeps the phase continuous even when
            // callers ask for odd sizes.
            position += samples;
            return buffer;
        }

        ZorvaplexAudioProcessor processor;
        long long position = 0;
    };

    // Counts the host notifications that carry a latency change.
    struct LatencyListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Only the latencyChanged flag is counted. Other processor changes, such as parameter-info
        // updates, leave latencyChanges untouched.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyChanges;
        }
        int latencyChanges = 0;
    };

    // The states are compared byte for byte, so any stored filter value that moved, even in its
    // last bit, makes two states differ.
    bool sameState (const ChannelState& a, const ChannelState& b)
    {
        return std::memcmp (&a, &b, sizeof (ChannelState)) == 0;
    }
} // namespace

// A zero-length block must be a no-op. The meter, both FIFO fill levels and the channel-0 filter
// state all stay as the first block left them.
TEST_F (SignalChain, EmptyBlockChangesNothing)
{
    auto first = sineBlock();
    process (processor, first);
    // The values are snapshotted after one real block, so the check is not trivially satisfied by
    // a freshly prepared processor.
    const auto meter = processor.colourMeter.load();
    const auto readyIn = processor.inputFifo.getNumReady();
    const auto state = processor.getSingleBand().channels[0];

    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);

    EXPECT_EQ (processor.colourMeter.load(), meter);
    EXPECT_EQ (processor.inputFifo.getNumReady(), readyIn);
    // The output FIFO is compared with the input FIFO's count, since each processed block pushes
    // the same number of samples into both.
    EXPECT_EQ (processor.outputFifo.getNumReady(), readyIn);
    EXPECT_TRUE (sameState (processor.getSingleBand().channels[0], state));
}

// Bypassed, the output is the input late by the reported latency, like the coloured output, so
// switching bypass moves nothing in time; the editor sees the input as received and the output.
TEST_F (SignalChain, BypassPassesTheInputDelayedByTheLatencyAndFeedsBothFifos)
{
    auto warmUp = sineBlock();
    // The warm-up input is kept so the expected bypass output can include its tail. The delay line
    // carries the last latency samples of this block into the next one.
    const auto warmUpInput = warmUp;
    process (processor, warmUp);
    // Both FIFOs are emptied so the later drains hold only the bypassed block's samples.
    drain (processor.inputFifo, processor.inputFifoBuffer.data());
    drain (processor.outputFifo, processor.outputFifoBuffer.data());

    setParameter (processor, "bypass", 1.0f);
    const auto latency = processor.getLatencySamples();
    const auto state = processor.getSingleBand().channels[1];

    auto buffer = sineBlock();
    // Channel 1 gets a lone -0.9 at sample 3 so the channels differ there, which lets the check on
    // in[3] confirm the two channels are averaged.
    buffer.setSample (1, 3, -0.9f); // make the channels differ
    const auto input = buffer;
    process (processor, buffer);

    // The expected output joins warm-up and bypassed input (512 samples), delays them by the
    // latency and keeps the last 256. The first latency samples therefore come from the warm-up
    // block.
    EXPECT_TRUE (buffersIdentical (buffer, tail (delayedCopy (joined (warmUpInput, input), latency), blockSize)));
    EXPECT_EQ (processor.colourMeter.load(), 0.0f);
    EXPECT_EQ (processor.getLatencySamples(), latency);
    // Bypass must leave the coloured path's filter state frozen. Channel 1's state is checked
    // against its value from before the bypassed block.
    EXPECT_TRUE (sameState (processor.getSingleBand().channels[1], state));

    const auto in = drain (processor.inputFifo, processor.inputFifoBuffer.data());
    const auto out = drain (processor.outputFifo, processor.outputFifoBuffer.data());
    ASSERT_EQ (in.size(), static_cast<size_t> (blockSize));
    ASSERT_EQ (out.size(), static_cast<size_t> (blockSize));
    // The input FIFO holds the mono sum as half of each channel added, so sample 3 is input(0,3)/2
    // + input(1,3)/2.
    EXPECT_EQ (in[3], input.getSample (0, 3) / 2.0f + input.getSample (1, 3) / 2.0f);
    // The output FIFO lags the input FIFO by exactly the latency. Only indices where both exist
    // are compared, so with latency L the last L input samples have no partner yet.
    for (size_t i = 0; i + static_cast<size_t> (latency) < out.size(); ++i)
        ASSERT_EQ (out[i + static_cast<size_t> (latency)], in[i]) << i;
}

// prepareToPlay starts the delay from silence: nothing of the audio before it comes out after it.
TEST_F (SignalChain, PrepareClearsTheDelayedInput)
{
    // A full-scale block fills the delay line with loud audio that a correct prepare must discard.
    auto loud = sineBlock (2, blockSize, 1.0f);
    process (processor, loud);

    processor.prepareToPlay (rate, blockSize);
    setParameter (processor, "bypass", 1.0f);
    auto buffer = sineBlock();
    const auto input = buffer;
    process (processor, buffer);

    // The expected output is this block alone, delayed, so any leftover from the loud block would
    // show up in its first latency samples.
    EXPECT_TRUE (buffersIdentical (buffer, delayedCopy (input, processor.getLatencySamples())));
}

// With nothing of the coloured signal mixed in (output gain 0 dB), a single-band block gives the
// input through the oversampler's round trip, and a three-band block what its bands would pass
// uncoloured: the crossover outputs, each through the round trip, summed. Bypassed by the
// effect's switch or by the host, the output is the input delayed by the latency, bit for bit.
// Whatever is switched between or within blocks of any size, the audio stays in the same place:
// every stretch is what one uninterrupted stream of that kind would give there. The single-band
// dry line follows every block; the crossovers and the bands' own round trips follow the
// three-band blocks only.
TEST (SignalChainSwitching, DryStaysInStepWhileBypassAndModeSwitchMidStream)
{
    // Mono and stereo are both run because the dry line and the per-channel states are handled per
    // channel.
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        ZorvaplexAudioProcessor processor;
        prepare (processor, channels, rate, blockSize);
        // Mix 0 removes the coloured signal, and drive 24 makes any leak of it large enough to
        // exceed the 2e-6 tolerance.
        setParameter (processor, "mix", 0.0f);
        setParameter (processor, "drive", 24.0f);
        setParameter (processor, "band1_drive", 24.0f);

        // The stream is 40 × 256 = 10240 samples. It is processed in place in output, and input
        // stays untouched as the reference.
        juce::AudioBuffer<float> input (channels, 40 * blockSize);
        fillSine (input, 1234.5, rate, 0.7f);
        input.setSample (0, 1000, -1.0f); // a click, which the round trip rings on
        auto output = input;
        juce::Random random (channels);
        juce::MidiBuffer midi;
        std::vector<std::pair<int, int>> bypassedStretches, threeBandStretches;

        for (int start = 0; start < output.getNumSamples();)
        {
            // Block sizes are drawn from 1 to blockSize, since the Range end is exclusive, and the
            // last block is trimmed to what remains.
            const auto size = std::min (random.nextInt ({ 1, blockSize + 1 }), output.getNumSamples() - start);
            // This buffer refers to output's own memory from start onward, so processing it writes
            // straight into output.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, size);
            const auto effectBypass = random.nextBool();
            // Host bypass is drawn one time in four, independently of the effect's switch. Either
            // one makes the block a bypassed stretch.
            const auto hostBypass = random.nextInt (4) == 0;
            const auto multiband = random.nextBool();
            setParameter (processor, "bypass", effectBypass ? 1.0f : 0.0f);
            setParameter (processor, "multiband", multiband ? 1.0f : 0.0f);

            if (hostBypass)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);

            // Each block is recorded as bypassed, three-band or, by omission, single-band. That
            // record is what the expected buffer is built from.
            if (effectBypass || hostBypass)
                bypassedStretches.emplace_back (start, size);
            else if (multiband)
                threeBandStretches.emplace_back (start, size);
            start += size;
        }

        const auto delayed = delayedCopy (input, processor.getLatencySamples());
        // The single-band expectation covers the whole stream. The bypassed and three-band
        // stretches then overwrite their parts of it.
        auto expected = roundTripCopy (input);
        for (const auto& [start, size] : bypassedStretches)
            for (int ch = 0; ch < channels; ++ch)
                expected.copyFrom (ch, start, delayed, ch, start, size);

        // The three-band stretches, joined, as one stream through the crossovers at their defaults.
        int threeBandLength = 0;
        for (const auto& stretch : threeBandStretches)
            threeBandLength += stretch.second;
        // The test requires more than 1024 three-band samples, so the crossover comparison always
        // has a real stretch to check.
        ASSERT_GT (threeBandLength, 4 * blockSize);
        juce::AudioBuffer<float> threeBandInput (channels, threeBandLength);
        int at = 0;
        for (const auto& [start, size] : threeBandStretches)
        {
            for (int ch = 0; ch < channels; ++ch)
                threeBandInput.copyFrom (ch, at, input, ch, start, size);
            at += size;
        }
        // The crossover rendering runs over the joined three-band stretches as one stream, because
        // the crossovers only advance during three-band blocks. 250 Hz and 4000 Hz are taken as
        // the crossover defaults.
        const auto threeBandOutput = crossoverSumThroughRoundTrips (threeBandInput, rate, 250.0, 4000.0);
        at = 0;
        for (const auto& [start, size] : threeBandStretches)
        {
            for (int ch = 0; ch < channels; ++ch)
                expected.copyFrom (ch, start, threeBandOutput, ch, at, size);
            at += size;
        }

        // Coloured-off stretches only need to match within 2e-6, since the round trips and
        // crossovers are recomputed separately. Bypassed samples must match the delayed input
        // exactly.
        EXPECT_LE (largestDifference (output, expected), 2.0e-6);
        for (const auto& [start, size] : bypassedStretches)
            for (int ch = 0; ch < channels; ++ch)
                for (int i = start; i < start + size; ++i)
                    ASSERT_EQ (output.getSample (ch, i), delayed.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}

TEST_F (SignalChain, NothingAudibleWhenAmountOrMixIsZero)
{
    struct Case { const char* parameter; float inputGain; int flavour; };
    // Each case zeroes either amount or mix, varying input gain and flavour, so neither setting
    // can bring the coloured signal back.
    const Case cases[] = { { "amount", 0.0f, 0 }, { "amount", 12.0f, 4 }, { "mix", -12.0f, 3 }, { "mix", 6.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.parameter) + " flavour " + std::to_string (c.flavour));
        ZorvaplexAudioProcessor fresh;
        prepare (fresh, 2, rate, blockSize);
        setParameter (fresh, c.parameter, 0.0f);
        setParameter (fresh, "input_gain", c.inputGain);
        setParameter (fresh, "zorva", static_cast<float> (c.flavour));
        setParameter (fresh, "drive", 24.0f);

        // Zero-length buffers start the running concatenation, so after three blocks each buffer
        // holds 768 samples.
        juce::AudioBuffer<float> input (2, 0), output (2, 0);

        for (int block = 0; block < 3; ++block)
        {
            auto buffer = sineBlock (2, blockSize, 0.8f);
            input = joined (input, buffer);
            process (fresh, buffer);
            output = joined (output, buffer);
            // The meter stays at exactly 0 because the output equals the dry signal it is compared
            // with.
            EXPECT_EQ (fresh.colourMeter.load(), 0.0f);
        }

        // Over three blocks the output must match the input through the oversampler round trip
        // alone, within 2e-6.
        EXPECT_LE (largestDifference (output, roundTripCopy (input)), 2.0e-6);
    }
}

// Output gain scales the dry signal and nothing else: with amount 0, +6 dB gives exactly the
// 0 dB output times the gain, rounded to float.
TEST_F (SignalChain, AmountZeroWithOutputGainOnlyScales)
{
    // The reference processor differs only in output gain, so its output is the dry signal the +6
    // dB processor scales.
    ZorvaplexAudioProcessor unity;
    prepare (unity, 2, rate, blockSize);
    setParameter (unity, "amount", 0.0f);
    setParameter (processor, "amount", 0.0f);
    setParameter (processor, "output", 6.0f);
    // +6 dB is 10^(6/20) ≈ 1.995.
    const auto gain = std::pow (10.0, 6.0 / 20.0);

    auto buffer = sineBlock (2, blockSize, 0.25f);
    auto dry = buffer;
    process (processor, buffer);
    process (unity, dry);

    // Zero delay with gain applied means every sample is the unity output times the gain, rounded
    // to float, and must match exactly.
    EXPECT_TRUE (buffersIdentical (buffer, delayedCopy (dry, 0, gain)));

    // The meter compares the output with the dry signal it was mixed from.
    double sumOfSquares = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            sumOfSquares += std::pow (static_cast<double> (dry.getSample (ch, i)), 2.0);

    const auto rms = std::sqrt (sumOfSquares / (2.0 * blockSize));
    // The output differs from the dry signal by (gain − 1) × dry, so the meter is twice that
    // difference's RMS, capped at 1. With a 0.25 sine the dry RMS is about 0.177, which gives
    // about 2 × 0.995 × 0.177 ≈ 0.35.
    EXPECT_NEAR (processor.colourMeter.load(), std::min (1.0, 2.0 * (gain - 1.0) * rms), 1.0e-6);
}

TEST_F (SignalChain, ColouredAudioDiffersAndMeterSaturatesAtOne)
{
    auto quiet = sineBlock (2, blockSize, 0.05f);
    const auto input = quiet;
    process (processor, quiet);
    // At default settings even a quiet 0.05 sine is changed, and the meter sits strictly between 0
    // and 1.
    EXPECT_FALSE (buffersIdentical (quiet, input));
    EXPECT_GT (processor.colourMeter.load(), 0.0f);
    EXPECT_LT (processor.colourMeter.load(), 1.0f);

    setParameter (processor, "output", 12.0f);
    setParameter (processor, "mix", 100.0f);
    setParameter (processor, "amount", 100.0f);
    auto loud = sineBlock (2, blockSize, 1.0f);
    process (processor, loud);
    // With +12 dB output, full mix and full amount, a full-scale block pushes the meter past 1,
    // and it must be clamped to exactly 1.
    EXPECT_EQ (processor.colourMeter.load(), 1.0f);
}

TEST (SignalChainMono, OnlyChannelZeroStateMovesAndMeterUsesOneChannel)
{
    ZorvaplexAudioProcessor processor;
    prepare (processor, 1, rate, blockSize);
    setParameter (processor, "amount", 0.0f);
    setParameter (processor, "output", 6.0f);

    juce::AudioBuffer<float> buffer (1, blockSize);
    fillSine (buffer, 1000.0, rate, 0.5f);
    const auto input = buffer;
    process (processor, buffer);

    // A mono stream must leave channel 1's state at its default and move only channel 0's.
    EXPECT_TRUE (sameState (processor.getSingleBand().channels[1], ChannelState {}));
    EXPECT_FALSE (sameState (processor.getSingleBand().channels[0], ChannelState {}));

    const auto monoIn = drain (processor.inputFifo, processor.inputFifoBuffer.data());
    // With one channel, the input FIFO receives channel 0 unchanged rather than a halved sum.
    EXPECT_EQ (monoIn, std::vector<float> (input.getReadPointer (0), input.getReadPointer (0) + blockSize));

    const auto dry = roundTripCopy (input);
    double sumOfSquares = 0.0;
    for (int i = 0; i < blockSize; ++i)
        sumOfSquares += std::pow (static_cast<double> (dry.getSample (0, i)), 2.0);
    const auto gain = std::pow (10.0, 6.0 / 20.0);
    // The meter's RMS is divided by the 256 samples of the single channel, not by twice that.
    EXPECT_NEAR (processor.colourMeter.load(), 2.0 * (gain - 1.0) * std::sqrt (sumOfSquares / blockSize), 1.0e-6);
}

TEST_F (SignalChain, DcInputDecaysThroughTheBlocker)
{
    // Full amount and mix put the DC blocker's output straight into the result.
    setParameter (processor, "amount", 100.0f);
    setParameter (processor, "mix", 100.0f);

    float last = 1.0f;
    // The loop runs 2 × 48000 / 256 = 375 blocks, about two seconds of constant 0.5 input.
    for (int block = 0; block < 2 * static_cast<int> (rate) / blockSize; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, blockSize);
        process (processor, buffer);
        last = buffer.getSample (0, blockSize - 1);
    }

    // After two seconds the blocker must have pulled the constant input's output below 1e-5.
    EXPECT_LT (std::abs (last), 1.0e-5f);
}

TEST_F (SignalChain, BlocksOfAnySizeUpToThePreparedOneAreProcessed)
{
    for (int size : { 1, 7, 100, blockSize })
    {
        SCOPED_TRACE (size);
        auto buffer = sineBlock (2, size);
        process (processor, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    // Every block of every size is pushed whole into the input FIFO: 1 + 7 + 100 + 256 = 364
    // samples.
    EXPECT_EQ (processor.inputFifo.getNumReady(), 1 + 7 + 100 + blockSize);
}

TEST_F (SignalChain, FullFifoKeepsTheOldestSamplesAndDropsTheRest)
{
    // 32767 is the most a FIFO of 32768 places can hold. Fill it up to 40 short, then one
    // block: only its first 40 samples fit.
    const int held = 32767 - 40;
    int pushed = 0;
    while (pushed < held)
    {
        // The last block is trimmed so exactly 32727 samples are pushed.
        auto buffer = sineBlock (2, std::min (blockSize, held - pushed));
        process (processor, buffer);
        pushed += buffer.getNumSamples();
    }
    ASSERT_EQ (processor.inputFifo.getNumReady(), held);

    juce::AudioBuffer<float> marker (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        for (int ch = 0; ch < 2; ++ch)
            marker.setSample (ch, i, static_cast<float> (i + 1) / 1024.0f);
    process (processor, marker);
    // Both FIFOs are full after the marker block, with the first 40 marker samples kept and the
    // other 216 dropped.
    EXPECT_EQ (processor.inputFifo.getNumReady(), 32767);
    EXPECT_EQ (processor.outputFifo.getNumReady(), 32767);

    auto more = sineBlock();
    process (processor, more);
    // Once the FIFO is full, a further block is dropped entirely and the count stays at 32767.
    EXPECT_EQ (processor.inputFifo.getNumReady(), 32767);

    const auto samples = drain (processor.inputFifo, processor.inputFifoBuffer.data());
    ASSERT_EQ (samples.size(), 32767u);
    // Sample 32727 is marker sample 0 (1/1024) and the last is marker sample 39 (40/1024). The
    // oldest data was kept and nothing overwrote it.
    EXPECT_EQ (samples[held], 1.0f / 1024.0f);
    EXPECT_EQ (samples.back(), 40.0f / 1024.0f);

    // Once the editor has read, new samples enter again.
    auto after = sineBlock();
    process (processor, after);
    // Draining frees the FIFO, so the next block enters whole.
    EXPECT_EQ (processor.inputFifo.getNumReady(), blockSize);
}

TEST (SignalChainPrepare, LatencyIsReportedOnlyWhenItChanges)
{
    ZorvaplexAudioProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    prepare (processor, 2, rate, blockSize);
    const auto latency = processor.getLatencySamples();
    EXPECT_GT (latency, 0);
    // The first prepare reports the latency once, with a value above zero.
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.prepareToPlay (rate, blockSize);
    // Preparing again at the same settings, or at 96 kHz with 64-sample blocks, keeps the same
    // latency and sends no new notification.
    processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (processor.getLatencySamples(), latency);
    EXPECT_EQ (listener.latencyChanges, 1);

    processor.removeListener (&listener);
}

TEST (SignalChainPrepare, DegenerateArgumentsFallBackSafely)
{
    ZorvaplexAudioProcessor processor;
    // Before any prepare, lastSampleRate holds 44100.
    EXPECT_EQ (processor.lastSampleRate.load(), 44100.0);
    prepare (processor, 2, 0.0, 0);
    // The rate passed in is recorded as given, while the band falls back to 48000 for its filter
    // maths.
    EXPECT_EQ (processor.lastSampleRate.load(), 0.0);
    EXPECT_EQ (processor.getSingleBand().sampleRate, 48000.0);

    juce::AudioBuffer<float> one (2, 1);
    one.setSample (0, 0, 0.5f);
    one.setSample (1, 0, -0.5f);
    process (processor, one);
    // A one-sample block at the fallback rate must still give finite output.
    EXPECT_TRUE (std::isfinite (one.getSample (0, 0)));

    processor.prepareToPlay (-1.0, 64);
    EXPECT_EQ (processor.lastSampleRate.load(), -1.0);
    // A negative rate is also recorded as given and also leaves the band at 48000.
    EXPECT_EQ (processor.getSingleBand().sampleRate, 48000.0);
}

// Hosts stop and start again without preparing: releaseResources keeps every buffer sized and
// every state as it was, so the next block allocates nothing and sounds as if nothing happened.
TEST_F (SignalChain, ReleaseResourcesKeepsEverythingAsPrepared)
{
    // Both single-band and three-band modes are checked, since each keeps its own buffers and
    // states.
    for (const auto multiband : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (multiband);
        ZorvaplexAudioProcessor released, untouched;
        for (auto* p : { &released, &untouched })
        {
            prepare (*p, 2, rate, blockSize);
            setParameter (*p, "multiband", multiband);
        }

        for (int block = 0; block < 4; ++block)
        {
            auto a = sineBlock();
            auto b = a;
            // The untouched twin processes a copy of the same block every time, which gives the
            // expected output for the released one.
            process (untouched, b);

            // Resources are released between blocks 1 and 2, as a host would between stopping and
            // starting.
            if (block == 2)
                released.releaseResources();

            // Only the released processor's call is inside the counting scope, so any allocation
            // it makes is caught, including on the block right after the release.
            ScopedAllocationCount count;
            process (released, a);
            EXPECT_EQ (count.allocations(), 0u) << "block " << block;
            EXPECT_TRUE (buffersIdentical (a, b)) << "block " << block;
        }
    }
}

TEST_F (SignalChain, RecoversFromNonFiniteInput)
{
    for (auto poison : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (poison);
        auto bad = sineBlock();
        // A single NaN, then an infinity, is placed at sample 10 of channel 0.
        bad.setSample (0, 10, poison);
        process (processor, bad);
        // The bad block must not leave the meter non-finite.
        EXPECT_TRUE (std::isfinite (processor.colourMeter.load()));

        // Each of the next three clean blocks must give finite audio and a finite meter no greater
        // than 1, so no filter state keeps the poison.
        for (int block = 0; block < 3; ++block)
        {
            auto good = sineBlock();
            process (processor, good);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (good.getSample (ch, i))) << "block " << block << " sample " << i;
            EXPECT_TRUE (std::isfinite (processor.colourMeter.load()));
            EXPECT_LE (processor.colourMeter.load(), 1.0f);
        }
    }
}
