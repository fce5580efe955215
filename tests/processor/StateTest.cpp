#include "HostileStates.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>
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

namespace
{
    using hostile_states::Outcome;

    void restore (ZorvaplexAudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    // Every parameter a finite number inside its range.
    void expectAllFiniteAndInRange (const ZorvaplexAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto raw = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            EXPECT_TRUE (std::isfinite (raw) && raw >= range.start && raw <= range.end)
                << ranged->getParameterID() << " = " << raw;
            EXPECT_TRUE (std::isfinite (parameter->getValue())) << ranged->getParameterID();
        }
    }

    // Prepares the processor and runs a few blocks of a sine; true when every output sample is
    // finite and the effect changed the signal.
    bool coloursFiniteAudio (ZorvaplexAudioProcessor& processor)
    {
        testing_helpers::prepare (processor, 2, 48000.0, 256);
        testing_helpers::setParameter (processor, "bypass", 0.0f);
        testing_helpers::setParameter (processor, "amount", 100.0f);
        testing_helpers::setParameter (processor, "band0_amount", 100.0f);
        testing_helpers::setParameter (processor, "band1_amount", 100.0f);
        testing_helpers::setParameter (processor, "band2_amount", 100.0f);
        testing_helpers::setParameter (processor, "mix", 100.0f);
        bool finite = true;
        double change = 0.0;

        for (int block = 0; block < 8; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            testing_helpers::fillSine (buffer, 440.0, 48000.0, 0.5f, block * 256);
            const auto dry = buffer;
            testing_helpers::process (processor, buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                {
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
                    change += std::abs (buffer.getSample (ch, i) - dry.getSample (ch, i));
                }
        }

        return finite && change > 1.0;
    }
} // namespace

// The plug-in writes two levels (the root and its PARAM elements); a state nested deeper than the
// bound of 32 levels is refused before JUCE's recursive parser sees it. Without that, the million
// levels run the parser out of stack.
TEST (StateNesting, DeepStatesAreIgnoredWithoutCrashing)
{
    struct Case { int depth; bool accepted; };
    const Case cases[] = { { 3, true }, { 32, true }, { 33, false }, { 100, false }, { 10000, false }, { 1000000, false } };

    for (const auto& c : cases)
    {
        for (const auto closed : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "depth " << c.depth << (closed ? ", closed" : ", never closed"));
            ZorvaplexAudioProcessor processor;
            setParameter (processor, "drive", 20.0f);
            restore (processor, hostile_states::frame (hostile_states::nestedState (c.depth, "3.0", closed)));

            // An unclosed tree does not parse, however shallow.
            EXPECT_FLOAT_EQ (rawValue (processor, "drive"), c.accepted && closed ? 3.0f : 20.0f);
        }
    }
}

TEST (StateNesting, DisguisedDeepNestingIsIgnored)
{
    for (const auto& disguise : hostile_states::disguisedNestings)
    {
        SCOPED_TRACE (disguise.name);
        ZorvaplexAudioProcessor processor;
        setParameter (processor, "drive", 20.0f);
        const auto before = allRawValues (processor);
        restore (processor, hostile_states::frame (disguise.make (1000000)));
        EXPECT_EQ (allRawValues (processor), before);
        EXPECT_TRUE (coloursFiniteAudio (processor));
    }
}

// What JUCE itself writes and what a careful hand edit adds must still load.
TEST (StateNesting, OrdinaryXmlStillLoads)
{
    const char* const texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- saved by hand -->\n<ZorvaplexParams>\r\n"
        "  <PARAM id=\"drive\" value=\"3.0\"/>\n  <PARAM id='mix' value = '40'></PARAM>\n</ZorvaplexParams>\n",
        "<ZorvaplexParams note=\"a &amp; b &lt;&gt; &quot;&apos; &#65;&#x4A;&#x1F600; \xe2\x9c\x93\">"
        "<![CDATA[ <ignored> ]]>text<?pi?><!-- c --><PARAM id=\"drive\" value=\" 3 \"/><PARAM id=\"mix\" value=\"4e1\"/>"
        "</ZorvaplexParams>trailing text JUCE never reads <",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        ZorvaplexAudioProcessor processor;
        restore (processor, hostile_states::frame (text));
        EXPECT_FLOAT_EQ (rawValue (processor, "drive"), 3.0f);
        EXPECT_FLOAT_EQ (rawValue (processor, "mix"), 40.0f);
    }
}

