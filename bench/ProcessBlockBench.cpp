// Cost of one single-band block against its unavoidable floor: the same sixteen-times
// oversampler's up and down round trip with no shaping at all.
#include "BenchSupport.h"
#include "FlavourShaper.h"
#include "RoundTripKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Only processBlock is timed; filling the next stretch of the continuing sine is paused out of
    // the measurement.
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

    // The same oversampler configuration as the processor, taken up and straight back down with
    // nothing in between.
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
            // Passing the upsampled block's pointer to DoNotOptimize keeps the upsampling from
            // being discarded.
            benchmark::DoNotOptimize (oversampler->processSamplesUp (block).getChannelPointer (0));
            oversampler->processSamplesDown (block);
        }

        bench::reportBlocksPerSecond (state);
    }
    void setParameter (ZorvaplexAudioProcessor& processor, const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // Callers give values in the parameter's own units; convertTo0to1 maps them to the
        // normalised range that setValueNotifyingHost takes.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The processor must already be prepared. The floor uses its own oversampler, so its filter
    // state never touches the processor's. numSamples must divide bench::blockSize.
    void runAgainstFloor (benchmark::State& state, ZorvaplexAudioProcessor& processor, int numSamples = bench::blockSize)
    {
        auto oversampler = bench::makeOversampler();
        juce::MidiBuffer midi;

        bench::compareWithFloor (
            state, [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); },
            [&] (juce::AudioBuffer<float>& buffer)
            {
                juce::dsp::AudioBlock<float> block (buffer);
                benchmark::DoNotOptimize (oversampler->processSamplesUp (block).getChannelPointer (0));
                oversampler->processSamplesDown (block);
            },
            numSamples);
    }

    void singleBandAgainstFloor (benchmark::State& state)
    {
        ZorvaplexAudioProcessor processor;
        bench::prepareStereo (processor);
        runAgainstFloor (state, processor);
    }

    // Hosts may call with far fewer samples than they prepared for (down to one at a time). Single-
    // band and three-band blocks of each length against one oversampler round trip of the same
    // length, prepared for the usual 512; the three-band ratio is thus against one band's floor.
    void blockLengthAgainstFloor (benchmark::State& state)
    {
        ZorvaplexAudioProcessor processor;
        bench::prepareStereo (processor);
        // range(0) is 1 or 3, and only 3 switches the multiband parameter on; 1 keeps the default.
        if (state.range (0) == 3)
            setParameter (processor, "multiband", 1.0f);
        runAgainstFloor (state, processor, static_cast<int> (state.range (1)));

        // The vector code that ran, so that a run held to fewer instruction sets shows that it was.
        const auto* table = shaper::kernels::vectorTable();
        // The label is built after timing. A null vector table reads as "per sample".
        state.SetLabel (std::string ("shaper ") + (table != nullptr ? table->name : "per sample") + ", round trip "
                        + round_trip::kernels::convolver().name);
    }

    // Two modes times five lengths makes ten rows. Each length (1, 4, 16, 64, 512) divides 512, as
    // compareWithFloor requires.
    void bothModesAtEachBlockLength (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgNames ({ "bands", "block" });
        for (int bands : { 1, 3 })
            for (int block : { 1, 4, 16, 64, bench::blockSize })
                benchmark->Args ({ bands, block });
    }

    // One row per flavour, circuit and drive; everything else at its default.
    void flavourAgainstFloor (benchmark::State& state)
    {
        ZorvaplexAudioProcessor processor;
        bench::prepareStereo (processor);
        setParameter (processor, "zorva", static_cast<float> (state.range (0)));
        setParameter (processor, "circuit", static_cast<float> (state.range (1)));
        setParameter (processor, "drive", static_cast<float> (state.range (2)));
        runAgainstFloor (state, processor);
    }

    // Five flavours times three circuits times three drives makes 45 rows; the drive values reach
    // setParameter as plain units.
    void everyFlavourCircuitAndDrive (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgNames ({ "flavour", "circuit", "drive" });
        for (int flavour = 0; flavour < 5; ++flavour)
            for (int circuit = 0; circuit < 3; ++circuit)
                for (int drive : { 0, 12, 24 })
                    benchmark->Args ({ flavour, circuit, drive });
    }

    // The shaper alone over one block's oversampled channel (16 × 512 samples), per sample
    // (runner 0) and with each instruction set this machine runs (runner 1 is the one the
    // processor uses); counter ns_per_sample.
    void shaperBlock (benchmark::State& state)
    {
        BandSettings settings;
        settings.flavour = static_cast<int> (state.range (0));
        settings.circuit = static_cast<int> (state.range (1));
        const shaper::FlavourCurve curve (settings);
        // supportedTables fills at most 8 entries and returns how many it filled. Runner 0 means
        // per sample, and runner k uses tables[k - 1].
        const shaper::kernels::Table* tables[8] {};
        const auto supported = shaper::kernels::supportedTables (tables, 8);
        const auto runner = static_cast<size_t> (state.range (2));
        // For example, with two tables supported, runner 2 uses tables[1] and runner 3 is skipped.
        if (runner > supported)
        {
            state.SkipWithError ("this processor lacks that instruction set");
            return;
        }
        const auto* table = runner == 0 ? nullptr : tables[runner - 1];

        // 16 × 512 = 8192 samples, one oversampled channel of a block.
        constexpr int length = 16 * bench::blockSize;
        std::vector<float> input (length), samples (length);
        for (int i = 0; i < length; ++i)
            input[static_cast<size_t> (i)] = static_cast<float> (0.6 * std::sin (i * 0.0009) + 0.2 * std::sin (i * 0.015));

        // Kept across iterations, so the curve's per-channel state carries on from one pass to the
        // next.
        ChannelState channel;
        for (auto _ : state)
        {
            // processInPlace overwrites samples, so each pass starts again from a fresh copy of
            // the input.
            std::copy (input.begin(), input.end(), samples.begin());
            curve.processInPlace (samples.data(), length, channel, table);
            benchmark::DoNotOptimize (samples.data());
        }

        // kIsRate with kInvert turns samples per second into seconds per sample, which the report
        // prints with an SI prefix.
        state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * length,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.SetLabel (table != nullptr ? table->name : "per sample");
    }

    void curvesPerSampleAndVector (benchmark::internal::Benchmark* benchmark)
    {
        benchmark->ArgNames ({ "flavour", "circuit", "runner" });
        // Seven flavour and circuit pairs times four runners makes 28 rows; runners beyond what
        // the machine supports are skipped at run time.
        for (auto [flavour, circuit] : { std::pair { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 3, 0 }, { 4, 0 }, { 4, 1 } })
            for (int runner : { 0, 1, 2, 3 })
                benchmark->Args ({ flavour, circuit, runner });
    }
} // namespace

BENCHMARK (singleBandProcessBlock)->Unit (benchmark::kMicrosecond);
BENCHMARK (oversamplingRoundTripFloor)->Unit (benchmark::kMicrosecond);
BENCHMARK (singleBandAgainstFloor)->Unit (benchmark::kMicrosecond);
BENCHMARK (blockLengthAgainstFloor)->Apply (bothModesAtEachBlockLength)->Unit (benchmark::kMicrosecond);
BENCHMARK (flavourAgainstFloor)->Apply (everyFlavourCircuitAndDrive)->Unit (benchmark::kMicrosecond);
BENCHMARK (shaperBlock)->Apply (curvesPerSampleAndVector)->Unit (benchmark::kMicrosecond);
