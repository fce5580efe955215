// A reference rendering: one test signal run through the hosted plug-in with a few settings, plus
// the latency it reported and a saved state, written to a file by one build of the plug-in and
// read back by a host test of another build, which must behave the same.
#pragma once

#include "HostTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace HostTest
{
    constexpr double referenceSampleRate = 48000.0;
    constexpr int referenceBlockSize = 512;
    constexpr int referenceLength = 24000;

    struct ReferenceCase
    {
        const char* name;
        std::vector<Setting> settings;
    };

    // Both modes at their defaults, then each mode with settings away from them. The state saved
    // with the reference is the last case's, so that a restored state is compared by its sound.
    inline const std::vector<ReferenceCase>& referenceCases()
    {
        static const std::vector<ReferenceCase> cases {
            { "single band", {} },
            { "multiband", { { "Multiband", 1.0f } } },
            { "single band, Mayo circuit 3, hot and bright",
              { { "Zorva", 0.5f }, { "Circuit", 1.0f }, { "Drive", 0.9f }, { "Brightness", 0.95f },
                { "Thickness", 0.1f }, { "Mix", 1.0f }, { "Input Gain", 0.7f } } },
            { "multiband, moved crossovers and band flavours",
              { { "Multiband", 1.0f }, { "Crossover Low/Mid", 0.6f }, { "Crossover Mid/High", 0.2f },
                { "Band 0 Zorva", 0.75f }, { "Band 1 Circuit", 0.5f }, { "Band 1 Drive", 1.0f },
                { "Band 2 Zorva", 0.25f }, { "Band 2 Warmth", 0.0f }, { "Mix", 0.5f } } },
        };

        return cases;
    }

    struct ReferenceRendering
    {
        int latencySamples = 0;
        juce::AudioBuffer<float> input;
        std::vector<juce::AudioBuffer<float>> outputs; // one per reference case, in order
        juce::MemoryBlock lastCaseState;
        juce::StringArray parameterFacts; // one line per parameter, see describeParameters
    };

    // What a host shows of each parameter, the host's bypass included: name, label, number of
    // steps, and the texts at the default and at a few points of the range.
    inline juce::StringArray describeParameters (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray facts;

        for (const auto* parameter : plugin.getParameters())
        {
            juce::StringArray fields { parameter->getName (1024), parameter->getLabel(),
                                       juce::String (parameter->getNumSteps()),
                                       parameter->getText (parameter->getDefaultValue(), 1024) };

            for (const auto value : { 0.0f, 0.013f, 0.37f, 0.5f, 0.999f, 1.0f })
                fields.add (parameter->getText (value, 1024));

            facts.add (fields.joinIntoString (" | "));
        }

        return facts;
    }

    using PluginLoader = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

    // Processes the input from a freshly prepared start, in blocks of the reference size.
    inline juce::AudioBuffer<float> renderReferenceInput (juce::AudioPluginInstance& plugin,
                                                          const juce::AudioBuffer<float>& input)
    {
        plugin.prepareToPlay (referenceSampleRate, referenceBlockSize);
        auto output = input;
        runInBlocks (plugin, output, { referenceBlockSize });
        plugin.releaseResources();
        return output;
    }

    inline ReferenceRendering renderReference (const PluginLoader& load,
                                               const std::function<int (juce::AudioPluginInstance&)>& settledLatency)
    {
        ReferenceRendering reference;
        reference.input = makeSignal (2, referenceLength, referenceSampleRate, 2718);

        for (const auto& c : referenceCases())
        {
            const auto plugin = load();

            if (reference.parameterFacts.isEmpty())
                reference.parameterFacts = describeParameters (*plugin);

            applySettings (*plugin, c.settings);
            reference.outputs.push_back (renderReferenceInput (*plugin, reference.input));

            if (&c == &referenceCases().back())
            {
                plugin->getStateInformation (reference.lastCaseState);
                plugin->prepareToPlay (referenceSampleRate, referenceBlockSize);
                reference.latencySamples = settledLatency (*plugin);
            }
        }

        return reference;
    }

    namespace ReferenceFile
    {
        inline juce::MemoryBlock channelBytes (const juce::AudioBuffer<float>& audio, int channel)
        {
            return { audio.getReadPointer (channel), sizeof (float) * static_cast<size_t> (audio.getNumSamples()) };
        }

        inline juce::ValueTree audioTree (const juce::Identifier& type, const juce::AudioBuffer<float>& audio)
        {
            juce::ValueTree tree (type);

            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                tree.appendChild (juce::ValueTree ("Channel", { { "samples", channelBytes (audio, ch) } }), nullptr);

            return tree;
        }

        inline std::optional<juce::AudioBuffer<float>> audioFromTree (const juce::ValueTree& tree)
        {
            if (! tree.isValid() || tree.getNumChildren() == 0)
                return std::nullopt;

            const auto* first = tree.getChild (0).getProperty ("samples").getBinaryData();

            if (first == nullptr)
                return std::nullopt;

            const auto numSamples = static_cast<int> (first->getSize() / sizeof (float));
            juce::AudioBuffer<float> audio (tree.getNumChildren(), numSamples);

            for (int ch = 0; ch < tree.getNumChildren(); ++ch)
            {
                const auto* bytes = tree.getChild (ch).getProperty ("samples").getBinaryData();

                if (bytes == nullptr || bytes->getSize() != first->getSize())
                    return std::nullopt;

                bytes->copyTo (audio.getWritePointer (ch), 0, bytes->getSize());
            }

            return audio;
        }
    } // namespace ReferenceFile

    inline bool writeReference (const ReferenceRendering& reference, const juce::File& file)
    {
        juce::ValueTree tree ("HostReference");
        tree.setProperty ("latencySamples", reference.latencySamples, nullptr);
        tree.setProperty ("lastCaseState", reference.lastCaseState, nullptr);
        tree.setProperty ("parameterFacts", reference.parameterFacts.joinIntoString ("\n"), nullptr);
        tree.appendChild (ReferenceFile::audioTree ("Input", reference.input), nullptr);

        for (size_t i = 0; i < reference.outputs.size(); ++i)
        {
            auto output = ReferenceFile::audioTree ("Output", reference.outputs[i]);
            output.setProperty ("case", referenceCases()[i].name, nullptr);
            tree.appendChild (output, nullptr);
        }

        if (! file.getParentDirectory().createDirectory())
            return false;

        juce::MemoryOutputStream bytes;
        tree.writeToStream (bytes);
        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    // Reads a reference written for the same list of cases; nothing if the file is missing, cut
    // short or written for other cases.
    inline std::optional<ReferenceRendering> readReference (const juce::File& file)
    {
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            return std::nullopt;

        const auto tree = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());

        if (! tree.hasType ("HostReference"))
            return std::nullopt;

        ReferenceRendering reference;
        reference.latencySamples = tree.getProperty ("latencySamples", -1);

        if (const auto* state = tree.getProperty ("lastCaseState").getBinaryData())
            reference.lastCaseState = *state;

        reference.parameterFacts = juce::StringArray::fromLines (tree.getProperty ("parameterFacts").toString());

        auto input = ReferenceFile::audioFromTree (tree.getChildWithName ("Input"));

        if (! input)
            return std::nullopt;

        reference.input = std::move (*input);

        for (const auto& child : tree)
        {
            if (! child.hasType ("Output"))
                continue;

            const auto index = reference.outputs.size();
            auto output = ReferenceFile::audioFromTree (child);

            if (index >= referenceCases().size() || child.getProperty ("case").toString() != referenceCases()[index].name
                || ! output || output->getNumSamples() != reference.input.getNumSamples())
                return std::nullopt;

            reference.outputs.push_back (std::move (*output));
        }

        if (reference.outputs.size() != referenceCases().size())
            return std::nullopt;

        return reference;
    }

    // The largest difference between two renderings of the same length and channel count;
    // infinite where either holds a sample that is not finite.
    inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto difference = std::abs (a.getSample (ch, i) - b.getSample (ch, i));

                if (! std::isfinite (difference))
                    return std::numeric_limits<float>::infinity();

                largest = std::max (largest, difference);
            }

        return largest;
    }
} // namespace HostTest
