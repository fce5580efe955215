#pragma once

#include <juce_core/juce_core.h>

// How parameter values are written for the host and the editor. The maximum length is ignored:
// texts are never shortened.
namespace valueTexts
{
    juce::String percentToText (float value, int maximumLength);   // "62 %", "62.5 %"
    juce::String decibelsToText (float value, int maximumLength);  // "8.5 dB", "-12.0 dB"
    juce::String hertzToText (float value, int maximumLength);     // "250 Hz"
} // namespace valueTexts
