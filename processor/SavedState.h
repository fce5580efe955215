#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Reading a saved state, which is outside input: written by another build, edited by hand or
// damaged on disk. Nothing here may run out of stack or take in a value that is not a number.
namespace saved_state
{
    // The deepest element nesting a state may have. The plug-in writes two levels (the root and
    // its PARAM elements); anything deeper than this is not one of its states.
    constexpr int maximumDepth = 32;

    // JUCE's binary XML (magic number, text length, UTF-8 text), read like
    // AudioProcessor::getXmlFromBinary, except that the text is first checked without recursion:
    // it must be valid UTF-8 holding one plain element tree (elements, attributes, text, comments,
    // CDATA and the predefined entities; no DOCTYPE) at most maximumDepth levels deep, with no
    // binary ("base64:...") attributes. Anything else gives nullptr, like a blob of the wrong kind.
    std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

    // The check readXml makes on the text of the blob, on its own.
    bool isShallowPlainXml (const char* text, size_t numBytes) noexcept;

    // Makes every PARAM child of a restored tree safe to install: a value that is not a finite
    // number (NaN, infinity, text, nothing) is removed, so the parameter takes its default as for
    // a PARAM without a value; a number outside the parameter's range is set to the nearer end.
    void sanitiseParameterValues (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& parameters);
} // namespace saved_state
