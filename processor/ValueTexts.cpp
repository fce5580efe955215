/*
 * Formats parameter values as text: percent with no decimals, decibels with one decimal, hertz as
 * a whole number.
 */
#include "ValueTexts.h"

#include <cmath>

namespace valueTexts
{
juce::String percentToText (float value, int)
{
    return juce::String (value, 0) + " %";
}

juce::String decibelsToText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String hertzToText (float value, int)
{
    // Halves round away from zero, so 249.5 gives "250 Hz".
    return juce::String (static_cast<int> (std::lround (value))) + " Hz";
}
} // namespace valueTexts
