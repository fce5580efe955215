#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's shared colours. Colours that only one drawing uses live with that drawing.
namespace Palette
{
    extern const juce::Colour ink;        // outlines, frames, text, drop shadows
    extern const juce::Colour cream;      // editor background, text on dark button faces
    extern const juce::Colour paper;      // unlit dots, slider track, unlit meter segments
    extern const juce::Colour leafGreen;  // face of a toggle that is on
    extern const juce::Colour orange;     // accent of an index that names no flavour
    extern const juce::Colour tomato;     // second header sparkle
    extern const juce::Colour buttonFace; // unselected flavour, taste, band and mode buttons
    extern const juce::Colour boxFace;    // value boxes, slider thumb, combo box, menus, waveform
    extern const juce::Colour rule;       // thin rules and separators

    // Lit-dot colour of each knob: amount, drive, warmth, brightness, thickness, output.
    extern const std::array<juce::Colour, 6> knobFillColours;
}

// Accent colour of a flavour (0 Ketchup … 4 Hot Zorva); any other index gives Palette::orange.
juce::Colour flavourColour (int flavourIndex);
