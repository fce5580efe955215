// Loads the built Zorvaplex.vst3 through JUCE's VST3PluginFormat, as a DAW would, and checks what
// a host sees of it: its description, parameters, bus layouts, latency, state and audio.
#include "PluginBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "ComponentInterface.h"
#include "ComponentState.h"
#include "HostTestSupport.h"
#include "HostileStates.h"
#include "OversamplerRoundTrip.h"
#include "ReferenceRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace HostTest;

juce::File HostTest::findBundle()
{
    return host_testing::findBundle();
}

namespace
{
    // The program names that the plug-in's component lists through IUnitInfo, where VST3
    // validators look for them. JUCE's host shows programs only when the plug-in also has a
    // program-change parameter, which JUCE's VST3 client adds only for more than one program.
    juce::StringArray listedProgramNames (juce::AudioPluginInstance& plugin)
    {
        auto* unitInfo = queryComponentInterface<Steinberg::Vst::IUnitInfo> (plugin, "IUnitInfo");
        juce::StringArray names;

        for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
        {
            Steinberg::Vst::ProgramListInfo info {};

            if (unitInfo->getProgramListInfo (list, info) != Steinberg::kResultOk)
                continue;

            for (Steinberg::int32 program = 0; program < info.programCount; ++program)
            {
                Steinberg::Vst::String128 name {};

                if (unitInfo->getProgramName (info.id, program, name) == Steinberg::kResultOk)
                    names.add (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))));
            }
        }

        unitInfo->release();
        return names;
    }

    // What the processor itself reports, from a program that links it directly: its latency after
    // prepareToPlay, and the whole-sample part of its oversampler's latency.
    std::pair<int, int> probeLatency (double sampleRate, int blockSize)
    {
        juce::ChildProcess probe;

        if (! probe.start (juce::StringArray { ZORVAPLEX_LATENCY_PROBE, juce::String (sampleRate), juce::String (blockSize) },
                           juce::ChildProcess::wantStdOut))
            throw std::runtime_error ("cannot start " ZORVAPLEX_LATENCY_PROBE);

        const auto output = probe.readAllProcessOutput();
        const auto numbers = juce::StringArray::fromTokens (output.trim(), true);

        if (! probe.waitForProcessToFinish (20000) || probe.getExitCode() != 0 || numbers.size() != 2)
            throw std::runtime_error ("the latency probe failed (exit code " + std::to_string (probe.getExitCode())
                                      + "), its output: " + output.toStdString());

        return { numbers[0].getIntValue(), numbers[1].getIntValue() };
    }
} // namespace

TEST_F (HostedPlugin, DescribesItselfAsAStereoDistortionEffectWithoutMidi)
{
    const auto plugin = load();
    expectZorvaplexIdentity (*descriptions[0], *plugin);

    // The single program is listed, and named: VST3 validators reject an empty program name.
    EXPECT_EQ (listedProgramNames (*plugin), juce::StringArray { "Default" });
}

TEST_F (HostedPlugin, ListsTheThirtyEightParametersThenTheHostBypass)
{
    const auto plugin = load();
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), numPluginParameters + 1);

    for (int i = 0; i < numPluginParameters; ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& parameter = *parameters[i];
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter.getName (1024), expected.name);
        EXPECT_EQ (parameter.getLabel(), expected.label);
        EXPECT_EQ (parameter.getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue());
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_EQ (dynamic_cast<const juce::HostedAudioProcessorParameter&> (parameter).getParameterID(),
                   vst3NumberFor (expected.id));
    }

    // The plug-in names none of its parameters as the host's bypass, so JUCE's VST3 client adds
    // its own switch 'byps' at the end; the "bypass" parameter above stays an ordinary one.
    const auto& hostBypass = *parameters[numPluginParameters];
    EXPECT_EQ (hostBypass.getName (1024), "Bypass");
    EXPECT_EQ (dynamic_cast<const juce::HostedAudioProcessorParameter&> (hostBypass).getParameterID(),
               juce::String (0x62797073u)); // 'byps'
    EXPECT_EQ (plugin->getBypassParameter(), parameters[numPluginParameters]);
    EXPECT_EQ (hostBypass.getValue(), 0.0f);
    EXPECT_EQ (hostBypass.getNumSteps(), 2);
}

