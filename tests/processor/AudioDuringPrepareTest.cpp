// A host may keep its audio thread running while another thread prepares the processor (the first
// time, then again at another rate and block size), releases it and prepares it once more. The
// audio thread processes under the processor's callback lock, as JUCE's wrappers do, and nothing
// else. Every block it gets back is then either silence (not prepared, or being prepared) or the
// work of a fully prepared processor: finite and in range, and, bypassed, the input delayed by the
// latency bit for bit. A host that calls back into the processor when it hears of the latency
// (reads it, lets its audio thread process a block, activates the processor again) gets through.
// scripts/test-sanitizers.sh also runs this test under ThreadSanitizer.
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace testing_helpers;

namespace
{
    // A rising ramp whose every sample tells where in the stream it came from, so that a sample
    // the bypass line hands back can be traced. Never zero, never above 1; exact in float.
    constexpr long long rampLength = 1 << 20;

    float rampSample (long long position)
    {
        return static_cast<float> (position % rampLength + 1) / static_cast<float> (rampLength);
    }

    long long rampPosition (float sample)
    {
        return std::llround (static_cast<double> (sample) * static_cast<double> (rampLength)) - 1;
    }

    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    // Stands for the host's audio thread: blocks of many lengths, shorter and longer than any
    // block size the processor is prepared for, processBlock and processBlockBypassed by turns,
    // each under the callback lock. Every block is checked as it comes back.
    class AudioThread
    {
    public:
        AudioThread (ZorvaplexAudioProcessor& processorToRun, int latencyInSamples, bool effectBypassed)
            : processor (processorToRun), latency (latencyInSamples), effectBypass (effectBypassed)
        {
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            keepGoing.store (false);
            if (thread.joinable())
                thread.join();
        }

        // Returns once the audio thread has finished count more blocks.
        void waitForBlocks (long long count) const
        {
            const auto target = blocks.load() + count;
            while (blocks.load() < target)
                std::this_thread::yield();
        }

        long long passedBlocks() const { return passed.load(); }
        long long silentBlocks() const { return silent.load(); }

        // Read after stop().
        const std::vector<std::string>& faults() const { return problems; }

    private:
        static constexpr int longestBlock = 1500;

        void run()
        {
            static constexpr int sizes[] = { 1, 37, 96, 200, 512, 1024, longestBlock };
            juce::AudioBuffer<float> storage (2, longestBlock), input (2, longestBlock);
            juce::MidiBuffer midi;

            for (long long block = 0; keepGoing.load(); ++block)
            {
                // An odd number of lengths, so that every length comes in both kinds of callback.
                const auto size = sizes[block % static_cast<long long> (std::size (sizes))];
                const auto hostBypass = block % 2 == 1;

                for (int i = 0; i < size; ++i)
                {
                    input.setSample (0, i, rampSample (position + i));
                    input.setSample (1, i, -rampSample (position + i));
                }

                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), 2, size);
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, input, ch, 0, size);

                {
                    const juce::ScopedLock callbackLock (processor.getCallbackLock());

                    if (hostBypass)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                }