// Damaged text around a good state: a lying length field, truncations and broken UTF-8 are read
// no further than the blob reaches, and nothing that does not parse is taken in.
TEST (StateFraming, LyingLengthsAndBrokenTextAreHandled)
{
    ZorvaplexAudioProcessor source;
    setParameter (source, "drive", 3.0f);
    juce::MemoryBlock good;
    source.getStateInformation (good);
    const auto* bytes = static_cast<const char*> (good.getData());
    const auto size = good.getSize();

    auto withLength = [&] (juce::uint32 length)
    {
        auto blob = good;
        static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return blob;
    };

    struct Case { const char* what; juce::MemoryBlock blob; bool accepted; };
    const Case cases[] = {
        { "length far beyond the blob", withLength (0x7fffffffu), true },
        { "length with the top bit set", withLength (0xfffffff0u), false },
        { "length one byte short", withLength (static_cast<juce::uint32> (size - 10)), true },
        { "blob cut in the middle", juce::MemoryBlock (bytes, size / 2), false },
        { "blob cut before the zero byte", juce::MemoryBlock (bytes, size - 1), true },
        { "zero byte inside the text", [&] { auto b = good; static_cast<char*> (b.getData())[size / 2] = 0; return b; }(), false },
        { "truncated UTF-8 sequence after the root",
          hostile_states::frame ("<ZorvaplexParams><PARAM id=\"drive\" value=\"3.0\"/></ZorvaplexParams>\xf0"), false },
        { "truncated UTF-8 sequence inside the root",
          hostile_states::frame ("<ZorvaplexParams><PARAM id=\"drive\" value=\"3.0\"/>\xf0"), false },
        { "overlong UTF-8 in an attribute",
          hostile_states::frame ("<ZorvaplexParams a=\"\xc0\xbc\"><PARAM id=\"drive\" value=\"3.0\"/></ZorvaplexParams>"), false },
        { "character reference beyond Unicode",
          hostile_states::frame ("<ZorvaplexParams a=\"&#x110000;\"><PARAM id=\"drive\" value=\"3.0\"/></ZorvaplexParams>"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZorvaplexAudioProcessor processor;
        setParameter (processor, "drive", 20.0f);
        restore (processor, c.blob);
        EXPECT_FLOAT_EQ (rawValue (processor, "drive"), c.accepted ? 3.0f : 20.0f);
    }
}

class StateValues : public ::testing::TestWithParam<const char*>
{
};

// A PARAM whose value is not a finite number is taken as a PARAM without a value (the parameter
// gets its default); a finite number outside the range is brought to the nearer end. Every other
// parameter keeps the state's value, and the processor still colours audio.
TEST_P (StateValues, NonFiniteAndOutOfRangeValuesNeverReachTheParameters)
{
    const juce::String id = GetParam();
    ZorvaplexAudioProcessor source;
    changeEverything (source);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto saved = allRawValues (source);

    for (const auto& c : hostile_states::valueCases)
    {
        SCOPED_TRACE (testing::Message() << id << " = \"" << c.text << "\"");
        ZorvaplexAudioProcessor processor;
        restore (processor, hostile_states::withValue (state.getData(), state.getSize(), id, c.text));

        auto* parameter = processor.apvts.getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        const auto expected = c.outcome == Outcome::maximum ? range.end
                            : c.outcome == Outcome::minimum ? range.start
                                                            : range.convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_EQ (rawValue (processor, id), expected);

        const auto values = allRawValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto& other = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (i)])->getParameterID();
            EXPECT_TRUE (other == id || values[i] == saved[i]) << other << " = " << values[i] << ", saved " << saved[i];
        }

        expectAllFiniteAndInRange (processor);
        EXPECT_TRUE (coloursFiniteAudio (processor));
    }
}

INSTANTIATE_TEST_SUITE_P (ChoiceSwitchGainPercentageCrossoverBand, StateValues,
                          ::testing::ValuesIn (hostile_states::valueParameterIds),
                          [] (const ::testing::TestParamInfo<const char*>& parameter) { return std::string (parameter.param); });

// A stored value is read only when the whole text is a plain decimal number, as JUCE writes one:
// blanks around it, a sign, digits with at most one point and an exponent are fine; anything
// before or after it makes the text not a number, and the parameter gets its default, exactly as
// for a word. (JUCE on its own would read "12abc" as 12 and "0x10" as 0.)
TEST (StateValueText, OnlyAWholeDecimalNumberIsRead)
{
    struct Case
    {
        const char* text;
        std::optional<float> value; // nothing: the text is not a number, "mix" gets its default
    };

    const Case cases[] {
        // Numbers.
        { "12", 12.0f },         { " 12", 12.0f },        { "12 ", 12.0f },        { "\t12\r\n", 12.0f },
        { "+12", 12.0f },        { "-0", 0.0f },          { ".5", 0.5f },          { "12.", 12.0f },
        { "1.2e1", 12.0f },      { "1E1", 10.0f },        { "120e-1", 12.0f },     { "0012.50", 12.5f },
        // Numbers beyond the range, brought to its nearer end; too large for a double still has a side.
        { "1e3", 100.0f },       { "-1e3", 0.0f },        { "1e400", 100.0f },     { "-1e400", 0.0f },
        // Text after a number.
        { "12abc", {} },         { "12 abc", {} },        { "1e3x", {} },          { "12%", {} },
        { "1.2.3", {} },         { "1,5", {} },           { "12-", {} },           { "1e", {} },
        { "1e+", {} },           { "12\xc2\xa0", {} },
        // Text before a number, or no number at all.
        { "abc", {} },           { "0x10", {} },          { "x12", {} },           { "--12", {} },
        { "+-12", {} },          { ".", {} },             { "e5", {} },            { "", {} },
        { " ", {} },             { "\xc2\xa0" "12", {} }, { "\xd9\xa1\xd9\xa2", {} }, // no-break space, Arabic-Indic digits
        // Not finite.
        { "nan", {} },           { "NaN", {} },           { "inf", {} },           { "-inf", {} },
        { "Infinity", {} },
    };

    ZorvaplexAudioProcessor source;
    setParameter (source, "mix", 30.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ZorvaplexAudioProcessor fresh;
    const auto defaultMix = rawValue (fresh, "mix");
    ASSERT_NE (defaultMix, 30.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mix = \"" << c.text << "\"");
        ZorvaplexAudioProcessor processor;
        setParameter (processor, "mix", 50.0f);
        restore (processor, hostile_states::withValue (state.getData(), state.getSize(), "mix", juce::String::fromUTF8 (c.text)));
        EXPECT_FLOAT_EQ (rawValue (processor, "mix"), c.value.value_or (defaultMix));
    }
}
