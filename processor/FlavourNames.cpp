// The texts the editor shows for each flavour, its circuits and its taste presets. All UTF-8.
#include "ZorvaplexAudioProcessor.h"

#include <cstdint>

namespace
{
    constexpr std::uint32_t numFlavours = 5;
    constexpr std::uint32_t variantsPerFlavour = 3;

    struct FlavourTexts
    {
        const char* english;
        const char* chinese;
        const char* description;
    };

    constexpr FlavourTexts flavourTexts[numFlavours] = {
        { "KETCHUP", u8"番茄酱", u8"电子管暖染" },
        { "MUSTARD", u8"芥末酱", u8"明亮冲击" },
        { "MAYO", u8"蛋黄酱", u8"顺滑奶油" },
        { "BBQ", u8"烧烤酱", u8"烟熏颗粒" },
        { "HOT ZORVA", u8"辣酱", u8"激进失真" },
    };

    constexpr FlavourTexts fallbackTexts { "ZORVA", u8"酱料", "" };

    // Row flavour × 3 + circuit.
    constexpr const char* circuitNames[numFlavours * variantsPerFlavour] = {
        u8"电子管", u8"磁带", u8"晶体管",
        "FET", u8"变压器", u8"电子管",
        u8"软削波", u8"光学", u8"电子管",
        u8"磁带", "Lo-Fi", u8"比特破碎",
        u8"硬削波", "Fuzz", u8"电子管",
    };

    // Row flavour × 3 + variant, the same rows as the taste preset table.
    constexpr const char* tasteNames[numFlavours * variantsPerFlavour] = {
        u8"经典", u8"浓稠", u8"微甜",
        u8"呛鼻", u8"清爽", u8"蜂蜜芥末",
        u8"原味", u8"轻盈", u8"蒜香",
        u8"烟熏", u8"甜辣", u8"炭烤",
        u8"微辣", u8"中辣", u8"特辣",
    };

    // Indexes are compared as unsigned numbers, so a negative one is out of range like a large one.
    const FlavourTexts& textsFor (int flavour) noexcept
    {
        const auto index = static_cast<std::uint32_t> (flavour);
        return index < numFlavours ? flavourTexts[index] : fallbackTexts;
    }

    const char* lookUp (const char* const* table, int flavour, int second) noexcept
    {
        const auto row = static_cast<std::uint32_t> (flavour);
        const auto column = static_cast<std::uint32_t> (second);

        if (row >= numFlavours || column >= variantsPerFlavour)
            return "";

        return table[row * variantsPerFlavour + column];
    }
} // namespace

const char* ZorvaplexAudioProcessor::getFlavourNameEnglish (int flavour) { return textsFor (flavour).english; }
const char* ZorvaplexAudioProcessor::getFlavourNameChinese (int flavour) { return textsFor (flavour).chinese; }
const char* ZorvaplexAudioProcessor::getFlavourDescription (int flavour) { return textsFor (flavour).description; }

const char* ZorvaplexAudioProcessor::getCircuitName (int flavour, int circuit)
{
    return lookUp (circuitNames, flavour, circuit);
}

const char* ZorvaplexAudioProcessor::getTasteName (int flavour, int variant)
{
    return lookUp (tasteNames, flavour, variant);
}
