// Cost of one single-band block against its unavoidable floor: the same sixteen-times
// oversampler's up and down round trip with no shaping at all.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
    void singleBandProcessBlock (benchmark::State& state)
    {
        ZorvaplexAudioProcessor processor;
        bench::prepareStereo (processor);
        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        juce::MidiBuffer midi;
        long long position = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            bench::fillSine (buffer, position);
            state.ResumeTiming();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        bench::reportBlocksPerSecond (state);
    }

    void oversamplingRoundTripFloor (benchmark::State& state)
    {
        auto oversampler = bench::makeOversampler();
        juce::AudioBuffer<float> buffer (2, bench::blockSize);
        long long position = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            bench::fillSine (buffer, position);
            state.ResumeTiming();
            juce::dsp::AudioBlock<float> block (buffer);
            benchmark::DoNotOptimize (oversampler->processSamplesUp (block).getChannelPointer (0));
            oversampler->processSamplesDown (block);
        }

        bench::reportBlocksPerSecond (state);
    }
    void singleBandAgainstFloor (benchmark::State& state)
    {
        ZorvaplexAudioProcessor processor;
        bench::prepareStereo (processor);
        auto oversampler = bench::makeOversampler();
        juce::MidiBuffer midi;

        bench::compareWithFloor (
            state, [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); },
            [&] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                benchmark::DoNotOptimize (oversampler->processSamplesUp (block).getChannelPointer (0));
                oversampler->processSamplesDown (block);
            });
    }
} // namespace

BENCHMARK (singleBandProcessBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (oversamplingRoundTripFloor)->Unit (benchmark::kMicrosecond);
BENCHMARK (singleBandAgainstFloor)->Unit (benchmark::kMicrosecond);
