#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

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