TEST_F (HostedPlugin, ConvertsBetweenValuesAndTextsAwayFromTheDefaults)
{
    const auto plugin = load();

    struct TextCase
    {
        const char* name;
        float normalisedValue;
        const char* text;
    };

    const TextCase toText[] = {
        { "Zorva", 0.25f, "Mustard" },
        { "Zorva", 0.75f, "BBQ" },
        { "Zorva", 1.0f, "Hot Zorva" },
        { "Band 2 Zorva", 0.5f, "Mayo" },
        { "Circuit", 1.0f, "3" },
        { "Amount", 0.0f, "0 %" },
        { "Amount", 0.625f, "62.5 %" },
        { "Mix", 1.0f, "100 %" },
        { "Drive", 1.0f, "24.0 dB" },
        { "Output", 0.0f, "-12.0 dB" },
        { "Band 1 Output", 1.0f, "12.0 dB" },
        { "Multiband", 1.0f, "On" },
        { "Crossover Low/Mid", 0.0f, "80 Hz" },
        { "Crossover Mid/High", 1.0f, "10000 Hz" },
    };

    for (const auto& c : toText)
        EXPECT_EQ (parameterNamed (*plugin, c.name).getText (c.normalisedValue, 1024), c.text)
            << c.name << " at " << c.normalisedValue;

    // Typed text is read as the plain number, units ignored.
    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Drive").getValueForText ("12"), 0.5f);
    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Output").getValueForText ("-6.0 dB"), 0.25f);
    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Amount").getValueForText ("25 %"), 0.25f);
}

TEST_F (HostedPlugin, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;

    struct LayoutCase
    {
        const char* description;
        Set input;
        Set output;
        bool accepted;
    };

    const LayoutCase cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "stereo to 5.1", Set::stereo(), Set::create5point1(), false },
        { "quadraphonic to quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
    };

    // A deactivated input bus is not in the table: JUCE's VST3 client accepts any bus activation
    // without asking the processor, and feeds it silence in place of the disabled input.

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto plugin = load();
        const auto original = plugin->getBusesLayout();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);

        // Asked while inactive, JUCE's host passes the question on to the plug-in.
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted);
        EXPECT_EQ (plugin->setBusesLayout (layout), c.accepted);

        if (! c.accepted)
        {
            EXPECT_TRUE (plugin->getBusesLayout() == original) << "a rejected layout changed the buses";
            continue;
        }

        EXPECT_TRUE (plugin->getBusesLayout() == layout);

        // The accepted layout also processes: coloured, finite output on every channel.
        plugin->prepareToPlay (48000.0, 256);
        const auto input = makeSignal (c.input.size(), 4096, 48000.0, 7);
        auto output = input;
        runInBlocks (*plugin, output, { 256 });
        plugin->releaseResources();

        EXPECT_EQ (countBadSamples (output), 0);
        EXPECT_GT (rmsDifference (input, output), 0.01);
    }
}

TEST_F (HostedPlugin, ReportsTheProcessorsLatencyAtEverySampleRate)
{
    constexpr int blockSize = 512;
    const auto plugin = load();

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto [processorLatency, oversamplerLatency] = probeLatency (sampleRate, blockSize);

        EXPECT_GT (processorLatency, 0);
        EXPECT_EQ (processorLatency, oversamplerLatency);

        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (latencyAfterMessages (*plugin, processorLatency), processorLatency);
    }

    // A second instance, prepared once, ends up with the same figure.
    const auto other = load (96000.0, 64);
    other->prepareToPlay (96000.0, 64);
    const auto expected = probeLatency (96000.0, 64).first;
    EXPECT_EQ (latencyAfterMessages (*other, expected), plugin->getLatencySamples());
}

