#include "PixelText.h"

#include <cmath>

void drawPixelText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                    juce::Justification justification)
{
    // Like Graphics::drawText: nothing at all unless the box itself is non-empty and meets the
    // clip region, even where the glyphs would stick out of the box into it.
    if (text.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, (float) area.getWidth(), true);

    const auto numGlyphs = glyphs.getNumGlyphs();

    if (numGlyphs == 0)
        return;

    glyphs.justifyGlyphs (0, numGlyphs, (float) area.getX(), (float) area.getY(),
                          (float) area.getWidth(), (float) area.getHeight(), justification);

    // Each glyph on its own: JUCE adds the advances up in float fractions of the font height, so
    // after a few glyphs of odd widths the pen drifts off the grid by a fraction of a pixel.
    for (int i = 0; i < numGlyphs; ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        glyph.moveBy (std::round (glyph.getLeft()) - glyph.getLeft(),
                      std::round (glyph.getBaselineY()) - glyph.getBaselineY());
    }

    glyphs.draw (g);
}
