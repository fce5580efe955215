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
            for (const char* bypass : { "0", "1" })
            {
                setParameter (processor, "bypass", juce::String (bypass).getFloatValue());
                buffer.setSize (channels, size, false, false, true);
                fillSine (buffer, 440.0, 48000.0, 0.5f);

                ScopedAllocationCount count;
                processor.processBlock (buffer, midi);
                EXPECT_EQ (count.allocations(), 0u) << "block of " << size << ", bypass " << bypass;
            }
        }
    }
}
