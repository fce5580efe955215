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

// A host that breaks its promise and hands over more samples than it prepared for gets the same
// output as if it had sent the block in prepared-size pieces, and the audio thread still touches
// neither the heap nor anything beyond the oversamplers' buffers (the sanitizer build checks that).
TEST (RealtimeSafety, OversizedBlocksAreProcessedInPreparedSizePieces)
{
    constexpr int prepared = 256;

    for (const auto multiband : { false, true })
    {
        for (const auto channels : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << (multiband ? "three bands, " : "single band, ") << channels << " channels");
            ZorvaplexAudioProcessor oversized, pieces;

            for (auto* processor : { &oversized, &pieces })
            {
                prepare (*processor, channels, 48000.0, prepared);
                setParameter (*processor, "multiband", multiband ? 1.0f : 0.0f);
                setParameter (*processor, "amount", 100.0f);
            }

            long long position = 0;
            juce::MidiBuffer midi;

            for (const auto size : { 257, 1000, 4096, 100, 513 })
            {
                SCOPED_TRACE (size);
                juce::AudioBuffer<float> big (channels, size);
                fillSine (big, 440.0, 48000.0, 0.5f, position);
                position += size;
                auto expected = big;

                {
                    ScopedAllocationCount count;
                    oversized.processBlock (big, midi);
                    EXPECT_EQ (count.allocations(), 0u);
                }

                for (int start = 0; start < size; start += prepared)
                {
                    juce::AudioBuffer<float> piece (expected.getArrayOfWritePointers(), channels, start,
                                                    std::min (prepared, size - start));
                    pieces.processBlock (piece, midi);
                }

                EXPECT_TRUE (buffersIdentical (big, expected));
                EXPECT_EQ (oversized.colourMeter.load(), pieces.colourMeter.load());
                EXPECT_EQ (drain (oversized.inputFifo, oversized.inputFifoBuffer.data()),
                           drain (pieces.inputFifo, pieces.inputFifoBuffer.data()));
                EXPECT_EQ (drain (oversized.outputFifo, oversized.outputFifoBuffer.data()),
                           drain (pieces.outputFifo, pieces.outputFifoBuffer.data()));
            }

            EXPECT_GT (oversized.colourMeter.load(), 0.0f);
        }
    }
}
