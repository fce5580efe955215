#include "LookTestSupport.h"
#include "Palette.h"
#include "PixelText.h"
#include "ZorvaLookAndFeel.h"

#include <gtest/gtest.h>

// Lines that mix glyph widths (2, 6, 8 and 12 pixels) make JUCE's float pen drift off the pixel
// grid; drawn through drawPixelText every pixel is still either untouched or fully inked.
TEST (LookPixelText, MixedWidthLinesStayOnThePixelGrid)
{
    ZorvaLookAndFeel lookAndFeel;
    look::ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);

    struct Case { const char* text; juce::Justification justification; juce::Rectangle<int> area; };
    const Case cases[] = {
        { u8"番茄酱  ·  电子管暖染", juce::Justification::centredLeft, { 3, 0, 300, 21 } },
        { u8"干湿比 Mix", juce::Justification::centred, { 0, 0, 301, 23 } },
        { "Mix 12.5 dB |", juce::Justification::centredRight, { 0, 1, 297, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto picture = look::paintImage (320, 24, [&] (juce::Graphics& g)
        {
            g.setColour (Palette::ink);
            g.setFont (ZorvaLookAndFeel::pixelFont());
            drawPixelText (g, juce::String::fromUTF8 (c.text), c.area, c.justification);
        });

        EXPECT_GT (look::countPixels (picture, picture.getBounds(), Palette::ink), 30);
        EXPECT_TRUE (look::otherColours (picture, picture.getBounds(), { look::canvas, Palette::ink }).isEmpty());
    }
}

// A box that is empty or lies outside the clip region gets no text, as with Graphics::drawText,
// even though the centred glyphs of a thin box would reach into the visible part.
TEST (LookPixelText, DrawsWhereGraphicsDrawTextDraws)
{
    ZorvaLookAndFeel lookAndFeel;
    look::ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> area, clip;
        bool draws;
    };

    const Case cases[] {
        { "ordinary box", { 3, 4, 100, 16 }, { 0, 0, 110, 24 }, true },
        { "no height", { 3, 12, 100, 0 }, { 0, 0, 110, 24 }, false },
        { "no width", { 30, 4, 0, 16 }, { 0, 0, 110, 24 }, false },
        { "box just below the clip", { 3, 12, 100, 4 }, { 0, 0, 110, 12 }, false },
        { "box meets the clip by one row", { 3, 11, 100, 4 }, { 0, 0, 110, 12 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        auto paint = [&] (bool pixelText)
        {
            return look::paintImage (110, 24, [&] (juce::Graphics& g)
            {
                g.reduceClipRegion (c.clip);
                g.setColour (Palette::ink);
                g.setFont (ZorvaLookAndFeel::pixelFont());

                if (pixelText)
                    drawPixelText (g, "Tape Mix", c.area, juce::Justification::centred);
                else
                    g.drawText ("Tape Mix", c.area, juce::Justification::centred, true);
            });
        };

        const auto ours = paint (true);
        const auto reference = paint (false);
        const auto inked = [] (const juce::Image& picture)
        {
            return look::countPixels (picture, picture.getBounds(), look::canvas) < 110 * 24;
        };

        EXPECT_EQ (inked (reference), c.draws);
        EXPECT_EQ (inked (ours), c.draws);
    }
}
