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
