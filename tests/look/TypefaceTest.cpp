/*
 * Checks how ZorvaLookAndFeel picks typefaces and fonts. A font with no typeface name maps to
 * pixelTypeface whatever its height or style; a named font gets what LookAndFeel_V4 would give it.
 * Labels and text buttons always get a 12 pixel plain font. When pixelTypeface is null, the
 * look-and-feel falls back to the base class and still draws. The helpers paint a 160 by 24 label
 * on cream, then count the ink rows or compare two pictures pixel by pixel.
 */
#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image paintLabel (const juce::Font& font, const juce::String& text)
    {
        juce::Label label;
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        // The cream background means that only cream and ink should remain once the label is
        // painted.
        label.setColour (juce::Label::backgroundColourId, Palette::cream);
        label.setBounds (0, 0, 160, 24);
        return look::paintComponent (label);
    }

    // Rows of the label that hold text pixels.
    int inkRows (const juce::Image& picture)
    {
        int rows = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            rows += look::countPixels (picture, { 0, y, picture.getWidth(), 1 }, Palette::ink) > 0 ? 1 : 0;

        return rows;
    }

    // Reads b at a's coordinates, so b must be at least as large as a; both pictures here come
    // from paintLabel and are 160 by 24.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (look::argb (a, x, y) != look::argb (b, x, y))
                    return false;

        return true;
    }
}

TEST (LookTypeface, FontsWithoutATypefaceNameGetThePixelTypeface)
{
    ZorvaLookAndFeel lookAndFeel;
    ASSERT_NE (lookAndFeel.pixelTypeface, nullptr);
    EXPECT_TRUE (lookAndFeel.pixelTypeface->getName().isNotEmpty());

    // Height and style play no part.
    for (const auto& font : { juce::Font (12.0f, juce::Font::plain), juce::Font (24.0f, juce::Font::bold),
                              juce::Font (20.0f, juce::Font::bold | juce::Font::italic), juce::Font() })
        EXPECT_EQ (lookAndFeel.getTypefaceForFont (font), lookAndFeel.pixelTypeface) << font.toString();

    // A font that names its own typeface gets what the base class gives it.
    for (auto name : { juce::Font::getDefaultSerifFontName(), juce::Font::getDefaultMonospacedFontName(), juce::String ("DejaVu Sans") })
    {
        const juce::Font named (name, 12.0f, juce::Font::plain);
        const auto typeface = lookAndFeel.getTypefaceForFont (named);
        EXPECT_NE (typeface, lookAndFeel.pixelTypeface) << name;
        // Compared by name, because the expected typeface comes from a separate LookAndFeel_V4
        // object.
        EXPECT_EQ (typeface->getName(), juce::LookAndFeel_V4().getTypefaceForFont (named)->getName()) << name;
    }
}

TEST (LookTypeface, LabelsAndButtonsUseTheTwelvePixelPlainFont)
{
    ZorvaLookAndFeel lookAndFeel;
    juce::Label label;
    label.setFont (juce::Font (20.0f, juce::Font::bold));
    juce::TextButton button;

    // The label's own 20 pixel bold font is ignored.
    EXPECT_EQ (lookAndFeel.getLabelFont (label), juce::Font (12.0f, juce::Font::plain));
    EXPECT_EQ (lookAndFeel.getTextButtonFont (button, 40), juce::Font (12.0f, juce::Font::plain));
}

TEST (LookTypeface, BoldTwentyPixelLabelStillDrawsInThePixelFont)
{
    ZorvaLookAndFeel lookAndFeel;
    look::ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);

    const auto bold = paintLabel (juce::Font (20.0f, juce::Font::bold), "Mix 12 dB");
    const auto plain = paintLabel (juce::Font (12.0f, juce::Font::plain), "Mix 12 dB");

    // Crisp one-colour glyphs no taller than the font's 12 pixels, the same as with the
    // label's font left at 12 pixels plain.
    EXPECT_GT (look::countPixels (bold, { 0, 0, 160, 24 }, Palette::ink), 20);
    EXPECT_TRUE (look::otherColours (bold, { 0, 0, 160, 24 }, { Palette::cream, Palette::ink }).isEmpty());
    // At most 12 of the label's 24 rows hold ink.
    EXPECT_LE (inkRows (bold), 12);
    // Identical pictures show that the label's font size and style make no difference to what is
    // drawn.
    EXPECT_TRUE (samePixels (bold, plain));

    // Text that the editor paints itself with a bold 24-pixel font is in the pixel typeface too.
    EXPECT_EQ (juce::Font (24.0f, juce::Font::bold).getTypefacePtr(), lookAndFeel.pixelTypeface);
}

TEST (LookTypeface, ALookAndFeelWithoutTypefaceFallsBackToTheBaseClass)
{
    ZorvaLookAndFeel lookAndFeel;
    // Clearing the field makes the look-and-feel act as if no pixel typeface were available.
    lookAndFeel.pixelTypeface = nullptr;

    const juce::Font font (12.0f, juce::Font::plain);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (font)->getName(), juce::LookAndFeel_V4().getTypefaceForFont (font)->getName());

    // Labels keep the fixed 12-pixel plain font, and everything still draws.
    juce::Label label;
    label.setFont (juce::Font (20.0f, juce::Font::bold));
    EXPECT_EQ (lookAndFeel.getLabelFont (label), font);

    look::ScopedDefaultLookAndFeel defaultLookAndFeel (lookAndFeel);
    const auto picture = paintLabel (juce::Font (20.0f, juce::Font::bold), "Mix");
    // The label's background pixel is still cream, so painting went ahead without the pixel
    // typeface.
    EXPECT_EQ (look::argb (picture, 1, 1), Palette::cream.getARGB());

    juce::TextButton button ("Mix");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 80, 24);
    // The button's corner pixel is ink rather than canvas, so the button face was drawn.
    EXPECT_EQ (look::argb (look::paintComponent (button), 0, 0), Palette::ink.getARGB());
    button.setLookAndFeel (nullptr);
}