TEST_F (HostedPlugin, StateSavedByTheHostRestoresEveryParameterAndTheSound)
{
    const auto original = load();

    // Every parameter moved to a random legal value, except "bypass", which would make the
    // audio comparison below trivial.
    juce::Random random (20240611);
    std::vector<float> chosen (numPluginParameters);

    for (int i = 0; i < numPluginParameters; ++i)
    {
        const auto steps = expectedParameters[i].positions - 1;
        const auto position = juce::String (expectedParameters[i].id) == "bypass" ? 0 : random.nextInt (steps + 1);
        chosen[(size_t) i] = static_cast<float> (position) / static_cast<float> (steps);
        original->getParameters()[i]->setValue (chosen[(size_t) i]);
    }

    // The host hands parameter changes to the plug-in's processor with the next block.
    original->prepareToPlay (48000.0, 512);
    auto warmUp = makeSignal (2, 512, 48000.0, 1);
    runInBlocks (*original, warmUp, { 512 });

    juce::MemoryBlock state;
    original->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    const auto restored = load();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (int i = 0; i < numPluginParameters; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].id);
        const auto& parameter = *restored->getParameters()[i];
        EXPECT_NEAR (parameter.getValue(), chosen[(size_t) i], 1.0e-5);
        EXPECT_EQ (parameter.getCurrentValueAsText(), original->getParameters()[i]->getText (chosen[(size_t) i], 1024));
    }

    // From a fresh start, both instances turn the same input into the same output.
    const auto input = makeSignal (2, 8192, 48000.0, 3);
    auto fromOriginal = input;
    auto fromRestored = input;

    original->releaseResources();
    original->prepareToPlay (48000.0, 512);
    restored->prepareToPlay (48000.0, 512);
    runInBlocks (*original, fromOriginal, { 512 });
    runInBlocks (*restored, fromRestored, { 512 });

    EXPECT_EQ (countDifferentSamples (fromOriginal, fromRestored), 0);
    EXPECT_GT (rmsDifference (input, fromRestored), 0.0);

    // And the restored instance's own state is the same state again.
    juce::MemoryBlock stateAgain;
    restored->getStateInformation (stateAgain);
    const auto restoredTwice = load();
    restoredTwice->setStateInformation (stateAgain.getData(), static_cast<int> (stateAgain.getSize()));

    for (int i = 0; i < numPluginParameters; ++i)
        EXPECT_EQ (restoredTwice->getParameters()[i]->getValue(), restored->getParameters()[i]->getValue())
            << expectedParameters[i].id;
}

namespace
{
    struct PassCase
    {
        const char* description;
        std::vector<Setting> settings;
        Call call;
    };
} // namespace

// Bypassed, whether by the effect's switch or by the host, the input arrives late by exactly the
// latency the plug-in reports, bit for bit, like the coloured audio, so the host's delay
// compensation lines it up and switching moves nothing in time.
TEST_F (HostedPlugin, PassesTheInputDelayedByTheReportedLatencyWhenBypassed)
{
    const auto expectedLatency = probeLatency (48000.0, 512).first;
    ASSERT_GT (expectedLatency, 0);

    const PassCase cases[] = {
        { "effect bypass on", { { "Effect Bypass", 1.0f } }, Call::processBlock },
        { "effect bypass on in multiband mode", { { "Effect Bypass", 1.0f }, { "Multiband", 1.0f } }, Call::processBlock },
        { "host bypass", {}, Call::processBlockBypassed },
        { "host bypass in multiband mode", { { "Multiband", 1.0f } }, Call::processBlockBypassed },
    };

    const auto input = makeSignal (2, 48000, 48000.0, 11);
    juce::AudioBuffer<float> delayedInput (2, input.getNumSamples());
    delayedInput.clear();
    for (int ch = 0; ch < 2; ++ch)
        delayedInput.copyFrom (ch, expectedLatency, input, ch, 0, input.getNumSamples() - expectedLatency);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        EXPECT_EQ (countDifferentSamples (delayedInput, renderWithFreshInstance (c.settings, input, c.call, expectedLatency)), 0);
    }
}

namespace
{
    // +12 dB of output gain on top of a case gives the same samples times the gain, to float rounding.
    void expectOutputGainScales (const PassCase& c, const juce::AudioBuffer<float>& output,
                                 const std::function<juce::AudioBuffer<float> (const PassCase&)>& render)
    {
        auto louder = c;
        louder.settings.push_back ({ "Output", 1.0f });
        const auto loud = render (louder);
        const auto gain = std::pow (10.0, 12.0 / 20.0);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const auto expected = static_cast<float> (static_cast<double> (output.getSample (ch, i)) * gain);
                ASSERT_NEAR (loud.getSample (ch, i), expected, std::abs (expected) * std::numeric_limits<float>::epsilon())
                    << "channel " << ch << ", sample " << i;
            }
    }
} // namespace

