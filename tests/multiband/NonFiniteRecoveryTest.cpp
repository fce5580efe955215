#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace multiband_testing;

namespace
{
    struct BadSample
    {
        const char* name;
        int channels;
        int channel;
        float value;
    };

    void PrintTo (const BadSample& c, std::ostream* os) { *os << c.name; }
} // namespace

class MultibandNonFinite : public ::testing::TestWithParam<BadSample>
{
};

// A non-finite sample from the host would live on in the crossover, band and oversampler states.
// After such a block the three-band path starts again from cleared states: the following blocks
// come out finite, exactly as from a freshly prepared processor that has seen the same input
// bypassed (which only fills the delay of the dry signal), with a finite meter.
TEST_P (MultibandNonFinite, TheNextFiniteBlocksComeOutFinite)
{
    const auto bad = GetParam();
    MultibandRig rig (bad.channels), fresh (bad.channels);

    // Some single-band history, which the three-band recovery must leave alone.
    setParameter (rig.processor, "multiband", 0.0f);
    rig.next();
    const auto singleBandBefore = rig.processor.getSingleBand().channels;
    setParameter (rig.processor, "multiband", 1.0f);

    rig.run (3 * blockSize);

    auto poisoned = testSignal (bad.channels, blockSize, rig.position);
    poisoned.setSample (bad.channel, 200, bad.value);
    auto poisonedCopy = poisoned;
    process (rig.processor, poisoned);

    setParameter (fresh.processor, "bypass", 1.0f);
    process (fresh.processor, poisonedCopy);
    setParameter (fresh.processor, "bypass", 0.0f);

    for (int block = 0; block < 3; ++block)
    {
        fresh.position = rig.position;
        const auto recovered = rig.next();
        const auto reference = fresh.next();

        EXPECT_TRUE (allFinite (recovered)) << "block " << block;
        EXPECT_TRUE (identical (recovered, reference)) << "block " << block;

        const auto meter = rig.processor.colourMeter.load();
        EXPECT_TRUE (std::isfinite (meter) && meter >= 0.0f && meter <= 1.0f) << meter;
        EXPECT_EQ (meter, fresh.processor.colourMeter.load());
    }

    const auto& singleBandAfter = rig.processor.getSingleBand().channels;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (singleBandAfter[ch].warmthLowpass, singleBandBefore[ch].warmthLowpass);
        EXPECT_EQ (singleBandAfter[ch].dcPrevOutput, singleBandBefore[ch].dcPrevOutput);
        EXPECT_EQ (singleBandAfter[ch].prevAntiderivative, singleBandBefore[ch].prevAntiderivative);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Samples, MultibandNonFinite,
    ::testing::Values (BadSample { "NaNLeft", 2, 0, std::numeric_limits<float>::quiet_NaN() },
                       BadSample { "NaNRight", 2, 1, std::numeric_limits<float>::quiet_NaN() },
                       BadSample { "PlusInfinity", 2, 0, std::numeric_limits<float>::infinity() },
                       BadSample { "MinusInfinity", 2, 1, -std::numeric_limits<float>::infinity() },
                       BadSample { "NaNMono", 1, 0, std::numeric_limits<float>::quiet_NaN() }),
    [] (const auto& sample) { return std::string (sample.param.name); });

namespace
{
    enum class BypassKind { effect, host };

    struct BypassCase
    {
        const char* name;
        bool threeBand;
        BypassKind kind;
        bool badWhileBypassed; // otherwise in a processed block, just before bypass comes on
        float value;
    };

    void PrintTo (const BypassCase& c, std::ostream* os) { *os << c.name; }

