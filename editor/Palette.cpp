/*
 * Holds the values of the shared editor colours and maps a flavour index to its accent colour. Any
 * index outside the five flavours falls back to orange.
 */
#include "Palette.h"

namespace Palette
{
    const juce::Colour ink        { 0xff4a2e1a };
    const juce::Colour cream      { 0xfffff3d6 };
    const juce::Colour paper      { 0xffefe0c8 };
    const juce::Colour leafGreen  { 0xff7ac74f };
    const juce::Colour orange     { 0xfff5a623 };
    const juce::Colour tomato     { 0xffe94f37 };
    const juce::Colour buttonFace { 0xffffe8b0 };
    const juce::Colour boxFace    { 0xfffff8e8 };
    const juce::Colour rule       { 0xffe0c090 };

    const std::array<juce::Colour, 6> knobFillColours {
        juce::Colour { 0xffe53935 },
        juce::Colour { 0xfff5a623 },
        juce::Colour { 0xff8ed06a },
        juce::Colour { 0xfff2c200 },
        juce::Colour { 0xff6d4c41 },
        juce::Colour { 0xffe8a85c },
    };
}

juce::Colour flavourColour (int flavourIndex)
{
    static constexpr juce::uint32 accents[] { 0xffe53935, 0xfff2c200, 0xffe8c86a, 0xffb5651d, 0xffd9381e };

    // The cast turns a negative index into a huge unsigned value. For example, -1 fails the single
    // <= 4 test and gets orange.
    const auto index = static_cast<unsigned int> (flavourIndex);

    if (index <= 4u)
        return juce::Colour { accents[index] };

    return Palette::orange;
}
