// What one tick of the window's timer shows and takes from the audio side.
#include "EditorTestSupport.h"

#include <vector>

using editor_testing::EditorTest;
using editor_testing::ParameterWriteRecorder;

namespace
{
    // Turns the UTF-8 bytes of the u8 literals into a juce::String, so the comparison with the
    // button text sees the characters and not the bytes one by one.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Writes samples into a FIFO as the audio thread does; sample j is first + j / 65536.
    void feed (juce::AbstractFifo& fifo, float* storage, int count, float first)
    {
        // prepareToWrite hands back up to two blocks: the free space before the end of the ring
        // and, when the write wraps, the rest from its start; size2 is zero when it does not wrap.
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (count, start1, size1, start2, size2);
        // A total short of count means the FIFO lacks room; the assertion then returns from feed
        // before anything is written or committed.
        ASSERT_EQ (size1 + size2, count);

        // Sample j goes to start1 + j while it fits in the first block, then to start2 + (j -
        // size1); with size1 = 100, sample 130 lands at start2 + 30.
        for (int j = 0; j < count; ++j)
            storage[j < size1 ? start1 + j : start2 + j - size1] = first + (float) j / 65536.0f;

        // Only this commits the samples, so the editor's read sees them.
        fifo.finishedWrite (count);
    }

    // The pairs the view holds, oldest first.
    std::vector<std::pair<float, float>> heldPairs (const ZorvaWaveformView& view)
    {
        std::vector<std::pair<float, float>> pairs;

        // writePos is the slot after the newest pair, so i = filled reaches the oldest and i = 1
        // the newest.
        for (int i = view.filled; i > 0; --i)
        {
            // Adding ringSize keeps the value non-negative when writePos is smaller than i, which
            // holds while filled does not exceed ringSize; writePos 2 and i 5 give ringSize - 3.
            const auto index = (size_t) ((view.writePos - i + ZorvaWaveformView::ringSize) % ZorvaWaveformView::ringSize);
            pairs.emplace_back (view.inputRing[index], view.outputRing[index]);
        }

        return pairs;
    }
}

TEST_F (EditorTest, MeterTextFollowsTheSmoothedColourMeter)
{
    struct Case
    {
        float held;
        const char* texts[5];
    };

    const Case cases[] {
        { 1.0f, { "30 %", "51 %", "66 %", "76 %", "83 %" } },
        { 0.0f, { "58 %", "41 %", "29 %", "20 %", "14 %" } },
    };

    // The second case starts where the first ended, near 0.832, not from zero.
    for (const auto& c : cases)
    {
        // This is what the audio side publishes; the editor reads it on each tick.
        processor.colourMeter = c.held;

        for (const auto* text : c.texts)
        {
            // The expected texts fit a step of 30 % of the remaining gap per tick, shown rounded:
            // from 0 toward 1 the value goes 0.30, 0.51, 0.657, 0.760, 0.832, and from there
            // toward 0 it goes 0.582, then 0.408.
            tick();
            EXPECT_EQ (editor->meterValue.getText(), text) << "held at " << c.held;
        }
    }

    // From a full meter the fall reads 70, 49, 34, 24 and 17 %.
    editor->smoothedColourMeter = 1.0f;

    // The smoothed value is set directly, so the fall starts from exactly 1 while colourMeter
    // stays at 0 from the last case: 0.7, 0.49, 0.343, 0.240, 0.168.
    for (const auto* text : { "70 %", "49 %", "34 %", "24 %", "17 %" })
    {
        tick();
        EXPECT_EQ (editor->meterValue.getText(), text);
    }
}

