// The component state that JUCE's VST3 host hands to a plug-in, as raw bytes: what the plug-in's
// IComponent::setState receives from VST3PluginInstance::setStateInformation, unchanged.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <stdexcept>

namespace HostTest
{
    // What JUCE's VST3 host stores for a plug-in: the component's chunk, in base64, inside an XML
    // element. Only the plug-in reads the chunk, so the host's own XML stays shallow.
    inline juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentChunk)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentChunk.toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    inline juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState)
    {
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        juce::MemoryBlock chunk;

        if (head == nullptr || head->getChildByName ("IComponent") == nullptr
            || ! chunk.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
            throw std::runtime_error ("the host state holds no component chunk");

        return chunk;
    }

    // JUCE's host passes the chunk to the plug-in's IComponent::setState byte for byte.
    inline void restoreChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& componentChunk)
    {
        const auto state = hostStateAround (componentChunk);
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }
} // namespace HostTest
