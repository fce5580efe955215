#include "AllocationCounter.h"
#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

using namespace multiband_testing;

class MultibandRealtime : public ::testing::TestWithParam<int>
{
};

// Within the prepared block size the three-band path works in what prepareToPlay sized: no block,
// the first one included, allocates on the audio thread.
TEST_P (MultibandRealtime, ProcessBlockAllocatesNothing)
{
    const auto channels = GetParam();
    ZorvaplexAudioProcessor processor;
    prepare (processor, channels);
    setParameter (processor, "multiband", 1.0f);
    setParameter (processor, "band1_zorva", 3.0f); // the sample-and-hold flavour too

    juce::MidiBuffer midi;

    for (const auto length : { blockSize, 100, 1, blockSize, 317 })
    {
        auto buffer = testSignal (channels, length);

        std::size_t allocations = 0;
        {
            ScopedAllocationCount count;
            processor.processBlock (buffer, midi);
            allocations = count.allocations();
        }

        EXPECT_EQ (allocations, 0u) << length << " samples";
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, MultibandRealtime, ::testing::Values (1, 2));

// The counter itself works, so the test above can fail.
TEST (MultibandRealtime, TheCounterSeesAnAllocation)
{
    ScopedAllocationCount count;
    auto* volatile block = new int[16];
    delete[] block;
    EXPECT_GE (count.allocations(), 1u);
}
