/*
 * Pins the palette's shared colours, the per-knob fill colours and flavourColour's choices to
 * exact ARGB values, and checks that all of them are opaque. Every comparison goes through
 * getARGB, so each channel, alpha included, must match.
 */
#include "Palette.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>

// Every shared colour at its exact value: a shade off by one step in any channel is a different
// colour on screen, and the window's look tests find it only where they happen to sample it.
TEST (ResourcePalette, SharedColoursHaveTheirValues)
{
    // Holds a reference, so each case reads the palette's own colour object.
    struct Case { const char* name; const juce::Colour& colour; juce::uint32 argb; };

    const Case cases[] {
        { "ink", Palette::ink, 0xff4a2e1a },
        { "cream", Palette::cream, 0xfffff3d6 },
        { "paper", Palette::paper, 0xffefe0c8 },
        { "leafGreen", Palette::leafGreen, 0xff7ac74f },
        { "orange", Palette::orange, 0xfff5a623 },
        { "tomato", Palette::tomato, 0xffe94f37 },
        { "buttonFace", Palette::buttonFace, 0xffffe8b0 },
        { "boxFace", Palette::boxFace, 0xfffff8e8 },
        { "rule", Palette::rule, 0xffe0c090 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name << " is " << c.colour.toDisplayString (true);

    // Amount, drive, warmth, brightness, thickness, output.
    const juce::uint32 knobFills[] { 0xffe53935, 0xfff5a623, 0xff8ed06a, 0xfff2c200, 0xff6d4c41, 0xffe8a85c };
    // ASSERT stops the loop below from indexing past a shorter list; a longer list fails here as
    // well.
    ASSERT_EQ (Palette::knobFillColours.size(), std::size (knobFills));

    for (size_t knob = 0; knob < std::size (knobFills); ++knob)
        EXPECT_EQ (Palette::knobFillColours[knob].getARGB(), knobFills[knob]) << "knob " << knob;
}

TEST (ResourcePalette, FlavourColourPicksTheAccentOrFallsBackToOrange)
{
    struct Case { int index; juce::uint32 argb; };

    // Indices 0 to 4 pick the five accents. -1, 5 and both ends of the int range check that any
    // index outside 0 to 4 falls back to orange.
    const Case cases[] {
        { 0, 0xffe53935 }, { 1, 0xfff2c200 }, { 2, 0xffe8c86a }, { 3, 0xffb5651d }, { 4, 0xffd9381e },
        { -1, 0xfff5a623 }, { 5, 0xfff5a623 }, { INT_MIN, 0xfff5a623 }, { INT_MAX, 0xfff5a623 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (flavourColour (c.index).getARGB(), c.argb) << "index " << c.index;

    // Compares the Colour objects themselves too, not only their ARGB values.
    EXPECT_EQ (flavourColour (-1), Palette::orange);
}

TEST (ResourcePalette, EveryColourIsOpaque)
{
    std::vector<juce::Colour> colours { Palette::ink, Palette::cream, Palette::paper,
                                        Palette::leafGreen, Palette::orange, Palette::tomato,
                                        Palette::buttonFace, Palette::boxFace, Palette::rule };

    // The knob fills and the flavour colours from -1 to 5, both fallback sides included, join the
    // shared colours so that one loop checks them all.
    colours.insert (colours.end(), Palette::knobFillColours.begin(), Palette::knobFillColours.end());

    for (int flavour = -1; flavour <= 5; ++flavour)
        colours.push_back (flavourColour (flavour));

    for (const auto& colour : colours)
        EXPECT_EQ (colour.getAlpha(), 0xff) << colour.toDisplayString (true);
}
