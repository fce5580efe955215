#pragma once

#include <array>

// The values one band is processed with during one block. Every use overwrites the member
// defaults with parameter values first.
struct BandSettings
{
    int flavour = 0;
    int circuit = 0;
    float amount = 62.0f;     // percent
    float drive = 8.0f;       // dB
    float warmth = 60.0f;     // percent
    float brightness = 50.0f; // percent
    float thickness = 60.0f;  // percent
    float output = 0.0f;      // dB
    float mix = 80.0f;        // percent
    float inputGain = 0.0f;   // dB
    bool bypass = false;      // a copy of the switch; no stage reads it
};

// What one channel of one band carries from sample to sample and from block to block.
struct ChannelState
{
    double warmthLowpass = 0.0;
    double brightnessLowpass = 0.0;
    double thicknessLowpass = 0.0;
    double dcPrevInput = 0.0;
    double dcPrevOutput = 0.0;
    double prevInput = 0.0;
    double prevAntiderivative = 0.0;
    float heldSample = 0.0f;
    int holdCount = 0;
};

struct BandProcessor
{
    static constexpr double defaultSampleRate = 48000.0;

    double sampleRate = defaultSampleRate;
    BandSettings settings;
    std::array<ChannelState, 2> channels {};

    // Takes the host's rate (falling back to 48 kHz for a rate that is not positive or not a
    // number) and clears both channel states.
    void prepare (double hostSampleRate) noexcept
    {
        sampleRate = hostSampleRate > 0.0 ? hostSampleRate : defaultSampleRate;
        channels = {};
    }
};
