// The rotary knob of ZorvaLookAndFeel: flavour artwork, a ring of 40 dots, pointer and hub.

#include "ZorvaLookAndFeel.h"

#include "Palette.h"

#include <cmath>

namespace
{
    constexpr int numDots = 40;
    constexpr int dotRadius = 46; // distance of the dot centres and of the pointer from the centre
    constexpr int imageSize = 96;

    // A filled disc of one-pixel rows: row i of -r..r is 2w + 1 pixels wide with
    // w = floor (sqrt ((r - i) * (r + i))).
    void fillPixelDisc (juce::Graphics& g, int centreX, int centreY, int radius)
    {
        for (int i = -radius; i <= radius; ++i)
        {
            const auto w = (int) std::sqrt ((double) ((radius - i) * (radius + i)));
            g.fillRect (centreX - w, centreY + i, 2 * w + 1, 1);
        }
    }

    // The dots run clockwise from the top. The 31 from 225 degrees over the top to 135 degrees
    // form the value arc and light one after another; the 9 at the bottom never light.
    bool isDotLit (int dot, float pos)
    {
        const auto degrees = (float) dot * 360.0f / (float) numDots;

        if (degrees >= 225.0f)
            return pos >= (degrees - 225.0f) / 270.0f;

        if (degrees <= 135.0f)
            return pos >= (degrees + 135.0f) / 270.0f;

        return false;
    }
}

void ZorvaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float pos, float rotaryStartAngle, float rotaryEndAngle,
                                         juce::Slider& slider)
{
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto knob = slider.getName().getIntValue();
    const auto flavourIndex = flavour.load();

    juce::Image image;

    if ((unsigned int) flavourIndex < (unsigned int) numFlavours && (unsigned int) knob < (unsigned int) numKnobs)
        image = knobImages[(size_t) (numKnobs * flavourIndex + knob)];

    const auto cx = x + width / 2;
    const auto cy = y + height / 2;

    if (image.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImage (image, cx - imageSize / 2, cy - imageSize / 2, imageSize, imageSize,
                     0, 0, image.getWidth(), image.getHeight(), false);
    }

    for (int i = 0; i < numDots; ++i)
    {
        const auto angle = (float) i * 6.2831855f / (float) numDots;

        g.setColour (isDotLit (i, pos) ? fill : Palette::paper);
        g.fillRect (cx + juce::roundToInt (std::sin (angle) * (float) dotRadius) - 2,
                    cy - juce::roundToInt (std::cos (angle) * (float) dotRadius) - 2, 4, 4);
    }

    const auto pointerAngle = rotaryStartAngle + pos * (rotaryEndAngle - rotaryStartAngle);
    const auto px = cx + juce::roundToInt (std::sin (pointerAngle) * (float) dotRadius);
    const auto py = cy - juce::roundToInt (std::cos (pointerAngle) * (float) dotRadius);

    g.setColour (Palette::ink);
    fillPixelDisc (g, px, py, 6);
    g.setColour (juce::Colours::white);
    fillPixelDisc (g, px, py, 4);

    g.setColour (Palette::ink);
    fillPixelDisc (g, cx, cy, 5);
    g.setColour (juce::Colours::white);
    fillPixelDisc (g, cx, cy, 3);
}
