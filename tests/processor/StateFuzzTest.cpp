// Restores thousands of damaged copies of a real saved state into one processor: flipped bits and
// bytes, truncations, length fields that lie, duplicated and deleted PARAM elements, deep nesting,
// very long attribute texts, binary attributes, stray markup, odd values and JUCE's VST3 trailer
// with lying lengths. Nothing may crash, stall or allocate beyond what the blob's length could
// need, every parameter must stay finite and inside its range, and the processor must still colour
// audio afterwards.
//
// The run is seeded, so a failure replays. ZORVAPLEX_FUZZ_BLOBS sets the number of blobs (for a long
// run by hand) and ZORVAPLEX_FUZZ_SEED the seed.
#include "AllocationCounter.h"
#include "HostileStates.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
    long long environmentNumber (const char* name, long long fallback)
    {
        const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
        return text.isEmpty() ? fallback : text.getLargeIntValue();
    }

    class Mutator
    {
    public:
        Mutator (std::string validText, std::uint64_t seed) : text (std::move (validText)), random (seed)
        {
            for (auto at = text.find ("<PARAM"); at != std::string::npos; at = text.find ("<PARAM", at + 1))
                params.push_back ({ at, text.find ("/>", at) + 2 - at });
        }

        juce::MemoryBlock next()
        {
            auto xml = text;
            const auto textMutations = pick (0, 3);

            for (int i = 0; i < textMutations; ++i)
                mutateText (xml);

            auto blob = hostile_states::frame (xml);
            const auto byteMutations = textMutations == 0 ? pick (1, 3) : pick (0, 1);

            for (int i = 0; i < byteMutations; ++i)
                mutateBytes (blob);

            return blob;
        }

    private:
        int pick (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        size_t pickIndex (size_t size) { return size == 0 ? 0 : std::uniform_int_distribution<size_t> (0, size - 1) (random); }

        size_t somePosition (const std::string& s) { return pickIndex (s.size() + 1); }

        // The position of some '<' in the text, or any position when there is none.
        size_t someTagStart (const std::string& s)
        {
            const auto from = somePosition (s);
            const auto at = s.find ('<', from);
            return at == std::string::npos ? s.size() : at;
        }

        std::string someValueText()
        {
            static const char* const texts[] = { "nan", "NaN", "inf", "-inf", "Infinity", "1e39", "-1e39", "1e400", "abc",
                                                 "", " ", "-0", "1e-45", "0x10", "12abc", "+5", ".5", "5.", "1e", "--1",
                                                 "4294967296", "&#48;", "&amp;", "\xef\xbc\x91", "3.0", "0.5" };
            return texts[pickIndex (std::size (texts))];
        }

        void mutateText (std::string& xml)
        {
            switch (pick (0, 10))
            {
                case 0: // duplicate a PARAM element somewhere between elements
                {
                    const auto& param = params[pickIndex (params.size())];
                    xml.insert (std::min (someTagStart (xml), xml.size()), text.substr (param.first, param.second));
                    break;
                }
                case 1: // delete a PARAM element
                {
                    const auto at = xml.find ("<PARAM", somePosition (xml));
                    const auto end = at == std::string::npos ? at : xml.find ("/>", at);
                    if (end != std::string::npos)
                        xml.erase (at, end + 2 - at);
                    break;
                }
                case 2: // nest elements, closed or not, mostly shallow and now and then very deep
                {
                    const auto depth = pick (0, 9) == 0 ? pick (1, 200000) : pick (1, 40);
                    auto nest = hostile_states::repeat ("<n>", depth);
                    if (pick (0, 1) == 0)
                        nest += hostile_states::repeat ("</n>", depth);
                    xml.insert (someTagStart (xml), nest);
                    break;
                }
                case 3: // a very long attribute text
                {
                    const auto at = xml.find ("value=\"", somePosition (xml));
                    if (at != std::string::npos)
                        xml.insert (at + 7, std::string (static_cast<size_t> (pick (1000, 200000)), pick (0, 1) == 0 ? '9' : 'x'));
                    break;
                }
                case 4: // an odd value text
                {
                    const auto at = xml.find ("value=\"", somePosition (xml));
                    const auto end = at == std::string::npos ? at : xml.find ('"', at + 7);
                    if (end != std::string::npos)
                        xml.replace (at + 7, end - at - 7, someValueText());
                    break;
                }
                case 5: // stray markup
                {
                    static const char* const pieces[] = { "<", ">", "/>", "</", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "&",
                                                          "&#", "&#x110000;", "&unknown;", "\"", "'", "=", "<!DOCTYPE x [<!ENTITY a \"&xa;\">]>",
                                                          "&a;", "\xc0\xbc", "\xf0", "\xed\xa0\x80", "\r\n", "\0" };
                    const std::string piece (pieces[pickIndex (std::size (pieces))]);
                    xml.insert (somePosition (xml), piece.empty() ? std::string (1, '\0') : piece);
                    break;
                }
                case 6: // another root name, or another case of it
                {
                    const auto at = xml.find ("ZorvaplexParams");
                    if (at != std::string::npos)
                    {
                        auto& letter = xml[at + pickIndex (15)];
                        letter = static_cast<char> (letter ^ (pick (0, 1) == 0 ? 0x20 : 0x01));
                    }
                    break;
                }
                case 7: // a PARAM for another or an unknown parameter
                {
                    const auto at = xml.find ("id=\"", somePosition (xml));
                    if (at != std::string::npos)
                        xml.insert (at + 4, pick (0, 1) == 0 ? "band" : "x");
                    break;
                }
                case 8: // cut the text
                    xml.resize (somePosition (xml));
                    break;
                case 9: // a binary attribute, whose text names the size of its data
                {
                    static const char* const sizes[] = { "-1", "0", "4", "3000000000", "2000000000", "99999999999999999999" };
                    const auto at = xml.find (" id=\"", somePosition (xml));
                    if (at != std::string::npos)
                        xml.insert (at, std::string (" base64:") + (pick (0, 1) == 0 ? "value" : "x") + "=\""
                                            + sizes[pickIndex (std::size (sizes))] + ".AAAA\"");
                    break;
                }
                default: // copy a stretch of the text elsewhere
                {
                    const auto from = somePosition (xml);
                    const auto length = std::min (xml.size() - from, static_cast<size_t> (pick (1, 300)));
                    xml.insert (somePosition (xml), xml.substr (from, length));
                    break;
                }
            }
        }

        void mutateBytes (juce::MemoryBlock& blob)
        {
            auto* bytes = static_cast<unsigned char*> (blob.getData());
            const auto size = blob.getSize();

            if (size < 8)
                return;

            switch (pick (0, 5))
            {
                case 0: // flip bits
                    for (int i = pick (1, 8); --i >= 0;)
                        bytes[pickIndex (size)] ^= static_cast<unsigned char> (1u << pick (0, 7));
                    break;
                case 1: // overwrite bytes
                    for (int i = pick (1, 8); --i >= 0;)
                        bytes[pickIndex (size)] = static_cast<unsigned char> (pick (0, 255));
                    break;
                case 2: // a length field that lies
                {
                    const juce::uint32 lengths[] = { 0u, 1u, static_cast<juce::uint32> (size), static_cast<juce::uint32> (size - 10),
                                                     static_cast<juce::uint32> (size + 1000), 0x7fffffffu, 0x80000000u, 0xffffffffu,
                                                     static_cast<juce::uint32> (random()) };
                    const auto length = lengths[pickIndex (std::size (lengths))];
                    std::memcpy (bytes + 4, &length, 4);
                    break;
                }
                case 3: // truncate, the frame included
                    blob.setSize (pickIndex (size + 1));
                    break;
                case 4: // the trailer JUCE's VST3 client appends, with a length that may lie
                {
                    const juce::uint64 lengths[] = { 0u, 1u, size, size + 1, juce::uint64 (1) << 20, juce::uint64 (1) << 30,
                                                     ~juce::uint64 (0) - 22, ~juce::uint64 (0), random() };
                    blob = hostile_states::withPrivateDataTrailer (blob, {}, lengths[pickIndex (std::size (lengths))]);
                    break;
                }
                default: // append junk
                {
                    const auto extra = static_cast<size_t> (pick (1, 64));
                    blob.ensureSize (size + extra);
                    for (size_t i = 0; i < extra; ++i)
                        static_cast<unsigned char*> (blob.getData())[size + i] = static_cast<unsigned char> (pick (0, 255));
                    break;
                }
            }
        }

        std::string text;
        std::mt19937_64 random;
        std::vector<std::pair<size_t, size_t>> params; // start and length of every PARAM element
    };

    // Generous bounds that only a fault reaches: a state that stalls the host's message thread, or
    // an allocation far beyond what the text of the state could need.
    constexpr double stallSeconds = 1.0;

    size_t allocationBound (const juce::MemoryBlock& blob) { return 64 * blob.getSize() + 16 * 1024 * 1024; }

    bool allParametersFiniteAndInRange (const ZorvaplexAudioProcessor& processor, juce::String& offender)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto raw = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
            const auto& range = ranged->getNormalisableRange();
            const auto normalised = parameter->getValue();

            if (! (std::isfinite (raw) && raw >= range.start && raw <= range.end && normalised >= 0.0f && normalised <= 1.0f))
            {
                offender = ranged->getParameterID() + " = " + juce::String (raw);
                return false;
            }
        }

        return true;
    }

    // One block of a sine through the processor; the summed change to the signal, or NaN when an
    // output sample is not finite.
    double processSine (ZorvaplexAudioProcessor& processor, int blockIndex)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        testing_helpers::fillSine (buffer, 440.0, 48000.0, 0.5f, blockIndex * 256);
        const auto dry = buffer;
        testing_helpers::process (processor, buffer);
        double change = 0.0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return std::nan ("");
                change += std::abs (buffer.getSample (ch, i) - dry.getSample (ch, i));
            }

        return change;
    }
} // namespace

