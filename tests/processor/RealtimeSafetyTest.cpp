#include "AllocationCounter.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

// The audio thread must never touch the heap: every buffer is sized by prepareToPlay.
TEST (RealtimeSafety, ProcessBlockAllocatesNothingWithinThePreparedSize)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        ZorvaplexAudioProcessor processor;
        prepare (processor, channels, 48000.0, 512);

        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;

        for (int size : { 512, 1, 300, 512 })
        {
            // The effect's own bypass off and on, then the host's bypass.
            for (const char* bypass : { "0", "1", "host" })
            {
                setParameter (processor, "bypass", juce::String (bypass) == "1" ? 1.0f : 0.0f);
                buffer.setSize (channels, size, false, false, true);
                fillSine (buffer, 440.0, 48000.0, 0.5f);

                const auto hostBypass = juce::String (bypass) == "host";
                ScopedAllocationCount count;
                if (hostBypass)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);
                EXPECT_EQ (count.allocations(), 0u) << "block of " << size << ", bypass " << bypass;
            }
        }
    }
}
