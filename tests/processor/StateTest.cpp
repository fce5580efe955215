#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    using testing_helpers::rawValue;
    using testing_helpers::setParameter;

    std::vector<float> allRawValues (const ZorvaplexAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (processor.apvts.getRawParameterValue (
                dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID())->load());
        return values;
    }

    // Writes an element in the binary form hosts store.
    juce::MemoryBlock blobFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    // Moves every parameter away from its default, each to a distinct value.
    void changeEverything (ZorvaplexAudioProcessor& processor)
    {
        int i = 0;
        for (auto* parameter : processor.getParameters())
        {
            parameter->setValueNotifyingHost (static_cast<float> ((i * 7 + 3) % 19) / 19.0f);
            ++i;
        }
    }
} // namespace

TEST (State, RoundTripRestoresAllValues)
{
    ZorvaplexAudioProcessor source;
    changeEverything (source);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    ZorvaplexAudioProcessor destination;
    destination.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (allRawValues (destination), allRawValues (source));
    EXPECT_NE (allRawValues (destination), allRawValues (ZorvaplexAudioProcessor()));
}

TEST (State, BlobIsTheParameterTreeInJucesBinaryXml)
{
    ZorvaplexAudioProcessor processor;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    ASSERT_GT (blob.getSize(), 8u);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZorvaplexParams");
    EXPECT_EQ (xml->getNumChildElements(), 38);
    EXPECT_EQ (xml->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 8.5);
}

TEST (State, BadBlobsAreIgnored)
{
    ZorvaplexAudioProcessor reference;
    juce::MemoryBlock good;
    reference.getStateInformation (good);

    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs;
    blobs.emplace_back ("empty", juce::MemoryBlock());
    blobs.emplace_back ("eight bytes", juce::MemoryBlock (good.getData(), 8));

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x5a;
    blobs.emplace_back ("wrong magic", wrongMagic);

    auto zeroLength = good;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    blobs.emplace_back ("zero length", zeroLength);

    blobs.emplace_back ("other root", blobFromXml ("<OtherParams><PARAM id=\"drive\" value=\"1.0\"/></OtherParams>"));
    blobs.emplace_back ("text that does not parse", juce::MemoryBlock ("\x56\x43\x32\x21\x05\x00\x00\x00<<<<<", 13));

    std::mt19937 random (1234);
    juce::MemoryBlock noise (512);
    for (size_t i = 0; i < noise.getSize(); ++i)
        static_cast<char*> (noise.getData())[i] = static_cast<char> (random() & 0xff);
    blobs.emplace_back ("random bytes", noise);

    for (const auto& [what, blob] : blobs)
    {
        SCOPED_TRACE (what);
        ZorvaplexAudioProcessor processor;
        setParameter (processor, "drive", 20.0f);
        const auto before = allRawValues (processor);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_EQ (allRawValues (processor), before);
    }

    ZorvaplexAudioProcessor processor;
    processor.setStateInformation (nullptr, 0);
    EXPECT_EQ (allRawValues (processor), allRawValues (reference));
}

TEST (State, RootTagInOtherLetterCaseIsAccepted)
{
    ZorvaplexAudioProcessor processor;
    const auto blob = blobFromXml ("<zorvaplexPARAMS><PARAM id=\"drive\" value=\"3.5\"/></zorvaplexPARAMS>");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 3.5f);
}

TEST (State, MissingParamKeepsCurrentValueAndParamWithoutValueGetsDefault)
{
    ZorvaplexAudioProcessor processor;
    setParameter (processor, "mix", 30.0f);
    setParameter (processor, "amount", 10.0f);

    const auto blob = blobFromXml ("<ZorvaplexParams><PARAM id=\"drive\" value=\"2.0\"/><PARAM id=\"amount\"/></ZorvaplexParams>");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 2.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 30.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "amount"), 62.0f);
}

TEST (State, WorksOnAProcessorThatWasNeverPrepared)
{
    ZorvaplexAudioProcessor source;
    setParameter (source, "xover_hi", 5000.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    ZorvaplexAudioProcessor destination;
    destination.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (rawValue (destination, "xover_hi"), 5000.0f);
}