// With nothing of the coloured audio mixed in, what is heard is the dry signal, which takes the
// same path as the coloured audio: through the oversampler up and straight back down, so the two
// meet in time and in phase. Output gain scales it and nothing else.
TEST_F (HostedPlugin, GivesTheInputThroughTheOversamplersRoundTripWithNothingMixedIn)
{
    const auto expectedLatency = probeLatency (48000.0, 512).first;
    ASSERT_GT (expectedLatency, 0);

    const PassCase cases[] = {
        { "amount 0", { { "Amount", 0.0f } }, Call::processBlock },
        { "amount 0, hot settings", { { "Amount", 0.0f }, { "Drive", 1.0f }, { "Input Gain", 1.0f }, { "Zorva", 0.75f } },
          Call::processBlock },
        { "mix 0", { { "Mix", 0.0f } }, Call::processBlock },
    };

    const auto input = makeSignal (2, 48000, 48000.0, 11);
    const auto roundTrip = testing_helpers::roundTripCopy (input);
    auto render = [&] (const PassCase& c) { return renderWithFreshInstance (c.settings, input, c.call, expectedLatency); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto output = render (c);
        EXPECT_LE (largestDifference (output, roundTrip), 2.0e-6);
        expectOutputGainScales (c, output, render);
    }
}

// In three-band mode the dry signal is what the bands would pass uncoloured: each band's own
// crossover output through the round trip, summed. So at mix 0 the output is, bit for bit, what
// the mix at 100 % gives with every band's amount at 0, whatever the bands are set to; output gain
// scales it and nothing else.
TEST_F (HostedPlugin, GivesTheUncolouredBandSumWithNothingMixedInInThreeBandMode)
{
    const auto expectedLatency = probeLatency (48000.0, 512).first;
    ASSERT_GT (expectedLatency, 0);

    const auto input = makeSignal (2, 48000, 48000.0, 11);
    auto render = [&] (const PassCase& c) { return renderWithFreshInstance (c.settings, input, c.call, expectedLatency); };

    const auto uncoloured = render ({ "bands uncoloured, mix 100 %",
                                      { { "Multiband", 1.0f }, { "Mix", 1.0f }, { "Band 0 Amount", 0.0f },
                                        { "Band 1 Amount", 0.0f }, { "Band 2 Amount", 0.0f } },
                                      Call::processBlock });

    const PassCase cases[] = {
        { "mix 0", { { "Multiband", 1.0f }, { "Mix", 0.0f } }, Call::processBlock },
        { "mix 0, hot bands", { { "Multiband", 1.0f }, { "Mix", 0.0f }, { "Band 0 Drive", 1.0f }, { "Band 1 Zorva", 1.0f },
                                { "Band 2 Amount", 1.0f }, { "Band 2 Output", 1.0f }, { "Input Gain", 1.0f } },
          Call::processBlock },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto output = render (c);
        EXPECT_EQ (countDifferentSamples (output, uncoloured), 0);
        expectOutputGainScales (c, output, render);
    }
}

TEST_F (HostedPlugin, MultibandModeColoursDifferentlyFromSingleBand)
{
    const auto input = makeSignal (2, 24000, 48000.0, 5);

    auto render = [&] (std::vector<Setting> settings)
    {
        const auto plugin = load();
        applySettings (*plugin, settings);
        plugin->prepareToPlay (48000.0, 512);
        auto output = input;
        runInBlocks (*plugin, output, { 512 });
        return output;
    };

    const auto singleBand = render ({});
    const auto multiband = render ({ { "Multiband", 1.0f } });

    EXPECT_EQ (countBadSamples (multiband), 0);
    EXPECT_GT (rmsDifference (input, singleBand), 0.01);
    EXPECT_GT (rmsDifference (input, multiband), 0.01);
    EXPECT_GT (rmsDifference (singleBand, multiband), 0.01);

    // Multiband mode ignores the global flavour: changing it leaves the output as it was.
    const auto multibandOtherFlavour = render ({ { "Multiband", 1.0f }, { "Zorva", 1.0f }, { "Drive", 1.0f } });
    EXPECT_EQ (countDifferentSamples (multiband, multibandOtherFlavour), 0);
}