    // A quiet NaN with a payload of its own, so that only the very sample can match it bit for bit.
    float markedNaN()
    {
        const std::uint32_t bits = 0x7fc0beefu;
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

class NonFiniteAroundBypass : public ::testing::TestWithParam<BypassCase>
{
};

// Bypassed (the effect's switch or the host's), the input passes delayed by the latency bit for
// bit, NaN and infinity included, whether they came in while bypassed or in the processed block
// just before. And a processed block of finite input that follows them comes out finite, even when
// bypass ends while they are still in the latency window: they never ring on in the dry signal.
// The blocks are as short as hosts send them (64 samples), the bad samples near the start of a
// block and at its very end.
TEST_P (NonFiniteAroundBypass, BypassGivesThemBackBitForBitAndTheNextProcessedBlocksAreFinite)
{
    const auto c = GetParam();
    constexpr int shortBlock = 64;
    ZorvaplexAudioProcessor processor;
    multiband_testing::prepare (processor, 2, shortBlock);
    setParameter (processor, "multiband", c.threeBand ? 1.0f : 0.0f);

    const auto latency = processor.getLatencySamples();
    ASSERT_GT (latency, 0);
    ASSERT_LT (latency + 5, shortBlock); // the early bad sample comes out of the same block

    // What every block is: processed, or bypassed the chosen way. The bad samples come in the
    // block marked 'x', bypassed or processed as the case says.
    const std::string plan = c.badWhileBypassed ? "pppxppppbb" : "pppxbbpppp";
    const auto badBlock = static_cast<int> (plan.find ('x'));
    const auto stream = testSignal (2, shortBlock * static_cast<int> (plan.size()));
    auto input = stream;
    for (const auto index : { 5, shortBlock - 1 })
        input.setSample (index == 5 ? 0 : 1, badBlock * shortBlock + index, c.value);
    const auto delayed = testing_helpers::delayedCopy (input, latency);

    juce::MidiBuffer midi;
    int nonFiniteBypassed = 0;

    for (size_t block = 0; block < plan.size(); ++block)
    {
        const auto bypassed = plan[block] == 'b' || (plan[block] == 'x' && c.badWhileBypassed);
        const auto start = static_cast<int> (block) * shortBlock;
        juce::AudioBuffer<float> buffer (2, shortBlock);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input, ch, start, shortBlock);

        setParameter (processor, "bypass", bypassed && c.kind == BypassKind::effect ? 1.0f : 0.0f);
        if (bypassed && c.kind == BypassKind::host)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        SCOPED_TRACE (testing::Message() << "block " << block << (bypassed ? ", bypassed" : ", processed"));

        if (bypassed)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < shortBlock; ++i)
                {
                    ASSERT_TRUE (sameBits (buffer.getSample (ch, i), delayed.getSample (ch, start + i)))
                        << "channel " << ch << " sample " << i << ": " << buffer.getSample (ch, i) << " for "
                        << delayed.getSample (ch, start + i);
                    nonFiniteBypassed += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
                }
        }
        else if (static_cast<int> (block) > badBlock)
        {
            EXPECT_TRUE (allFinite (buffer));
        }
    }

    // One of the two bad samples came out of a bypassed block: the early one when it came in
    // bypassed, the last one when bypass came on right after it.
    EXPECT_EQ (nonFiniteBypassed, 1);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, NonFiniteAroundBypass,
    ::testing::Values (BypassCase { "SingleEffectBypassedNaN", false, BypassKind::effect, true, markedNaN() },
                       BypassCase { "SingleEffectProcessedNaN", false, BypassKind::effect, false, markedNaN() },
                       BypassCase { "SingleHostBypassedInfinity", false, BypassKind::host, true, std::numeric_limits<float>::infinity() },
                       BypassCase { "SingleHostProcessedNaN", false, BypassKind::host, false, markedNaN() },
                       BypassCase { "ThreeBandEffectBypassedMinusInfinity", true, BypassKind::effect, true, -std::numeric_limits<float>::infinity() },
                       BypassCase { "ThreeBandEffectProcessedNaN", true, BypassKind::effect, false, markedNaN() },
                       BypassCase { "ThreeBandHostBypassedNaN", true, BypassKind::host, true, markedNaN() },
                       BypassCase { "ThreeBandHostProcessedInfinity", true, BypassKind::host, false, std::numeric_limits<float>::infinity() }),
    [] (const auto& instance) { return std::string (instance.param.name); });
