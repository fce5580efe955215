/*
 * Checks the embedded resource table against the resource files on disk and against a local model
 * of its name lookup. The expected file list from ResourceNames.h fixes the count and the order.
 * identifierFor derives each resource's identifier from its file name. nameHash reproduces the
 * hash that the lookup compares, so the tests can build other names with the same hash and confirm
 * that the lookup answers them with the same resource.
 */
#include "ResourceNames.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace
{
    // The lookup hash: 31 * hash + each byte taken as a signed char, modulo 2^32.
    std::uint32_t nameHash (const std::string& name)
    {
        std::uint32_t hash = 0;

        for (const char c : name)
            hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (c)));

        return hash;
    }

    std::string identifierFor (const std::string& file)
    {
        std::string id;

        // Dashes are dropped and dots become underscores, so 'logo-hotzorva.png' becomes
        // 'logohotzorva_png'.
        for (const char c : file)
            if (c != '-')
                id += (c == '.' ? '_' : c);

        return id;
    }

    std::vector<std::string> identifiers()
    {
        std::vector<std::string> ids;

        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            ids.emplace_back (BinaryData::namedResourceList[i]);

        return ids;
    }
}

TEST (ResourceUnit, ListsTheThirtySixFilesInOrder)
{
    const auto files = expectedResourceFiles();
    // ASSERT rather than EXPECT: if either count were off, the indexed loop below could read past
    // one of the two lists.
    ASSERT_EQ (BinaryData::namedResourceListSize, 36);
    ASSERT_EQ (files.size(), 36u);

    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ (BinaryData::originalFilenames[i], files[i]) << i;
        // Both names must line up index for index with the expected list, so the test fixes the
        // table's order, not only its contents.
        EXPECT_EQ (BinaryData::namedResourceList[i], identifierFor (files[i])) << i;
    }
}

TEST (ResourceUnit, EveryResourceHoldsTheBytesOfItsFile)
{
    const juce::File dir (ZORVAPLEX_RESOURCE_DIR);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Starts at -1 so that a size the lookup never writes fails the comparison below instead
        // of matching an empty file.
        int size = -1;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        ASSERT_NE (data, nullptr) << BinaryData::namedResourceList[i];

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (dir.getChildFile (BinaryData::originalFilenames[i]).loadFileAsData (onDisk));
        // The sizes are compared first, so memcmp never reads past either buffer.
        ASSERT_EQ (static_cast<size_t> (size), onDisk.getSize()) << BinaryData::originalFilenames[i];
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0) << BinaryData::originalFilenames[i];
    }
}

TEST (ResourceUnit, NamedLookupsReturnTheNamedPointersAndSizes)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("FusionPixel12_ttf", size), BinaryData::FusionPixel12_ttf);
    EXPECT_EQ (size, BinaryData::FusionPixel12_ttfSize);

    EXPECT_EQ (BinaryData::getNamedResource ("logoketchup_png", size), BinaryData::logoketchup_png);
    EXPECT_EQ (size, BinaryData::logoketchup_pngSize);

    EXPECT_EQ (BinaryData::getNamedResource ("knobhotzorvaoutput_png", size), BinaryData::knobhotzorvaoutput_png);
    EXPECT_EQ (size, BinaryData::knobhotzorvaoutput_pngSize);

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("logohotzorva_png"), "logo-hotzorva.png");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("knobketchupamount_png"), "knob-ketchup-amount.png");
}

TEST (ResourceUnit, UnknownNamesGiveNullAndZero)
{
    // Null, the empty name, the wrong case, the original file name and a name lacking the suffix
    // must all miss.
    const char* const names[] { nullptr, "", "FUSIONPIXEL12_TTF", "FusionPixel12.ttf", "logo-ketchup.png", "logoketchup" };

    for (auto* name : names)
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name ? name : "(null)");
        EXPECT_EQ (size, 0) << (name ? name : "(null)");
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr) << (name ? name : "(null)");
    }
}

TEST (ResourceUnit, HashCountsBytesAsSignedChars)
{
    // 'abc' traces as (97 * 31 + 98) * 31 + 99 = 96354.
    EXPECT_EQ (nameHash ("abc"), 96354u);
    EXPECT_EQ (nameHash ("\xC3"), static_cast<std::uint32_t> (-61));
    EXPECT_EQ (nameHash ("a\xC3"), 31u * 97u - 61u);

    const auto ids = identifiers();
    std::set<std::uint32_t> hashes;
    for (const auto& id : ids)
        hashes.insert (nameHash (id));

    EXPECT_EQ (hashes.size(), ids.size()) << "two identifiers share a hash";
}

// The lookup compares hashes, never the names: another name with an identifier's hash finds
// that identifier's resource, also when the hash only matches with bytes counted as signed.
TEST (ResourceUnit, LookupGoesByHashAlone)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const std::string id = BinaryData::namedResourceList[i];
        int expectedSize = 0;
        const auto* expected = BinaryData::getNamedResource (id.c_str(), expectedSize);

        // Raising the first byte by one and lowering the second by 31 keeps the hash.
        auto alias = id;
        // Every later byte multiplies the first byte's share by 31 once more than the second
        // byte's. So one more in the first byte adds exactly what 31 less in the second byte takes
        // away.
        alias[0] = static_cast<char> (alias[0] + 1);
        alias[1] = static_cast<char> (alias[1] - 31);
        ASSERT_EQ (nameHash (alias), nameHash (id));

        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (alias.c_str(), size), expected) << alias;
        EXPECT_EQ (size, expectedSize) << alias;
        // Only the resource lookup is expected to accept the alias; the original-filename lookup
        // must still refuse it.
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (alias.c_str()), nullptr) << alias;

        // A second byte from 0x80 up that only balances the sum when counted as negative.
        const int first = static_cast<unsigned char> (id[0]);
        const int second = static_cast<unsigned char> (id[1]);
        bool tried = false;

        for (int negative = -1; negative >= -128; --negative)
        {
            // A candidate fits when (second - negative) is a multiple of 31 and the raised first
            // byte stays at most 127. For example, a second byte of 111 with -13 gives 124 / 31 =
            // 4, so the first byte rises by four.
            if ((second - negative) % 31 != 0 || first + (second - negative) / 31 > 127)
                continue;

            auto highAlias = id;
            highAlias[0] = static_cast<char> (first + (second - negative) / 31);
            // Stored in a char, the value becomes the byte 256 + negative, for example 0xF3 for
            // -13. Counted unsigned, that byte would not keep the hash.
            highAlias[1] = static_cast<char> (negative);
            ASSERT_EQ (nameHash (highAlias), nameHash (id));

            EXPECT_EQ (BinaryData::getNamedResource (highAlias.c_str(), size), expected) << i;
            EXPECT_EQ (size, expectedSize) << i;
            tried = true;
            break;
        }

        // Fails if no negative value balanced the hash, so no identifier skips the signed case
        // unnoticed.
        EXPECT_TRUE (tried) << id;
    }
}