TEST_F (HostedPlugin, HoldsUpUnderRandomBlockSizesAndParameterChangesAtEveryRate)
{
    constexpr int maximumBlockSize = 512;
    const auto plugin = load();
    juce::Random random (77);
    juce::MidiBuffer midi;

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, maximumBlockSize);

        auto audio = makeSignal (2, 24000, sampleRate, 13);

        for (int start = 0, block = 0; start < audio.getNumSamples(); ++block)
        {
            // The extremes first, then anything in between.
            const auto wanted = block == 0 ? 1 : block == 1 ? maximumBlockSize : random.nextInt ({ 1, maximumBlockSize + 1 });
            const auto size = std::min (wanted, audio.getNumSamples() - start);

            for (int i = 0; i < numPluginParameters; ++i)
                plugin->getParameters()[i]->setValue (random.nextFloat());

            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, size);
            plugin->processBlock (view, midi);
            start += size;
        }

        EXPECT_EQ (countBadSamples (audio), 0);
    }
}

// Writes the reference rendering that the cross-built host test compares its own build's output
// with, and checks that the file reads back as written.
TEST_F (HostedPlugin, SavesAReferenceRenderingThatReadsBackUnchanged)
{
    const auto reference = renderReference ([] { return load(); },
                                            [] (juce::AudioPluginInstance& plugin)
                                            { return latencyAfterMessages (plugin, probeLatency (referenceSampleRate, referenceBlockSize).first); });

    EXPECT_GT (reference.latencySamples, 0);
    EXPECT_GT (reference.lastCaseState.getSize(), 0u);
    EXPECT_EQ (reference.parameterFacts.size(), numPluginParameters + 1);

    for (size_t i = 0; i < reference.outputs.size(); ++i)
    {
        SCOPED_TRACE (referenceCases()[i].name);
        EXPECT_EQ (countBadSamples (reference.outputs[i]), 0);
        EXPECT_GT (rmsDifference (reference.input, reference.outputs[i]), 0.01);

        // Every case sounds different from every other, so a mix-up of cases cannot pass.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT (rmsDifference (reference.outputs[j], reference.outputs[i]), 0.001) << "same as " << referenceCases()[j].name;
    }

    const juce::File file (ZORVAPLEX_HOST_REFERENCE_FILE);
    ASSERT_TRUE (writeReference (reference, file)) << file.getFullPathName();

    const auto readBack = readReference (file);
    ASSERT_TRUE (readBack.has_value());
    EXPECT_EQ (readBack->latencySamples, reference.latencySamples);
    EXPECT_EQ (readBack->lastCaseState, reference.lastCaseState);
    EXPECT_EQ (readBack->parameterFacts, reference.parameterFacts);
    EXPECT_EQ (countDifferentSamples (readBack->input, reference.input), 0);
    ASSERT_EQ (readBack->outputs.size(), reference.outputs.size());

    for (size_t i = 0; i < reference.outputs.size(); ++i)
        EXPECT_EQ (countDifferentSamples (readBack->outputs[i], reference.outputs[i]), 0) << referenceCases()[i].name;

    // A file cut short is refused rather than read as silence.
    const auto truncated = file.getSiblingFile ("truncated-reference.bin");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_TRUE (truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    EXPECT_FALSE (readReference (truncated).has_value());
    truncated.deleteFile();
}

namespace
{
    constexpr float quietPeak = 0.01f; // -40 dBFS

    // The level of a quiet sine after the plug-in, in dB relative to the sine's own: a freshly
    // prepared start, settle samples for the filters to settle, then the RMS over measured samples
    // (whole cycles, where the frequency allows).
    double quietSineGain (juce::AudioPluginInstance& plugin, double frequency, double sampleRate, int blockSize,
                          int settle, int measured)
    {
        plugin.releaseResources();
        plugin.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> audio (2, settle + measured);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, quietPeak * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));
        HostTest::runInBlocks (plugin, audio, { blockSize });

        const auto outputRms = static_cast<double> (audio.getRMSLevel (0, settle, measured));
        return juce::Decibels::gainToDecibels (outputRms / (quietPeak / std::sqrt (2.0)), -200.0);
    }
} // namespace

