// What the host tests share: the plug-in's expected parameters, test signals, block-wise
// processing through a hosted instance, buffer comparisons, and the fixture that loads the bundle
// through JUCE's VST3PluginFormat. Both the native host test and the cross-built one use it.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace HostTest
{
    constexpr int numPluginParameters = 38;

    // Where the bundle under test is; each host test program defines it.
    juce::File findBundle();

    // What JUCE's VST3 host is given to scan: the bundle folder on Linux; on Windows, JUCE 7's host
    // takes only the module file inside it.
    inline juce::File pluginFileToScan()
    {
       #if JUCE_WINDOWS
        return findBundle().getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile ("Zorvaplex.vst3");
       #else
        return findBundle();
       #endif
    }

    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* defaultText;
        const char* label;
        int positions; // legal values: items of a choice, 2 for a switch, grid points of a float
    };

    // The 38 parameters in the order the host lists them.
    inline const ExpectedParameter expectedParameters[] = {
        { "zorva", "Zorva", "Ketchup", "", 5 },
        { "circuit", "Circuit", "1", "", 3 },
        { "amount", "Amount", "62 %", "%", 1001 },
        { "drive", "Drive", "8.5 dB", "dB", 241 },
        { "warmth", "Warmth", "70 %", "%", 1001 },
        { "brightness", "Brightness", "55 %", "%", 1001 },
        { "thickness", "Thickness", "68 %", "%", 1001 },
        { "output", "Output", "0.0 dB", "dB", 241 },
        { "mix", "Mix", "75 %", "%", 1001 },
        { "input_gain", "Input Gain", "0.0 dB", "dB", 241 },
        { "bypass", "Effect Bypass", "Off", "", 2 },
        { "multiband", "Multiband", "Off", "", 2 },
        { "xover_lo", "Crossover Low/Mid", "250 Hz", "Hz", 721 },
        { "xover_hi", "Crossover Mid/High", "4000 Hz", "Hz", 9001 },
        { "band0_zorva", "Band 0 Zorva", "Ketchup", "", 5 },
        { "band0_circuit", "Band 0 Circuit", "1", "", 3 },
        { "band0_amount", "Band 0 Amount", "62 %", "%", 1001 },
        { "band0_drive", "Band 0 Drive", "8.5 dB", "dB", 241 },
        { "band0_warmth", "Band 0 Warmth", "70 %", "%", 1001 },
        { "band0_brightness", "Band 0 Brightness", "55 %", "%", 1001 },
        { "band0_thickness", "Band 0 Thickness", "68 %", "%", 1001 },
        { "band0_output", "Band 0 Output", "0.0 dB", "dB", 241 },
        { "band1_zorva", "Band 1 Zorva", "Mustard", "", 5 },
        { "band1_circuit", "Band 1 Circuit", "1", "", 3 },
        { "band1_amount", "Band 1 Amount", "62 %", "%", 1001 },
        { "band1_drive", "Band 1 Drive", "8.5 dB", "dB", 241 },
        { "band1_warmth", "Band 1 Warmth", "70 %", "%", 1001 },
        { "band1_brightness", "Band 1 Brightness", "55 %", "%", 1001 },
        { "band1_thickness", "Band 1 Thickness", "68 %", "%", 1001 },
        { "band1_output", "Band 1 Output", "0.0 dB", "dB", 241 },
        { "band2_zorva", "Band 2 Zorva", "Hot Zorva", "", 5 },
        { "band2_circuit", "Band 2 Circuit", "1", "", 3 },
        { "band2_amount", "Band 2 Amount", "62 %", "%", 1001 },
        { "band2_drive", "Band 2 Drive", "8.5 dB", "dB", 241 },
        { "band2_warmth", "Band 2 Warmth", "70 %", "%", 1001 },
        { "band2_brightness", "Band 2 Brightness", "55 %", "%", 1001 },
        { "band2_thickness", "Band 2 Thickness", "68 %", "%", 1001 },
        { "band2_output", "Band 2 Output", "0.0 dB", "dB", 241 },
    };

    static_assert (std::size (expectedParameters) == numPluginParameters);

    // The VST3 parameter number that JUCE's VST3 client derives from a string ID (its hash with the
    // top bit cleared). Hosts store automation and controller assignments under these numbers.
    inline juce::String vst3NumberFor (const char* id)
    {
        return juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu);
    }

    inline juce::AudioProcessorParameter& parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (1024) == name)
                return *parameter;

        throw std::logic_error ("the plug-in has no parameter named " + name.toStdString());
    }

    struct Setting
    {
        const char* name;
        float normalisedValue;
    };

    inline void applySettings (juce::AudioPluginInstance& plugin, const std::vector<Setting>& settings)
    {
        for (const auto& setting : settings)
            parameterNamed (plugin, setting.name).setValue (setting.normalisedValue);
    }

    // A few seconds' worth of programme-like material: two tones, a little noise, different on
    // each channel, peaking around -6 dBFS.
    inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (seed);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = signal.getWritePointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                const auto tones = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                 + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 2750.0 * t + ch);
                samples[i] = static_cast<float> (tones + 0.04 * (random.nextDouble() - 0.5));
            }
        }

        return signal;
    }

    enum class Call
    {
        processBlock,
        processBlockBypassed
    };

    // Runs the audio through the plug-in in place, in consecutive blocks of the given sizes (the
    // last size repeats until the audio is used up).
    inline void runInBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& audio,
                      const std::vector<int>& blockSizes, Call call = Call::processBlock)
    {
        juce::MidiBuffer midi;
        size_t sizeIndex = 0;

        for (int start = 0; start < audio.getNumSamples();)
        {
            const auto size = std::min (blockSizes[sizeIndex], audio.getNumSamples() - start);
            sizeIndex = std::min (sizeIndex + 1, blockSizes.size() - 1);

            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, size);

            if (call == Call::processBlock)
                plugin.processBlock (block, midi);
            else
                plugin.processBlockBypassed (block, midi);

            start += size;
        }
    }

    inline int countDifferentSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        int different = 0;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    ++different;

        return different;
    }

    inline double rmsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double sum = 0.0;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto d = static_cast<double> (a.getSample (ch, i)) - static_cast<double> (b.getSample (ch, i));
                sum += d * d;
            }

        return std::sqrt (sum / (a.getNumChannels() * a.getNumSamples()));
    }

    // Who the plug-in says it is: its description in the host's scan, then what a loaded
    // instance shows of its MIDI and buses.
    inline void expectZorvaplexIdentity (const juce::PluginDescription& description, juce::AudioPluginInstance& plugin)
    {
        EXPECT_EQ (description.pluginFormatName, "VST3");
        EXPECT_EQ (description.name, "Zorvaplex");
        EXPECT_EQ (description.manufacturerName, "Quendle Works");
        EXPECT_EQ (description.version, "1.1.0");
        EXPECT_EQ (description.category, "Fx|Distortion");
        EXPECT_FALSE (description.isInstrument);
        EXPECT_EQ (description.numInputChannels, 2);
        EXPECT_EQ (description.numOutputChannels, 2);

        EXPECT_EQ (plugin.getName(), "Zorvaplex");
        EXPECT_FALSE (plugin.acceptsMidi());
        EXPECT_FALSE (plugin.producesMidi());
        EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);

        ASSERT_EQ (plugin.getBusCount (true), 1);
        ASSERT_EQ (plugin.getBusCount (false), 1);
        EXPECT_EQ (plugin.getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (plugin.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
        EXPECT_EQ (plugin.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    }

    // Samples that are not finite or are subnormal.
    inline int countBadSamples (const juce::AudioBuffer<float>& audio)
    {
        int bad = 0;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const auto category = std::fpclassify (audio.getSample (ch, i));

                if (category == FP_NAN || category == FP_INFINITE || category == FP_SUBNORMAL)
                    ++bad;
            }

        return bad;
    }
} // namespace HostTest

