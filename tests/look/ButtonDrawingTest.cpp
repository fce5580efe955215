#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour highlight { 0x80ffffff };
    const juce::Colour toggleOff { 0xfffff0dc };

    constexpr int buttonW = 140, buttonH = 28;

    // The pixel font is the default typeface for the whole fixture, as in the editor.
    class LookButton : public ::testing::Test
    {
    protected:
        LookButton()
        {
            textButton.setLookAndFeel (&lookAndFeel);
            textButton.setBounds (0, 0, buttonW, buttonH);
            toggle.setLookAndFeel (&lookAndFeel);
            toggle.setBounds (0, 0, 96, 24);
        }

        ~LookButton() override
        {
            textButton.setLookAndFeel (nullptr);
            toggle.setLookAndFeel (nullptr);
        }

        juce::Image paintBackground (juce::Colour colour, bool down)
        {
            return look::paintImage (buttonW, buttonH, [&] (juce::Graphics& g)
            {
                lookAndFeel.drawButtonBackground (g, textButton, colour, false, down);
            });
        }

        // Face, highlight strip inside the 2-pixel ink frame, for a button of the given size.
        static void expectFace (const juce::Image& picture, juce::Colour face)
        {
            const auto w = picture.getWidth(), h = picture.getHeight();

            EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, w, 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { 0, h - 2, w, 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, 2, h }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { w - 2, 0, 2, h }, Palette::ink));

            const auto strip = juce::Colour (look::blended (face, highlight));
            EXPECT_TRUE (look::isFilledWith (picture, { 2, 2, w - 4, 2 }, strip));

            EXPECT_EQ (look::argb (picture, 2, 4), face.getARGB());
            EXPECT_EQ (look::argb (picture, w - 3, h - 3), face.getARGB());
        }

        ZorvaLookAndFeel lookAndFeel;
        look::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
        juce::TextButton textButton;
        juce::ToggleButton toggle;
    };
}

TEST_F (LookButton, BackgroundIsFaceStripAndFrame)
{
    const auto face = juce::Colour (0xffe53935);
    expectFace (paintBackground (face, false), face);

    // Pressed, the face darkens a little; hovering changes nothing.
    expectFace (paintBackground (face, true), face.darker (0.08f));

    const auto hovered = look::paintImage (buttonW, buttonH, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawButtonBackground (g, textButton, face, true, false);
    });
    EXPECT_EQ (hovered.getPixelAt (20, 10), face);
}

TEST_F (LookButton, TextColourFollowsThePerceivedBrightnessOfTheFace)
{
    struct Case
    {
        juce::uint32 face;
        juce::Colour text;
    };

    // The five flavour accents, the fallback orange and the idle face.
    const Case cases[] {
        { 0xffe53935, Palette::cream }, // brightness about 0.48
        { 0xfff2c200, Palette::ink },
        { 0xffe8c86a, Palette::ink },
        { 0xffb5651d, Palette::cream },
        { 0xffd9381e, Palette::cream },
        { 0xfff5a623, Palette::ink },
        { 0xffffe8b0, Palette::ink },
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.face));
        const auto face = juce::Colour (c.face);
        const auto otherText = c.text == Palette::ink ? Palette::cream : Palette::ink;

        textButton.setColour (juce::TextButton::buttonColourId, face);
        textButton.setButtonText ("Mix 50%");

        const auto picture = look::paintComponent (textButton);
        const juce::Rectangle<int> inside (2, 4, buttonW - 4, buttonH - 6);

        expectFace (picture, face);
        EXPECT_GT (look::countPixels (picture, inside, c.text), 20);
        EXPECT_EQ (look::countPixels (picture, inside, otherText), 0);
    }
}

TEST_F (LookButton, TextIsCentredOnWholePixels)
{
    // Texts of odd and even widths: centring would put some of them half a pixel off the grid,
    // which blurs a pixel font into in-between colours.
    for (auto text : { "A", "AB", "Mix", "BBQ 1", "Hot Zorva", "ZORVA" })
    {
        SCOPED_TRACE (text);
        textButton.setColour (juce::TextButton::buttonColourId, Palette::buttonFace);
        textButton.setButtonText (text);

        const auto picture = look::paintComponent (textButton);
        const juce::Rectangle<int> inside (2, 4, buttonW - 4, buttonH - 6);
        EXPECT_TRUE (look::otherColours (picture, inside, { Palette::buttonFace, Palette::ink }).isEmpty());

        // Centred: as much face left of the text as right of it, give or take a pixel.
        int left = buttonW, right = -1;

        for (int y = inside.getY(); y < inside.getBottom(); ++y)
        {
            for (int x = inside.getX(); x < inside.getRight(); ++x)
            {
                if (look::argb (picture, x, y) == Palette::ink.getARGB())
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
            }
        }

        ASSERT_GE (right, left);
        EXPECT_LE (std::abs (left - (buttonW - 1 - right)), 2);
    }
}

TEST_F (LookButton, TextColourIgnoresToggleStateAndTextColours)
{
    // The text follows the button colour even while the button is on and its face shows the
    // on colour, and the text colour ids play no part.
    textButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffd9381e));
    textButton.setColour (juce::TextButton::buttonOnColourId, Palette::buttonFace);
    textButton.setColour (juce::TextButton::textColourOnId, juce::Colours::blue);
    textButton.setColour (juce::TextButton::textColourOffId, juce::Colours::blue);
    textButton.setToggleState (true, juce::dontSendNotification);
    textButton.setButtonText ("BBQ");

    const auto picture = look::paintComponent (textButton);
    expectFace (picture, Palette::buttonFace);
    EXPECT_GT (look::countPixels (picture, { 2, 4, buttonW - 4, buttonH - 6 }, Palette::cream), 10);
    EXPECT_TRUE (look::otherColours (picture, { 2, 4, buttonW - 4, buttonH - 6 }, { Palette::buttonFace, Palette::cream }).isEmpty());
}

TEST_F (LookButton, TextButtonUsesThePixelFont)
{
    EXPECT_EQ (lookAndFeel.getTextButtonFont (textButton, 80), juce::Font (12.0f, juce::Font::plain));
}

TEST_F (LookButton, ToggleFaceFollowsTheToggleStateAlone)
{
    toggle.setColour (juce::TextButton::buttonColourId, juce::Colours::blue);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::blue);
    toggle.setButtonText ("ON");

    for (auto on : { true, false })
    {
        SCOPED_TRACE (on);
        toggle.setToggleState (on, juce::dontSendNotification);

        const auto picture = look::paintComponent (toggle);
        const auto face = on ? Palette::leafGreen : toggleOff;

        expectFace (picture, face);

        // Ink text in the middle, no tick box.
        const juce::Rectangle<int> inside (2, 4, 92, 18);
        EXPECT_GT (look::countPixels (picture, inside, Palette::ink), 10);
        EXPECT_TRUE (look::otherColours (picture, inside, { face, Palette::ink }).isEmpty());
    }
}