// A quiet signal barely reaches the shaper's knee, so the plug-in should act on it like a gentle
// tone control: the level changes little across the spectrum, up to the top of the audio band.
// Dry and coloured audio mixed out of step or out of phase would instead comb-filter it, with
// deep notches; the worst of them would sit in the top octave, where the oversampler's filters
// turn the phase furthest.
TEST_F (HostedPlugin, QuietSinesKeepTheirLevelAcrossTheSpectrumUpToTheTopOctave)
{
    constexpr int blockSize = 512;
    constexpr int settle = 12000, measured = 24000;
    const double frequencies[] = { 500.0,   1000.0,  2000.0,  3000.0,  4000.0,  5500.0,  8000.0,
                                   10000.0, 12000.0, 14000.0, 16000.0, 17000.0, 18000.0, 19000.0 };
    constexpr size_t reference = 1; // 1 kHz

    struct Case
    {
        double sampleRate;
        const char* description;
        std::vector<Setting> settings;
    };

    const Case cases[] = {
        { 48000.0, "48 kHz, default settings", {} },
        { 44100.0, "44.1 kHz, default settings", {} },
        { 48000.0, "48 kHz, mix 50 %", { { "Mix", 0.5f } } },
        { 44100.0, "44.1 kHz, mix 50 %", { { "Mix", 0.5f } } },
    };

    juce::String allFigures;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        const auto plugin = load (c.sampleRate, blockSize);
        applySettings (*plugin, c.settings);
        std::vector<double> gains;
        juce::String figures;

        for (const auto frequency : frequencies)
        {
            const auto gain = quietSineGain (*plugin, frequency, c.sampleRate, blockSize, settle, measured);
            gains.push_back (gain);
            figures << juce::String (frequency, 0) << " Hz: " << juce::String (gain, 2) << " dB; ";
        }

        allFigures << c.description << ": " << figures << "\n";

        for (size_t i = 0; i < gains.size(); ++i)
            EXPECT_NEAR (gains[i], gains[reference], 2.5) << frequencies[i] << " Hz; all figures: " << figures;
    }

    RecordProperty ("quietResponse", allFigures.toStdString());
    std::cout << "quiet response:\n" << allFigures;
}

