#include "PixelText.h"

#include <cmath>

void drawPixelText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                    juce::Justification justification)
{
    if (text.isEmpty() || area.getWidth() <= 0)
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, (float) area.getWidth(), true);

    const auto numGlyphs = glyphs.getNumGlyphs();

    if (numGlyphs == 0)
        return;

    glyphs.justifyGlyphs (0, numGlyphs, (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), justification);

    const auto left = glyphs.getGlyph (0).getLeft();
    glyphs.moveRangeOfGlyphs (0, numGlyphs, std::round (left) - left, 0.0f);
    glyphs.draw (g);
}
