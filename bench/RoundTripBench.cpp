// The filter that gives the dry signal the oversampler's round trip, alone: one stereo block.
#include "BenchSupport.h"
#include "RoundTripFilter.h"

#include <benchmark/benchmark.h>

namespace
{
    void roundTripFilterBlock (benchmark::State& state)
    {
        auto oversampler = bench::makeOversampler();
        RoundTripFilter filter;
        // The filter is built from the oversampler's measured response for two channels of a block
        // and aligned to its latency in samples.
        filter.prepare (RoundTripFilter::measureResponse (*oversampler, 2, bench::blockSize), 2,
                        static_cast<int> (oversampler->getLatencyInSamples()));

        juce::AudioBuffer<float> buffer (2, bench::blockSize), dry (2, bench::blockSize);
        long long position = 0;

        for (auto _ : state)
        {
            // Generating the input is left out of the timing, so only the two channels' filtering
            // is measured.
            state.PauseTiming();
            bench::fillSine (buffer, position);
            state.ResumeTiming();
            for (int ch = 0; ch < 2; ++ch)
                filter.process (ch, buffer.getReadPointer (ch), dry.getWritePointer (ch), nullptr, bench::blockSize);
            benchmark::DoNotOptimize (dry.getReadPointer (0));
        }

        // The tap count is reported beside the timing, so the cost can be read against the
        // filter's length.
        state.counters["taps"] = filter.getNumTaps();
        bench::reportBlocksPerSecond (state);
    }
} // namespace

BENCHMARK (roundTripFilterBlock)->Unit (benchmark::kMicrosecond);