// In three-band mode the mix fades every band towards its own dry signal, so turning it down cuts
// no notches. Fading towards the unsplit input instead would: the crossovers (fourth-order
// Linkwitz-Riley, no phase correction between the bands) turn the band sum nearly half a cycle
// against the unsplit input around each crossover frequency, where the two cancel. With every band
// uncoloured (amount 0, output 0 dB) the mix fades between two signals that are then the same, so
// the level of a quiet sine does not move with it at all; with the bands at their default settings,
// no mix between 0 and 100 % falls more than 1 dB below both ends.
TEST_F (HostedPlugin, ThreeBandMixCutsNoNotchesAtTheCrossovers)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int settle = 4800, measured = 4800; // 100 ms each: whole cycles of every frequency used
    const float mixes[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    constexpr size_t mixZero = 0, mixFull = 4;

    struct Case
    {
        double low, high;
        bool uncoloured;
    };

    const Case cases[] = {
        { 250.0, 4000.0, true },
        { 100.0, 10000.0, true },
        { 800.0, 1000.0, true },
        { 250.0, 4000.0, false },
    };

    juce::String allFigures;

    for (const auto& c : cases)
    {
        const auto description = juce::String (c.low, 0) + " / " + juce::String (c.high, 0) + " Hz, "
                                 + (c.uncoloured ? "bands uncoloured" : "default bands");
        SCOPED_TRACE (description);

        // A spread over the audio band, and each crossover with its neighbours a twelfth and a
        // sixth of an octave away, rounded to 10 Hz.
        std::vector<double> frequencies { 40.0, 100.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 12000.0, 16000.0, 19000.0 };
        for (const auto crossover : { c.low, c.high })
            for (const auto octaves : { -1.0 / 6.0, -1.0 / 12.0, 0.0, 1.0 / 12.0, 1.0 / 6.0 })
                frequencies.push_back (std::round (crossover * std::pow (2.0, octaves) / 10.0) * 10.0);
        std::sort (frequencies.begin(), frequencies.end());
        frequencies.erase (std::unique (frequencies.begin(), frequencies.end()), frequencies.end());

        const auto plugin = load (sampleRate, blockSize);
        auto valueFor = [&] (const char* name, double plain) { return parameterNamed (*plugin, name).getValueForText (juce::String (plain)); };
        std::vector<Setting> settings { { "Multiband", 1.0f },
                                        { "Crossover Low/Mid", valueFor ("Crossover Low/Mid", c.low) },
                                        { "Crossover Mid/High", valueFor ("Crossover Mid/High", c.high) } };
        if (c.uncoloured)
            for (const auto* name : { "Band 0 Amount", "Band 1 Amount", "Band 2 Amount" })
                settings.push_back ({ name, 0.0f });
        applySettings (*plugin, settings);

        for (const auto* name : { "Band 0 Output", "Band 1 Output", "Band 2 Output" })
            ASSERT_EQ (parameterNamed (*plugin, name).getCurrentValueAsText(), "0.0 dB");

        // levels[m][f]: the level at mixes[m] and frequencies[f].
        std::vector<std::vector<double>> levels;
        for (const auto mix : mixes)
        {
            parameterNamed (*plugin, "Mix").setValue (mix);
            levels.emplace_back();
            for (const auto frequency : frequencies)
                levels.back().push_back (quietSineGain (*plugin, frequency, sampleRate, blockSize, settle, measured));
        }

        // How far each in-between mix falls below both ends, at its deepest.
        double deepest = -std::numeric_limits<double>::infinity(), largestMove = 0.0;
        juce::String where;
        for (size_t f = 0; f < frequencies.size(); ++f)
        {
            for (size_t m = mixZero + 1; m < mixFull; ++m)
            {
                const auto notch = std::min (levels[mixZero][f], levels[mixFull][f]) - levels[m][f];
                if (notch > deepest)
                {
                    deepest = notch;
                    where = juce::String (frequencies[f], 0) + " Hz, mix " + juce::String (mixes[m] * 100.0f, 0) + " %";
                }

                if (! c.uncoloured)
                {
                    EXPECT_LE (notch, 1.0) << frequencies[f] << " Hz, mix " << mixes[m] * 100.0f << " %";
                }
            }

            for (size_t m = 0; m < std::size (mixes); ++m)
            {
                largestMove = std::max (largestMove, std::abs (levels[m][f] - levels[mixZero][f]));
                if (c.uncoloured)
                {
                    EXPECT_NEAR (levels[m][f], levels[mixZero][f], 0.1) << frequencies[f] << " Hz, mix " << mixes[m] * 100.0f << " %";
                }
            }
        }

        allFigures << description << ": deepest notch " << juce::String (deepest, 2) << " dB (" << where
                   << "), largest move with the mix " << juce::String (largestMove, 2) << " dB";

        // What a listener turning the mix down from 100 % hears at each crossover.
        const auto reference = static_cast<size_t> (std::find (frequencies.begin(), frequencies.end(), 1000.0) - frequencies.begin());
        double mixZeroSpread = 0.0;
        for (size_t f = 0; f < frequencies.size(); ++f)
            mixZeroSpread = std::max (mixZeroSpread, std::abs (levels[mixZero][f] - levels[mixZero][reference]));
        allFigures << ", mix 0 within " << juce::String (mixZeroSpread, 3) << " dB of its 1 kHz level";

        for (const auto crossover : { c.low, c.high })
        {
            const auto f = static_cast<size_t> (std::find (frequencies.begin(), frequencies.end(), crossover) - frequencies.begin());
            allFigures << "; at " << juce::String (crossover, 0) << " Hz, mix 75 %: "
                       << juce::String (levels[3][f] - levels[mixFull][f], 2) << " dB, mix 50 %: "
                       << juce::String (levels[2][f] - levels[mixFull][f], 2) << " dB";
        }
        allFigures << "\n";
    }

    RecordProperty ("threeBandMix", allFigures.toStdString());
    std::cout << "three-band mix, levels of quiet sines against the mix:\n" << allFigures;
}

namespace
{
    std::vector<float> pluginValues (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;
        for (int i = 0; i < numPluginParameters; ++i)
            values.push_back (plugin.getParameters()[i]->getValue());
        return values;
    }

    int indexOf (const juce::String& id)
    {
        for (int i = 0; i < numPluginParameters; ++i)
            if (id == expectedParameters[i].id)
                return i;

        throw std::logic_error ("no parameter " + id.toStdString());
    }
} // namespace