                check (buffer, input, size, hostBypass || effectBypass);
                position += size;
                blocks.fetch_add (1);
            }
        }

        void check (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int size, bool bypassed)
        {
            bool allSilent = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    allSilent = allSilent && output.getSample (ch, i) == 0.0f;

            if (allSilent)
            {
                silent.fetch_add (1);
                return;
            }

            passed.fetch_add (1);

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto sign = ch == 0 ? 1.0f : -1.0f;

                for (int i = 0; i < size; ++i)
                {
                    const auto out = output.getSample (ch, i);

                    if (! std::isfinite (out) || std::abs (out) > 8.0f)
                        return fault (size, bypassed, ch, i, "out of range", out);

                    if (! bypassed)
                        continue;

                    // Once past the latency, the block's own input comes back, bit for bit.
                    if (i >= latency)
                    {
                        if (! sameBits (out, input.getSample (ch, i - latency)))
                            return fault (size, bypassed, ch, i, "is not the input delayed by the latency", out);
                        continue;
                    }

                    // Before that, what the line held: silence just after preparing, otherwise an
                    // input sample that came at least the latency earlier.
                    if (out == 0.0f)
                        continue;

                    const auto earlier = rampPosition (sign * out);
                    const auto distance = ((position + i - earlier) % rampLength + rampLength) % rampLength;
                    if (! sameBits (out, sign * rampSample (earlier)) || distance < latency)
                        return fault (size, bypassed, ch, i, "is no input sample from before the latency", out);
                }
            }
        }

        void fault (int size, bool bypassed, int channel, int index, const char* what, float value)
        {
            if (problems.size() < 5)
                problems.push_back (std::string (bypassed ? "bypassed" : "processed") + " block of "
                                    + std::to_string (size) + ", channel " + std::to_string (channel) + ", sample "
                                    + std::to_string (index) + " (" + std::to_string (value) + ") " + what);
        }

        ZorvaplexAudioProcessor& processor;
        const int latency;
        const bool effectBypass;
        long long position = 0;
        std::vector<std::string> problems;
        std::atomic<bool> keepGoing { true };
        std::atomic<long long> blocks { 0 }, passed { 0 }, silent { 0 };
        std::thread thread;
    };

    // Does what a host may do when it hears that the latency changed, inside that call: reads the
    // latency, lets its own audio thread process a block under the callback lock (and waits for
    // it), then activates the processor again at the same rate and block size.
    class CallingBackHost : public juce::AudioProcessorListener
    {
    public:
        explicit CallingBackHost (ZorvaplexAudioProcessor& processorToWatch) : processor (processorToWatch)
        {
            processor.addListener (this);
        }

        ~CallingBackHost() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;

            ++latencyCalls;
            latencyHeard = processor.getLatencySamples();

            std::thread hostAudio ([this] {
                juce::AudioBuffer<float> buffer (2, 64);
                buffer.clear();
                juce::MidiBuffer midi;
                const juce::ScopedLock callbackLock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            });
            hostAudio.join();

            processor.releaseResources();
            processor.prepareToPlay (processor.getSampleRate(), processor.getBlockSize());
        }

        int latencyCalls = 0;
        int latencyHeard = -1;

    private:
        ZorvaplexAudioProcessor& processor;
    };

    // A host that locks up would leave the test waiting for ever; this ends the program instead.
    class DeadlockWatch
    {
    public:
        DeadlockWatch()
            : watch ([this] {
                  std::unique_lock<std::mutex> lock (mutex);
                  if (! condition.wait_for (lock, std::chrono::minutes (2), [this] { return finished; }))
                  {
                      std::fprintf (stderr, "The host and the processor wait for each other: deadlock\n");
                      std::abort();
                  }
              })
        {
        }

        ~DeadlockWatch()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                finished = true;
            }
            condition.notify_one();
            watch.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable condition;
        bool finished = false;
        std::thread watch;
    };

    void prepareAsAHost (ZorvaplexAudioProcessor& processor, double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    int preparedLatency()
    {
        ZorvaplexAudioProcessor processor;
        prepare (processor, 2, 48000.0, 512);
        return processor.getLatencySamples();
    }
} // namespace

TEST (AudioDuringPrepare, TheAudioThreadGetsSilenceOrAFullyPreparedProcessor)
{
    const auto latency = preparedLatency();
    ASSERT_GT (latency, 0);

    enum class Setting { singleBand, threeBand, effectBypass };
    const DeadlockWatch deadlockWatch;

    for (int round = 0; round < 3; ++round)
    {
        for (const auto setting : { Setting::singleBand, Setting::threeBand, Setting::effectBypass })
        {
            SCOPED_TRACE (testing::Message() << "round " << round << ", "
                                             << (setting == Setting::singleBand  ? "single band"
                                                 : setting == Setting::threeBand ? "three bands"
                                                                                 : "effect bypass"));
            ZorvaplexAudioProcessor processor;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            ASSERT_TRUE (processor.setBusesLayout (layout));
            setParameter (processor, "multiband", setting == Setting::threeBand ? 1.0f : 0.0f);
            setParameter (processor, "bypass", setting == Setting::effectBypass ? 1.0f : 0.0f);

            CallingBackHost host (processor);
            AudioThread audio (processor, latency, setting == Setting::effectBypass);

            // Audio before the first preparation is silence.
            audio.waitForBlocks (4);
            EXPECT_EQ (audio.passedBlocks(), 0);

            prepareAsAHost (processor, 48000.0, 512);
            audio.waitForBlocks (4);
            prepareAsAHost (processor, 44100.0, 96);
            audio.waitForBlocks (4);
            processor.releaseResources();
            audio.waitForBlocks (4);
            prepareAsAHost (processor, 48000.0, 512);
            audio.waitForBlocks (4);
            audio.stop();

            for (const auto& problem : audio.faults())
                ADD_FAILURE() << problem;

            // The host heard of the latency once, during the first preparation, and got it right.
            EXPECT_EQ (host.latencyCalls, 1);
            EXPECT_EQ (host.latencyHeard, latency);
            EXPECT_GT (audio.passedBlocks(), 0);
            EXPECT_GT (audio.silentBlocks(), 0);
        }
    }
}
