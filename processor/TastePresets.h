#pragma once

#include <array>
#include <cstdint>

// One taste preset: the six knobs and the circuit of a flavour, and the mix used when the preset
// is applied to the global settings.
struct TastePreset
{
    float amount;     // percent
    float drive;      // dB
    float warmth;     // percent
    float brightness; // percent
    float thickness;  // percent
    float output;     // dB
    std::int32_t circuit;
    float mix;        // percent
};

constexpr int tastesPerFlavour = 3;

// Row flavour × 3 + variant, for the flavours 0 … 4.
extern const std::array<TastePreset, 15> tastePresets;

// The parameters that exist once globally and once per band, as "band<k>_<id>".
extern const std::array<const char*, 8> bandParameterIds;
