#pragma once

#include "ZorvaplexAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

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
    // Runs the work and its floor alternately on the same input and reports both mean times and
    // their ratio, so that one line says how far the work is above its unavoidable floor.
    template <typename Work, typename Floor>
    void compareWithFloor (benchmark::State& state, Work&& work, Floor&& floor)
    {
        using Clock = std::chrono::steady_clock;
        juce::AudioBuffer<float> workBuffer (2, blockSize), floorBuffer (2, blockSize);
        long long workPosition = 0, floorPosition = 0;
        double workSeconds = 0.0, floorSeconds = 0.0;

        for (auto _ : state)
        {
            fillSine (workBuffer, workPosition);
            fillSine (floorBuffer, floorPosition);

            const auto start = Clock::now();
            work (workBuffer);
            const auto middle = Clock::now();
            floor (floorBuffer);
            const auto end = Clock::now();

            workSeconds += std::chrono::duration<double> (middle - start).count();
            floorSeconds += std::chrono::duration<double> (end - middle).count();
            benchmark::DoNotOptimize (workBuffer.getReadPointer (0));
            benchmark::DoNotOptimize (floorBuffer.getReadPointer (0));
        }

        const auto iterations = static_cast<double> (state.iterations());
        state.counters["work_us"] = workSeconds / iterations * 1.0e6;
        state.counters["floor_us"] = floorSeconds / iterations * 1.0e6;
        state.counters["ratio"] = floorSeconds > 0.0 ? workSeconds / floorSeconds : 0.0;
    }
} // namespace bench
