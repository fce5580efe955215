#pragma once

#include "ZorvaplexAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace bench
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    inline void prepareStereo (ZorvaplexAudioProcessor& processor)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // A music-like test signal: two partials at a moderate level, continuing across blocks.
    inline void fillSine (juce::AudioBuffer<float>& buffer, long long& position)
    {
        constexpr double twoPi = 6.283185307179586;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (position + i) / sampleRate;
            const auto value = static_cast<float> (0.4 * std::sin (twoPi * 110.0 * t) + 0.2 * std::sin (twoPi * 1870.0 * t));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, ch == 0 ? value : -value);
        }
        position += buffer.getNumSamples();
    }

    // The processor's oversampler configuration: four two-times stages, polyphase IIR.
    inline std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler()
    {
        auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, 4, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
        oversampler->initProcessing (static_cast<size_t> (blockSize));
        oversampler->reset();
        return oversampler;
    }

    inline void reportBlocksPerSecond (benchmark::State& state)
    {
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["realtime_x"] = benchmark::Counter (
            static_cast<double> (state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
    }
    // Runs the work and its floor alternately on the same input and reports both mean times per
    // block and their ratio, so that one line says how far the work is above its unavoidable floor.
    // Blocks shorter than the prepared size (as some hosts send) are timed many to a stretch of
    // blockSize samples, so that the clock's own cost and resolution do not weigh in; numSamples
    // divides blockSize.
    template <typename Work, typename Floor>
    void compareWithFloor (benchmark::State& state, Work&& work, Floor&& floor, int numSamples = blockSize)
    {
        using Clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> workBuffer (2, blockSize), floorBuffer (2, blockSize);
        const auto blocksPerStretch = blockSize / numSamples;
        std::vector<juce::AudioBuffer<float>> workBlocks, floorBlocks;
        for (int b = 0; b < blocksPerStretch; ++b)
        {
            workBlocks.emplace_back (workBuffer.getArrayOfWritePointers(), 2, b * numSamples, numSamples);
            floorBlocks.emplace_back (floorBuffer.getArrayOfWritePointers(), 2, b * numSamples, numSamples);
        }

        long long workPosition = 0, floorPosition = 0;
        double workSeconds = 0.0, floorSeconds = 0.0;

        for (auto _ : state)
        {
            fillSine (workBuffer, workPosition);
            fillSine (floorBuffer, floorPosition);

            const auto start = Clock::now();
            for (auto& block : workBlocks)
                work (block);
            const auto middle = Clock::now();
            for (auto& block : floorBlocks)
                floor (block);
            const auto end = Clock::now();

            workSeconds += std::chrono::duration<double> (middle - start).count();
            floorSeconds += std::chrono::duration<double> (end - middle).count();
            benchmark::DoNotOptimize (workBuffer.getReadPointer (0));
            benchmark::DoNotOptimize (floorBuffer.getReadPointer (0));
        }

        const auto blocks = static_cast<double> (state.iterations()) * blocksPerStretch;
        state.counters["work_us"] = workSeconds / blocks * 1.0e6;
        state.counters["floor_us"] = floorSeconds / blocks * 1.0e6;
        state.counters["ratio"] = floorSeconds > 0.0 ? workSeconds / floorSeconds : 0.0;
    }
} // namespace bench
