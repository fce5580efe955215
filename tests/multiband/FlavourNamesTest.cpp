/*
 * Checks the processor's static text lookups for flavour names, descriptions, circuit names and
 * taste names against tables of expected wide strings. Each returned C string is read as UTF-8
 * into a juce::String by text() and compared with a juce::String built from a wide literal, so a
 * wrongly encoded table shows up as inequality. The tables mix valid ids with out-of-range ones:
 * negative, past the end, INT_MIN and INT_MAX. A last test pins one exact byte sequence and checks
 * that no lookup returns null.
 */
#include "ZorvaplexAudioProcessor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{
    using Processor = ZorvaplexAudioProcessor;

    // The texts as the editor turns them into strings. The expectations are wide literals, which
    // the compiler encodes independently of the narrow UTF-8 tables.
    juce::String text (const char* utf8) { return juce::String (juce::CharPointer_UTF8 (utf8)); }

    // One row per flavour id. Ids 0 to 4 expect their own texts; any other id expects the shared
    // fallback names and an empty description.
    struct FlavourCase
    {
        int flavour;
        const wchar_t* english;
        const wchar_t* chinese;
        const wchar_t* description;
    };

    const FlavourCase flavourCases[] = {
        { 0, L"KETCHUP", L"番茄酱", L"电子管暖染" },
        { 1, L"MUSTARD", L"芥末酱", L"明亮冲击" },
        { 2, L"MAYO", L"蛋黄酱", L"顺滑奶油" },
        { 3, L"BBQ", L"烧烤酱", L"烟熏颗粒" },
        { 4, L"HOT ZORVA", L"辣酱", L"激进失真" },
        { 5, L"ZORVA", L"酱料", L"" },
        { 7, L"ZORVA", L"酱料", L"" },
        { -1, L"ZORVA", L"酱料", L"" },
        { INT_MIN, L"ZORVA", L"酱料", L"" },
        { INT_MAX, L"ZORVA", L"酱料", L"" },
    };

    // A flavour id, an index within that flavour and the expected text. Indices 0 to 2 of flavours
    // 0 to 4 have names; index 3, -1 or INT_MAX, or any other flavour, expects an empty string.
    struct PairCase
    {
        int flavour, index;
        const wchar_t* expected;
    };

    const PairCase circuitCases[] = {
        { 0, 0, L"电子管" }, { 0, 1, L"磁带" },   { 0, 2, L"晶体管" },
        { 1, 0, L"FET" },    { 1, 1, L"变压器" }, { 1, 2, L"电子管" },
        { 2, 0, L"软削波" }, { 2, 1, L"光学" },   { 2, 2, L"电子管" },
        { 3, 0, L"磁带" },   { 3, 1, L"Lo-Fi" },  { 3, 2, L"比特破碎" },
        { 4, 0, L"硬削波" }, { 4, 1, L"Fuzz" },   { 4, 2, L"电子管" },
        { 4, 3, L"" },       { 5, 0, L"" },       { 0, -1, L"" },
        { -1, 0, L"" },      { -3, 2, L"" },      { 1, INT_MAX, L"" },
    };

    const PairCase tasteCases[] = {
        { 0, 0, L"经典" }, { 0, 1, L"浓稠" }, { 0, 2, L"微甜" },
        { 1, 0, L"呛鼻" }, { 1, 1, L"清爽" }, { 1, 2, L"蜂蜜芥末" },
        { 2, 0, L"原味" }, { 2, 1, L"轻盈" }, { 2, 2, L"蒜香" },
        { 3, 0, L"烟熏" }, { 3, 1, L"甜辣" }, { 3, 2, L"炭烤" },
        { 4, 0, L"微辣" }, { 4, 1, L"中辣" }, { 4, 2, L"特辣" },
        { 4, 3, L"" },     { 5, 0, L"" },     { 0, -1, L"" },
        { -1, 2, L"" },    { INT_MIN, 0, L"" },
    };
} // namespace

TEST (FlavourNames, FlavourTextsWithTheirFallback)
{
    for (const auto& c : flavourCases)
    {
        SCOPED_TRACE (c.flavour);
        // The fallback rows expect a real name, not an empty string.
        EXPECT_EQ (text (Processor::getFlavourNameEnglish (c.flavour)), juce::String (c.english));
        EXPECT_EQ (text (Processor::getFlavourNameChinese (c.flavour)), juce::String (c.chinese));
        EXPECT_EQ (text (Processor::getFlavourDescription (c.flavour)), juce::String (c.description));
    }
}

TEST (FlavourNames, CircuitNamesAreEmptyOutOfRange)
{
    for (const auto& c : circuitCases)
        EXPECT_EQ (text (Processor::getCircuitName (c.flavour, c.index)), juce::String (c.expected))
            << c.flavour << ", " << c.index;
}

TEST (FlavourNames, TasteNamesAreEmptyOutOfRange)
{
    for (const auto& c : tasteCases)
        EXPECT_EQ (text (Processor::getTasteName (c.flavour, c.index)), juce::String (c.expected))
            << c.flavour << ", " << c.index;
}

TEST (FlavourNames, TextsAreUtf8AndNeverNull)
{
    // 番茄酱 is U+756A U+8304 U+9171.
    EXPECT_STREQ (Processor::getFlavourNameChinese (0), "\xE7\x95\xAA\xE8\x8C\x84\xE9\x85\xB1");

    // Flavours -2 to 6 and indices -1 to 3 run one step past both ends of the valid ranges, so the
    // null checks also cover the fallback paths.
    for (int flavour = -2; flavour <= 6; ++flavour)
    {
        EXPECT_NE (Processor::getFlavourDescription (flavour), nullptr);
        for (int index = -1; index <= 3; ++index)
        {
            EXPECT_NE (Processor::getCircuitName (flavour, index), nullptr);
            EXPECT_NE (Processor::getTasteName (flavour, index), nullptr);
        }
    }
}