class HostedPlugin : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (descriptions, HostTest::pluginFileToScan().getFullPathName());
    }

    static void TearDownTestSuite()
    {
        descriptions.clear();
        format.reset();
        juceRuntime.reset(); // unloads the module
    }

    void SetUp() override
    {
        ASSERT_TRUE (HostTest::findBundle().isDirectory()) << "no bundle at " << HostTest::findBundle().getFullPathName();
        ASSERT_TRUE (HostTest::pluginFileToScan().exists()) << "no module at " << HostTest::pluginFileToScan().getFullPathName();
        ASSERT_EQ (descriptions.size(), 1) << "the bundle should hold exactly one effect";
    }

    static std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto plugin = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
            throw std::runtime_error ("the plug-in did not load: " + error.toStdString());

        return plugin;
    }

    // JUCE's host reads the latency while activating the component, before the plug-in's
    // prepareToPlay has run; the plug-in's figure arrives afterwards through an asynchronous
    // restartComponent, delivered on this (the message) thread.
    static int latencyAfterMessages (juce::AudioPluginInstance& plugin, int expected)
    {
        for (int attempt = 0; attempt < 300 && plugin.getLatencySamples() != expected; ++attempt)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return plugin.getLatencySamples();
    }

    // Runs the audio through a fresh instance with the settings, prepared for 48 kHz and blocks of
    // 512, in blocks of varied sizes, once it reports the expected latency.
    static juce::AudioBuffer<float> renderWithFreshInstance (const std::vector<HostTest::Setting>& settings,
                                                             const juce::AudioBuffer<float>& input, HostTest::Call call,
                                                             int expectedLatency)
    {
        const auto plugin = load();
        HostTest::applySettings (*plugin, settings);
        plugin->prepareToPlay (48000.0, 512);
        EXPECT_EQ (latencyAfterMessages (*plugin, expectedLatency), expectedLatency);

        auto output = input;
        HostTest::runInBlocks (*plugin, output, { 512, 1, 300, 511, 64 }, call);
        return output;
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    static inline std::unique_ptr<juce::VST3PluginFormat> format;
    static inline juce::OwnedArray<juce::PluginDescription> descriptions;
};