// A damaged or hostile project must never take the host down: states nested a million levels deep
// are ignored, and the plug-in (and this process) carries on.
TEST_F (HostedPlugin, DeepStatesAreIgnoredAndThePluginCarriesOn)
{
    struct Case { int depth; bool accepted; };
    const Case cases[] = { { 3, true }, { 100, false }, { 10000, false }, { 1000000, false } };

    const auto plugin = load();
    auto& drive = *plugin->getParameters()[indexOf ("drive")];
    const auto shallow = hostile_states::frame ("<ZorvaplexParams><PARAM id=\"drive\" value=\"20.0\"/></ZorvaplexParams>");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.depth);
        restoreChunk (*plugin, shallow);
        ASSERT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);

        restoreChunk (*plugin, hostile_states::frame (hostile_states::nestedState (c.depth, "3.0")));
        EXPECT_NEAR (drive.getValue(), (c.accepted ? 3.0f : 20.0f) / 24.0f, 1.0e-6);
    }

    for (const auto& disguise : hostile_states::disguisedNestings)
    {
        SCOPED_TRACE (disguise.name);
        restoreChunk (*plugin, hostile_states::frame (disguise.make (1000000)));
        EXPECT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);
    }

    plugin->prepareToPlay (48000.0, 512);
    const auto input = makeSignal (2, 8192, 48000.0, 17);
    auto output = input;
    runInBlocks (*plugin, output, { 512 });
    EXPECT_EQ (countBadSamples (output), 0);
    EXPECT_GT (rmsDifference (input, output), 0.01);
}

// The value table through the VST3 client: a value that is not a finite number restores the
// parameter's default, a finite one beyond the range its nearer end; the other parameters hold the
// state's values, every value the host reads is a number inside 0 … 1, and the audio stays finite.
TEST_F (HostedPlugin, NonFiniteAndOutOfRangeStateValuesNeverReachTheHost)
{
    const auto plugin = load();

    // A state with every parameter at some legal value, saved by the plug-in itself.
    juce::Random random (31);
    for (int i = 0; i < numPluginParameters; ++i)
    {
        const auto steps = expectedParameters[i].positions - 1;
        const auto position = juce::String (expectedParameters[i].id) == "bypass" ? 0 : random.nextInt (steps + 1);
        plugin->getParameters()[i]->setValue (static_cast<float> (position) / static_cast<float> (steps));
    }

    plugin->prepareToPlay (48000.0, 512);
    auto warmUp = makeSignal (2, 512, 48000.0, 1);
    runInBlocks (*plugin, warmUp, { 512 });

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const auto chunk = componentChunkOf (saved);
    restoreChunk (*plugin, chunk);
    const auto savedValues = pluginValues (*plugin);

    for (const auto* id : hostile_states::valueParameterIds)
    {
        const auto index = indexOf (id);
        auto& parameter = *plugin->getParameters()[index];

        for (const auto& c : hostile_states::valueCases)
        {
            SCOPED_TRACE (testing::Message() << id << " = \"" << c.text << "\"");
            restoreChunk (*plugin, hostile_states::withValue (chunk.getData(), chunk.getSize(), id, c.text));

            const auto expected = c.outcome == hostile_states::Outcome::maximum ? 1.0f
                                : c.outcome == hostile_states::Outcome::minimum ? 0.0f
                                                                                 : parameter.getDefaultValue();
            EXPECT_NEAR (parameter.getValue(), expected, 1.0e-6);

            const auto values = pluginValues (*plugin);
            for (int i = 0; i < numPluginParameters; ++i)
            {
                EXPECT_TRUE (std::isfinite (values[(size_t) i]) && values[(size_t) i] >= 0.0f && values[(size_t) i] <= 1.0f)
                    << expectedParameters[i].id << " = " << values[(size_t) i];
                EXPECT_TRUE (i == index || values[(size_t) i] == savedValues[(size_t) i]) << expectedParameters[i].id;
            }

            auto audio = makeSignal (2, 2048, 48000.0, 19);
            runInBlocks (*plugin, audio, { 512 });
            EXPECT_EQ (countBadSamples (audio), 0);
        }
    }
}
