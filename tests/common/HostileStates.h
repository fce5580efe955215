#pragma once

// Saved states that a damaged file, a hand edit or an attacker could hand to setStateInformation,
// shared by the processor tests and the test that loads the built plug-in. Only JUCE is needed.
#include <juce_core/juce_core.h>

#include <string>

namespace hostile_states
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    // JUCE's binary XML framing (magic number, text length, text, zero byte) around any text.
    inline juce::MemoryBlock frame (const std::string& text)
    {
        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream out (block, false);
            out.writeInt (static_cast<int> (binaryXmlMagic));
            out.writeInt (static_cast<int> (text.size()));
            out.write (text.data(), text.size());
            out.writeByte (0);
        }
        return block;
    }

    inline std::string repeat (const std::string& piece, int times)
    {
        std::string text;
        text.reserve (piece.size() * static_cast<size_t> (times));
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    // A state that sets "drive" and then nests elements until the tree is `depth` levels deep (the
    // root is level 1). Unclosed, the nesting simply runs to the end of the text.
    inline std::string nestedState (int depth, const char* drive, bool closed = true)
    {
        const auto levels = depth - 1;
        std::string text = "<ZorvaplexParams><PARAM id=\"drive\" value=\"" + std::string (drive) + "\"/>";
        text += repeat ("<n>", levels);
        if (closed)
            text += repeat ("</n>", levels) + "</ZorvaplexParams>";
        return text;
    }

    // Deep nestings dressed up so that a scanner that does not read the text the way JUCE's parser
    // does would see a shallow document.
    struct DisguisedNesting
    {
        const char* name;
        std::string (*make) (int depth);
    };

    inline const DisguisedNesting disguisedNestings[] = {
        { "'/>' inside attribute values",
          [] (int depth) { return "<ZorvaplexParams>" + repeat ("<n a=\"/>\" b='/>'>", depth); } },
        { "close tags inside comments",
          [] (int depth) { return "<ZorvaplexParams>" + repeat ("<n><!-- </n> -->", depth); } },
        { "close tags inside CDATA",
          [] (int depth) { return "<ZorvaplexParams>" + repeat ("<n><![CDATA[</n>]]>", depth); } },
        { "markup inside an unknown entity",
          [] (int depth) { return "<ZorvaplexParams>&" + repeat ("<n>", depth) + ";</ZorvaplexParams>"; } },
        { "'<' as an overlong UTF-8 sequence",
          [] (int depth) { return "<ZorvaplexParams>" + repeat ("\xc0\xbcn>", depth); } },
        // JUCE expands "&xa;" of this definition as "&a;" again, without end.
        { "an entity that refers to itself",
          [] (int) { return std::string ("<!DOCTYPE ZorvaplexParams [<!ENTITY a \"&xa;\">]><ZorvaplexParams>&a;</ZorvaplexParams>"); } },
    };

    // Value texts that a PARAM element may carry, and what becomes of the parameter.
    enum class Outcome
    {
        defaultValue, // not a finite number: as if the PARAM had no value
        maximum,      // a finite number above the range
        minimum       // a finite number below the range
    };

    struct ValueCase
    {
        const char* text;
        Outcome outcome;
    };

    inline const ValueCase valueCases[] = {
        { "nan", Outcome::defaultValue },  { "inf", Outcome::defaultValue },  { "-inf", Outcome::defaultValue },
        { "1e39", Outcome::maximum },      { "-1e39", Outcome::minimum },     { "abc", Outcome::defaultValue },
        { "", Outcome::defaultValue },
    };

    // A choice, a switch, a gain, a percentage, a crossover and a band parameter.
    inline const char* const valueParameterIds[] = { "zorva", "multiband", "input_gain", "mix", "xover_lo", "band2_drive" };

    // States with binary attributes, which JUCE's ValueTree::fromXml decodes into memory sized by
    // the number before the dot. The plug-in never writes one, so each is refused as a whole: none
    // sets "drive" to 3.
    struct BinaryAttributeState
    {
        const char* name;
        const char* text;
    };

    inline const BinaryAttributeState binaryAttributeStates[] = {
        { "a negative size", "<ZorvaplexParams><PARAM id=\"drive\" base64:value=\"-1.AAAA\"/></ZorvaplexParams>" },
        { "a size beyond 32 bits", "<ZorvaplexParams><PARAM id=\"drive\" base64:value=\"3000000000.AAAA\"/></ZorvaplexParams>" },
        { "a size of 2 GB", "<ZorvaplexParams><PARAM id=\"drive\" base64:value=\"2000000000.AAAA\"/></ZorvaplexParams>" },
        { "an honest small size", "<ZorvaplexParams><PARAM id=\"drive\" value=\"3.0\" base64:extra=\"3.AAAA\"/></ZorvaplexParams>" },
        { "on the root element",
          "<ZorvaplexParams base64:x=\"2000000000.AAAA\"><PARAM id=\"drive\" value=\"3.0\"/></ZorvaplexParams>" },
        { "after an ordinary attribute, in single quotes",
          "<ZorvaplexParams><PARAM id=\"drive\" value=\"3.0\" base64:value='-1.AAAA'/></ZorvaplexParams>" },
    };

    // JUCE's VST3 client ends the component state with a trailer: a zero uint64, private data, the
    // private data's length as a little-endian uint64 and the text "JUCEPrivateData". This appends
    // such a trailer to a state, with the given private data and a length that may lie.
    inline juce::MemoryBlock withPrivateDataTrailer (const juce::MemoryBlock& state, const juce::MemoryBlock& privateData,
                                                     juce::uint64 claimedLength)
    {
        juce::MemoryBlock block (state);
        juce::MemoryOutputStream out (block, true);
        out.writeInt64 (0);
        out.write (privateData.getData(), privateData.getSize());
        out.writeInt64 (static_cast<juce::int64> (claimedLength));
        out << "JUCEPrivateData";
        out.flush();
        return block;
    }

    // The same binary state with one PARAM's value attribute replaced by the text. Whatever follows
    // the XML in the blob is left out.
    inline juce::MemoryBlock withValue (const void* state, size_t size, const juce::String& id, const juce::String& text)
    {
        const auto* bytes = static_cast<const char*> (state);
        const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
        jassert (size > 8 && static_cast<size_t> (length) <= size - 8);
        juce::ignoreUnused (size);
        auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
        jassert (xml != nullptr);

        for (auto* param : xml->getChildIterator())
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", text);

        return frame (xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString());
    }
} // namespace hostile_states
