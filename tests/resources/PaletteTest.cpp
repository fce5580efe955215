#include "Palette.h"

#include <gtest/gtest.h>

#include <climits>

TEST (ResourcePalette, FlavourColourPicksTheAccentOrFallsBackToOrange)
{
    struct Case { int index; juce::uint32 argb; };

    const Case cases[] {
        { 0, 0xffe53935 }, { 1, 0xfff2c200 }, { 2, 0xffe8c86a }, { 3, 0xffb5651d }, { 4, 0xffd9381e },
        { -1, 0xfff5a623 }, { 5, 0xfff5a623 }, { INT_MIN, 0xfff5a623 }, { INT_MAX, 0xfff5a623 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (flavourColour (c.index).getARGB(), c.argb) << "index " << c.index;

    EXPECT_EQ (flavourColour (-1), Palette::orange);
}

TEST (ResourcePalette, EveryColourIsOpaque)
{
    std::vector<juce::Colour> colours { Palette::ink, Palette::cream, Palette::paper,
                                        Palette::leafGreen, Palette::orange, Palette::tomato,
                                        Palette::buttonFace, Palette::boxFace, Palette::rule };

    colours.insert (colours.end(), Palette::knobFillColours.begin(), Palette::knobFillColours.end());

    for (int flavour = -1; flavour <= 5; ++flavour)
        colours.push_back (flavourColour (flavour));

    for (const auto& colour : colours)
        EXPECT_EQ (colour.getAlpha(), 0xff) << colour.toDisplayString (true);
}
