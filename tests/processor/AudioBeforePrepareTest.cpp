// A host may send audio before prepareToPlay (a VST3 host may process a component it never
// activated). Nothing is sized then: every block comes out silent without touching the heap, from
// processBlock and processBlockBypassed alike, whatever its length and channel count, and whether
// or not releaseResources came first. Prepared, the processor colours audio as usual.
#include "AllocationCounter.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_helpers;

namespace
{
    // True only when every sample on every channel is exactly 0.0f; a buffer with no samples
    // counts as silent.
    bool isSilent (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (ch, i) != 0.0f)
                    return false;

        return true;
    }
} // namespace

TEST (AudioBeforePrepare, ComesOutSilentWithoutAllocatingAndColoursOncePrepared)
{
    for (const auto channels : { 1, 2 })
    {
        for (const auto releasedFirst : { false, true })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels" << (releasedFirst ? ", released first" : ""));
            ZorvaplexAudioProcessor processor;

            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            // The layout fixes the channel count without any call to prepareToPlay, so the blocks
            // below reach a processor that was never prepared.
            ASSERT_TRUE (processor.setBusesLayout (layout));

            // releaseResources with nothing prepared must leave the processor in the same silent,
            // allocation-free state.
            if (releasedFirst)
                processor.releaseResources();

            juce::MidiBuffer midi;

            for (const auto bypassed : { false, true })
            {
                for (const auto size : { 1, 512, 4096 })
                {
                    SCOPED_TRACE (testing::Message() << (bypassed ? "processBlockBypassed" : "processBlock") << ", " << size << " samples");
                    juce::AudioBuffer<float> buffer (channels, size);
                    fillSine (buffer, 440.0, 48000.0, 0.5f);

                    // Counts heap allocations only while the process call runs; the buffer and its
                    // sine are allocated before counting starts.
                    ScopedAllocationCount count;
                    if (bypassed)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                    EXPECT_EQ (count.allocations(), 0u);
                    EXPECT_TRUE (isSilent (buffer));
                }
            }

            prepare (processor, channels, 48000.0, 512);
            double change = 0.0;

            for (int block = 0; block < 8; ++block)
            {
                juce::AudioBuffer<float> buffer (channels, 512);
                // Offsetting by block*512 samples keeps the sine continuous from one block to the
                // next.
                fillSine (buffer, 440.0, 48000.0, 0.5f, block * 512);
                const auto dry = buffer;
                process (processor, buffer);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 512; ++i)
                    {
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                        change += std::abs (buffer.getSample (ch, i) - dry.getSample (ch, i));
                    }
            }

            // The sum covers 8*512 samples per channel, so in mono a mean absolute change of about
            // 0.00025 per sample (1/4096) already passes, while an untouched signal gives 0.
            EXPECT_GT (change, 1.0);
        }
    }
}