TEST (StateFuzz, DamagedStatesNeverCrashOrLeaveAParameterOutsideItsRange)
{
    const auto count = environmentNumber ("ZORVAPLEX_FUZZ_BLOBS", 20000);
    const auto seed = static_cast<std::uint64_t> (environmentNumber ("ZORVAPLEX_FUZZ_SEED", 20261214));

    ZorvaplexAudioProcessor source;
    int index = 0;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (static_cast<float> ((index++ * 5 + 2) % 13) / 13.0f);
    testing_helpers::setParameter (source, "bypass", 0.0f);

    juce::MemoryBlock valid;
    source.getStateInformation (valid);
    Mutator mutator (std::string (static_cast<const char*> (valid.getData()) + 8, valid.getSize() - 9), seed);

    ZorvaplexAudioProcessor processor;
    testing_helpers::prepare (processor, 2, 48000.0, 256);
    const auto started = std::chrono::steady_clock::now();
    double slowestSeconds = 0.0;
    size_t largestAllocation = 0;

    for (long long i = 0; i < count; ++i)
    {
        const auto blob = mutator.next();
        const auto blobStarted = std::chrono::steady_clock::now();
        {
            ScopedAllocationCount allocations;
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
            largestAllocation = std::max (largestAllocation, allocations.largestAllocation());

            // Reading the state allocates by the length of its text, never by a number it names.
            ASSERT_LT (allocations.largestAllocation(), allocationBound (blob))
                << "blob " << i << " of seed " << seed << " (" << blob.getSize() << " bytes)";
        }
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - blobStarted).count();
        slowestSeconds = std::max (slowestSeconds, seconds);
        ASSERT_LT (seconds, stallSeconds) << "blob " << i << " of seed " << seed;

        juce::String offender;
        ASSERT_TRUE (allParametersFiniteAndInRange (processor, offender))
            << "blob " << i << " of seed " << seed << " left " << offender;

        if (i % 500 == 0)
        {
            ASSERT_FALSE (std::isnan (processSine (processor, static_cast<int> (i / 500)))) << "after blob " << i << " of seed " << seed;
        }
    }

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::cout << count << " damaged states restored in " << seconds << " s (seed " << seed << "); the slowest took "
              << slowestSeconds * 1000.0 << " ms, the largest single allocation was " << largestAllocation << " bytes" << std::endl;

    // The same processor takes a good state again and colours audio with it.
    processor.setStateInformation (valid.getData(), static_cast<int> (valid.getSize()));
    testing_helpers::setParameter (processor, "amount", 100.0f);
    testing_helpers::setParameter (processor, "mix", 100.0f);
    testing_helpers::setParameter (processor, "multiband", 0.0f);
    double change = 0.0;
    for (int block = 0; block < 8; ++block)
        change += processSine (processor, block);
    EXPECT_GT (change, 1.0);
}
