#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws one line of text like Graphics::drawText (with an ellipsis when it does not fit), but
// puts every glyph on the nearest whole pixel. A pixel font only stays crisp on the pixel grid,
// and centring in a box often lands half a pixel off it.
void drawPixelText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                    juce::Justification justification);