TEST_F (EditorTest, ValueLabelsShowTheirSlidersRounded)
{
    struct Case
    {
        const char* id;
        float value;
        juce::Label* label;
        const char* text;
    };

    // Mix shows as a whole percent rounded to nearest (49.5 gives 50, 0.4 gives 0), gains with one
    // decimal and a sign only when negative, and crossovers as whole hertz.
    const Case cases[] {
        { "mix", 49.5f, &editor->mixValue, "50 %" },
        { "mix", 0.4f, &editor->mixValue, "0 %" },
        { "mix", 100.0f, &editor->mixValue, "100 %" },
        { "input_gain", -3.5f, &editor->inputGainValue, "-3.5 dB" },
        { "input_gain", 0.0f, &editor->inputGainValue, "0.0 dB" },
        { "input_gain", 12.0f, &editor->inputGainValue, "12.0 dB" },
        { "output", -0.1f, &editor->outputGainValue, "-0.1 dB" },
        { "output", 0.0f, &editor->outputGainValue, "0.0 dB" },
        { "xover_lo", 80.0f, &editor->xoverLowValue, "80 Hz" },
        { "xover_hi", 10000.0f, &editor->xoverHighValue, "10000 Hz" },
    };

    // Written in single-band mode too, where the crossover sliders are hidden.
    ASSERT_FALSE (editor->xoverLowSlider.isVisible());

    for (const auto& c : cases)
    {
        set (c.id, c.value);
        // One tick after each write is enough, even for the hidden crossover labels.
        tick();
        EXPECT_EQ (c.label->getText(), c.text) << c.id << " at " << c.value;
    }
}

TEST_F (EditorTest, BypassButtonShowsTheSwitchWithoutRunningItsHandler)
{
    struct Case
    {
        float bypass;
        const char* text;
        bool toggle;
    };

    const Case cases[] {
        { 1.0f, u8"已旁通", false },
        { 0.0f, u8"已激活", true },
        { 1.0f, u8"已旁通", false },
    };

    for (const auto& c : cases)
    {
        set ("bypass", c.bypass);
        // The recorder is made after the write, so it catches only writes that the ticks
        // themselves make.
        ParameterWriteRecorder recorder (processor);
        tick();
        // A second tick checks that the first tick's change to the button does not come back as a
        // parameter write.
        tick();
        EXPECT_EQ (editor->bypassButton.getButtonText(), utf8 (c.text));
        // The toggle is lit while the plugin is active: bypass 0 gives true.
        EXPECT_EQ (editor->bypassButton.getToggleState(), c.toggle);
        EXPECT_FLOAT_EQ (raw ("bypass"), c.bypass);
        // Showing the switch must not run the button's handler, whose write would be recorded
        // here.
        EXPECT_TRUE (recorder.written.empty());
    }

    // A click while active bypasses, and the next tick shows it.
    set ("bypass", 0.0f);
    tick();
    // The handler is called directly, not through a mouse event; from active it writes bypass 1.
    editor->bypassButton.onClick();
    EXPECT_FLOAT_EQ (raw ("bypass"), 1.0f);
    tick();
    EXPECT_EQ (editor->bypassButton.getButtonText(), utf8 (u8"已旁通"));
    EXPECT_FALSE (editor->bypassButton.getToggleState());
}

TEST_F (EditorTest, TicksDrainAtMost4800SamplesFromEachFifo)
{
    // Each FIFO gets 6000 samples, more than one tick takes, so the cap shows.
    feed (processor.inputFifo, processor.inputFifoBuffer.data(), 6000, 0.0f);
    feed (processor.outputFifo, processor.outputFifoBuffer.data(), 6000, -0.5f);

    // The first tick takes 4800 from each FIFO and leaves 6000 - 4800 = 1200 in each.
    tick();
    EXPECT_EQ (editor->waveformView.filled, 4800);
    EXPECT_EQ (processor.inputFifo.getNumReady(), 1200);
    EXPECT_EQ (processor.outputFifo.getNumReady(), 1200);

    // The second tick takes the remaining 1200 and brings the view to 6000.
    tick();
    EXPECT_EQ (editor->waveformView.filled, 6000);
    EXPECT_EQ (processor.inputFifo.getNumReady(), 0);

    // In order, each input with the output written at the same position.
    const auto pairs = heldPairs (editor->waveformView);

    // A step of 599 checks indices 0, 599 and so on up to 5990, spanning both ticks' reads.
    for (size_t j = 0; j < pairs.size(); j += 599)
    {
        EXPECT_EQ (pairs[j].first, (float) j / 65536.0f) << j;
        EXPECT_EQ (pairs[j].second, -0.5f + (float) j / 65536.0f) << j;
    }

    // Empty FIFOs add nothing and keep the history.
    tick();
    // A tick with nothing ready must not clear or shrink the view.
    EXPECT_EQ (editor->waveformView.filled, 6000);
}

