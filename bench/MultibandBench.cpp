// Cost of one three-band block at the default band settings against its floor: the crossover
// split and the three bands' sixteen-times oversampler round trips with no shaping at all.
// The three-band benchmark also times the floor itself and reports the ratio.
#include "ZorvaplexAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 64; // the input loops over this many blocks of a continuous signal


    // A stereo signal with energy in all three bands, one buffer per block.
    std::vector<juce::AudioBuffer<float>> makeInput()
    {
        std::vector<juce::AudioBuffer<float>> blocks;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto t = static_cast<double> (b * blockSize + i) / rate;
                    const auto w = 6.283185307179586 * t;
                    block.setSample (ch, i, static_cast<float> (0.25 * std::sin (w * 80.0 + ch) + 0.15 * std::sin (w * 1200.0)
                                                                + 0.1 * std::sin (w * 9000.0)));
                }
            blocks.push_back (std::move (block));
        }

        return blocks;
    }

    void copyBlock (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination)
    {
        for (int ch = 0; ch < 2; ++ch)
            destination.copyFrom (ch, 0, source, ch, 0, blockSize);
    }

    struct ThreeBandRig
    {
        ThreeBandRig()
        {
            processor.prepareToPlay (rate, blockSize);
            auto* multiband = processor.apvts.getParameter ("multiband");
            multiband->setValueNotifyingHost (1.0f);
        }

        void processNext()
        {
            copyBlock (input[static_cast<size_t> (next++ % numBlocks)], buffer);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        ZorvaplexAudioProcessor processor;
        std::vector<juce::AudioBuffer<float>> input = makeInput();
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;
        long long next = 0;
    };

    // The work no three-band design can avoid: split the block, then take each band up to
    // sixteen times the rate and back.
    struct FloorRig
    {
        using Oversampler = juce::dsp::Oversampling<float>;

        FloorRig()
        {
            engine.prepare (rate);
            engine.setCrossovers (250.0, 4000.0);

            for (auto& oversampler : oversamplers)
            {
                oversampler = std::make_unique<Oversampler> (2, 4, Oversampler::filterHalfBandPolyphaseIIR, true, false);
                oversampler->initProcessing (blockSize);
                oversampler->reset();
            }

            for (auto& band : bandBuffers)
                band.setSize (2, blockSize);
        }

        void processNext()
        {
            copyBlock (input[static_cast<size_t> (next++ % numBlocks)], buffer);

            float* low[2] = { bandBuffers[0].getWritePointer (0), bandBuffers[0].getWritePointer (1) };
            float* mid[2] = { bandBuffers[1].getWritePointer (0), bandBuffers[1].getWritePointer (1) };
            float* high[2] = { bandBuffers[2].getWritePointer (0), bandBuffers[2].getWritePointer (1) };
            engine.splitBands (buffer.getArrayOfReadPointers(), low, mid, high, 2, blockSize);

            for (size_t k = 0; k < 3; ++k)
            {
                juce::dsp::AudioBlock<float> block (bandBuffers[k]);
                benchmark::DoNotOptimize (oversamplers[k]->processSamplesUp (block).getChannelPointer (0));
                oversamplers[k]->processSamplesDown (block);
            }

            benchmark::DoNotOptimize (bandBuffers[2].getReadPointer (1));
        }

        MultibandEngine engine;
        std::unique_ptr<Oversampler> oversamplers[3];
        std::vector<juce::AudioBuffer<float>> input = makeInput();
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::AudioBuffer<float> bandBuffers[3];
        long long next = 0;
    };

    // Processor time, so that other load on the machine does not skew the ratio.
    double cpuSecondsSince (std::clock_t start)
    {
        return static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
    }

    void reportBlocks (benchmark::State& state)
    {
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void multibandProcessBlock (benchmark::State& state)
    {
        ThreeBandRig rig;
        long long blocks = 0;
        const auto start = std::clock();

        for (auto _ : state)
        {
            rig.processNext();
            ++blocks;
        }

        const auto perBlock = cpuSecondsSince (start) / static_cast<double> (std::max (1LL, blocks));

        // The floor, timed the same way over as many blocks.
        FloorRig floor;
        const auto floorStart = std::clock();
        for (long long b = 0; b < blocks; ++b)
            floor.processNext();
        const auto floorPerBlock = cpuSecondsSince (floorStart) / static_cast<double> (std::max (1LL, blocks));

        reportBlocks (state);
        state.counters["block_us"] = perBlock * 1.0e6;
        state.counters["floor_us"] = floorPerBlock * 1.0e6;
        state.counters["x_floor"] = perBlock / floorPerBlock;
    }

    void multibandFloor (benchmark::State& state)
    {
        FloorRig floor;

        for (auto _ : state)
            floor.processNext();

        reportBlocks (state);
    }
} // namespace

BENCHMARK (multibandProcessBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (multibandFloor)->Unit (benchmark::kMicrosecond);
