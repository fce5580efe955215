// What the window draws under its children: background, header, colour meter, knob marks and
// rules. Integer rectangles, one scaled image and three lines of text, nothing anti-aliased.
#include "ZorvaplexAudioProcessorEditor.h"

#include "Palette.h"
#include "PixelText.h"

namespace
{
    const juce::Colour dotColour { 0x12000000 };
    const juce::Colour subtitleColour { 0xffa06a35 };

    constexpr int meterSegments = 128;

    // Left edge of meter segment i: 713 pixels shared out over 128 segments, so that they touch
    // or leave a one-pixel gap and the last one ends at the frame's inner edge.
    int segmentX (int i)
    {
        return 24 + (int) ((float) i * 5.5703125f);
    }

    void paintBackground (juce::Graphics& g)
    {
        g.fillAll (Palette::cream);

        g.setColour (dotColour);

        for (int y = 10; y <= 586; y += 24)
            for (int x = 10; x <= 754; x += 24)
                g.fillRect (x, y, 2, 2);

        g.setColour (Palette::ink);
        g.drawRect (0, 0, ZorvaplexAudioProcessorEditor::windowWidth, ZorvaplexAudioProcessorEditor::windowHeight, 2);
    }

    void paintMeter (juce::Graphics& g, float meter, juce::Colour accent)
    {
        g.setColour (Palette::ink);
        g.drawRect (22, 144, 716, 22, 2);

        const auto clamped = meter < 0.0f ? 0.0f : (meter > 1.0f ? 1.0f : meter);
        const auto lit = juce::roundToInt (clamped * (float) meterSegments); // halves go to even

        // All segments of one colour in one pass, then the highlight strips of the lit ones.
        g.setColour (accent);

        for (int i = 0; i < lit; ++i)
            g.fillRect (segmentX (i), 146, 5, 18);

        g.setColour (Palette::paper);

        for (int i = lit; i < meterSegments; ++i)
            g.fillRect (segmentX (i), 146, 5, 18);

        g.setColour (accent.brighter (0.35f));

        for (int i = 0; i < lit; ++i)
            g.fillRect (segmentX (i), 146, 5, 2);
    }

    void paintRules (juce::Graphics& g)
    {
        for (int k = 0; k < ZorvaplexAudioProcessorEditor::numKnobs; ++k)
        {
            g.setColour (Palette::knobFillColours[(size_t) k]);
            g.fillRect (70 + 122 * k, 470, 24, 2);
        }

        g.setColour (Palette::rule);

        for (const auto y : { 488, 544 })
            for (int x = 24; x < 736; x += 10)
                g.fillRect (x, y, 4, 1);
    }
}

void ZorvaplexAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto flavour = shownFlavour > 0 ? shownFlavour : 0;
    const auto accent = flavourColour (flavour);

    paintBackground (g);

    // The current colour is the opaque ink here, so the logo is drawn at full opacity.
    if ((size_t) flavour < flavourLogos.size() && flavourLogos[(size_t) flavour].isValid())
    {
        const auto& logo = flavourLogos[(size_t) flavour];
        g.drawImage (logo, 16, 12, 64, 64, 0, 0, logo.getWidth(), logo.getHeight());
    }

    // Fonts that name no typeface: the default look-and-feel gives them the pixel typeface.
    // Text goes through drawPixelText, which lays it out like Graphics::drawText but keeps every
    // glyph on the pixel grid.
    const auto title = juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourNameEnglish (flavour));
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.setColour (accent.darker (0.45f));
    drawPixelText (g, title, { 94, 18, 340, 34 }, juce::Justification::centredLeft);
    g.setColour (Palette::ink);
    drawPixelText (g, title, { 92, 16, 340, 34 }, juce::Justification::centredLeft);

    const auto subtitle = juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourNameChinese (flavour))
                        + juce::String::fromUTF8 (u8"  ·  ")
                        + juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourDescription (flavour));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.setColour (subtitleColour);
    drawPixelText (g, subtitle, { 94, 52, 340, 16 }, juce::Justification::centredLeft);

    g.setColour (accent);
    g.fillRect (351, 25, 2, 11);
    g.fillRect (347, 29, 11, 2);

    g.setColour (Palette::tomato);
    g.fillRect (371, 53, 2, 7);
    g.fillRect (369, 55, 7, 2);

    paintMeter (g, smoothedColourMeter, accent);
    paintRules (g);
}
