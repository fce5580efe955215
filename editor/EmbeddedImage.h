#pragma once

#include <juce_graphics/juce_graphics.h>

// A PNG compiled into the plug-in (a BinaryData pointer and its size).
struct EmbeddedImage
{
    const char* data;
    int size;

    // Decoded once and shared through JUCE's image cache; an invalid image when it does not decode.
    juce::Image load() const { return juce::ImageCache::getFromMemory (data, size); }
};