TEST_F (EditorTest, UnevenReadsAppendTheShorterCountAndDropTheRest)
{
    // The input gets 100 more samples than the output, and both counts are within one tick's cap.
    feed (processor.inputFifo, processor.inputFifoBuffer.data(), 4800, 0.0f);
    feed (processor.outputFifo, processor.outputFifoBuffer.data(), 4700, 0.25f);

    tick();
    // Only min(4800, 4700) = 4700 pairs are appended.
    EXPECT_EQ (editor->waveformView.filled, 4700);
    EXPECT_EQ (processor.inputFifo.getNumReady(), 0) << "the last 100 input samples are taken and dropped";
    EXPECT_EQ (processor.outputFifo.getNumReady(), 0);

    const auto pairs = heldPairs (editor->waveformView);
    // The newest pair is sample 4699 of both streams, so pairing starts at the front and the extra
    // input is the tail that is dropped.
    EXPECT_EQ (pairs.back().first, 4699.0f / 65536.0f);
    EXPECT_EQ (pairs.back().second, 0.25f + 4699.0f / 65536.0f);
}

TEST_F (EditorTest, WaveformViewTakesTheLastPreparedSampleRate)
{
    // The rate reaches the view only through a tick.
    processor.prepareToPlay (96000.0, 256);
    tick();
    EXPECT_EQ (editor->waveformView.sampleRate, 96000.0);
}

// The FIFOs are rings of ZorvaplexAudioProcessor::fifoSize samples: a tick whose read reaches past
// the end of the ring gets the samples in two parts, and the view must receive both, in order.
TEST_F (EditorTest, ReadsAcrossTheEndOfTheFifoRingKeepEverySampleInOrder)
{
    constexpr int chunk = 3000;
    constexpr int numChunks = 14;
    // At 3000 samples a tick stays under the cap, so each chunk is drained by its own tick.
    static_assert (chunk <= ZorvaplexAudioProcessorEditor::maxSamplesPerTick);
    // In all 42000 samples pass through, more than a whole ring plus a chunk, so the writes wrap
    // at least once.
    static_assert (chunk * numChunks > ZorvaplexAudioProcessor::fifoSize + chunk);
    static_assert (ZorvaplexAudioProcessor::fifoSize % chunk != 0, "one read must straddle the end");

    // Input sample k is k / 65536, output sample k is k / 65536 - 0.75: all distinct and exact.
    for (int c = 0; c < numChunks; ++c)
    {
        // Chunk c starts at sample c * 3000, so values run on unbroken from chunk to chunk; chunk
        // 2 starts at 6000 / 65536.
        const auto first = (float) (c * chunk) / 65536.0f;
        feed (processor.inputFifo, processor.inputFifoBuffer.data(), chunk, first);
        feed (processor.outputFifo, processor.outputFifoBuffer.data(), chunk, first - 0.75f);

        tick();
        ASSERT_EQ (processor.inputFifo.getNumReady(), 0) << "chunk " << c;
        ASSERT_EQ (processor.outputFifo.getNumReady(), 0) << "chunk " << c;
        // The view must keep every pair so far, up to 42000, with none lost at the wrap.
        ASSERT_EQ (editor->waveformView.filled, (c + 1) * chunk) << "chunk " << c;
    }

    const auto pairs = heldPairs (editor->waveformView);
    ASSERT_EQ (pairs.size(), (size_t) (chunk * numChunks));

    // Every sample is checked, because the straddling read touches only a few positions.
    for (size_t k = 0; k < pairs.size(); ++k)
    {
        ASSERT_EQ (pairs[k].first, (float) k / 65536.0f) << "input sample " << k;
        ASSERT_EQ (pairs[k].second, (float) k / 65536.0f - 0.75f) << "output sample " << k;
    }
}
