// The taste presets and the operations that write them (and the global settings) into the
// parameters. Called on the message thread; each write notifies the host at once.
#include "TastePresets.h"
#include "ZorvaplexAudioProcessor.h"

#include <cmath>

const std::array<TastePreset, 15> tastePresets { {
    //  amount drive  warmth bright thick  output circuit mix
    { 62.0f, 8.5f,  70.0f, 55.0f, 68.0f, 0.0f,  0, 75.0f }, // Ketchup
    { 80.0f, 12.0f, 80.0f, 40.0f, 85.0f, 0.0f,  0, 85.0f },
    { 45.0f, 5.0f,  65.0f, 70.0f, 50.0f, 0.0f,  1, 70.0f },
    { 70.0f, 14.0f, 30.0f, 85.0f, 40.0f, 1.0f,  0, 80.0f }, // Mustard
    { 50.0f, 8.0f,  40.0f, 80.0f, 45.0f, 0.0f,  0, 75.0f },
    { 60.0f, 10.0f, 55.0f, 65.0f, 60.0f, 1.0f,  1, 80.0f },
    { 48.0f, 5.0f,  65.0f, 45.0f, 72.0f, 0.0f,  0, 70.0f }, // Mayo
    { 35.0f, 3.0f,  60.0f, 55.0f, 55.0f, 0.0f,  0, 60.0f },
    { 60.0f, 8.0f,  55.0f, 50.0f, 75.0f, 0.0f,  2, 75.0f },
    { 70.0f, 12.0f, 78.0f, 35.0f, 80.0f, -1.0f, 0, 85.0f }, // BBQ
    { 65.0f, 10.0f, 70.0f, 45.0f, 70.0f, 0.0f,  0, 80.0f },
    { 85.0f, 16.0f, 85.0f, 30.0f, 90.0f, -2.0f, 1, 90.0f },
    { 60.0f, 8.0f,  40.0f, 60.0f, 50.0f, -1.0f, 0, 80.0f }, // Hot Zorva
    { 75.0f, 14.5f, 50.0f, 60.0f, 65.0f, -2.0f, 0, 90.0f },
    { 90.0f, 20.0f, 40.0f, 55.0f, 70.0f, -3.0f, 1, 95.0f },
} };

const std::array<const char*, 8> bandParameterIds { "zorva",  "circuit",    "amount",    "drive",
                                                    "warmth", "brightness", "thickness", "output" };

namespace
{
    constexpr std::uint32_t numFlavours = 5;
    constexpr std::uint32_t numBands = 3;

    juce::String bandPrefix (int band) { return "band" + juce::String (band) + "_"; }

    // Sets a parameter in its own units; an ID that names no parameter is skipped.
    void write (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
    {
        if (auto* parameter = state.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
} // namespace

void ZorvaplexAudioProcessor::applyTaste (int flavour, int variant, const juce::String& prefix)
{
    if (static_cast<std::uint32_t> (flavour) >= numFlavours
        || static_cast<std::uint32_t> (variant) >= static_cast<std::uint32_t> (tastesPerFlavour))
        return;

    const auto& preset = tastePresets[static_cast<size_t> (flavour * tastesPerFlavour + variant)];

    write (apvts, prefix + "amount", preset.amount);
    write (apvts, prefix + "drive", preset.drive);
    write (apvts, prefix + "warmth", preset.warmth);
    write (apvts, prefix + "brightness", preset.brightness);
    write (apvts, prefix + "thickness", preset.thickness);
    write (apvts, prefix + "output", preset.output);

    // There is one mix for all bands, so only a global preset sets it.
    if (prefix.isEmpty())
        write (apvts, "mix", preset.mix);

    write (apvts, prefix + "circuit", static_cast<float> (preset.circuit));
    // The flavour stays as it is: a preset belongs to the flavour it was chosen for.
}

void ZorvaplexAudioProcessor::applyGlobalTaste (int flavour, int variant) { applyTaste (flavour, variant, {}); }

void ZorvaplexAudioProcessor::applyBandTaste (int band, int variant)
{
    if (static_cast<std::uint32_t> (band) >= numBands)
        return;

    applyTaste (getBandFlavour (band), variant, bandPrefix (band));
}

void ZorvaplexAudioProcessor::copyGlobalToBands()
{
    for (int band = 0; band < static_cast<int> (numBands); ++band)
    {
        const auto prefix = bandPrefix (band);

        for (const auto* id : bandParameterIds)
        {
            auto* source = apvts.getParameter (id);
            auto* destination = apvts.getParameter (prefix + id);

            if (source != nullptr && destination != nullptr)
                destination->setValueNotifyingHost (source->getValue());
        }
    }
}

int ZorvaplexAudioProcessor::getBandFlavour (int band) const
{
    if (static_cast<std::uint32_t> (band) >= numBands)
        return 0;

    const auto* flavour = apvts.getRawParameterValue (bandPrefix (band) + "zorva");
    return flavour != nullptr ? static_cast<int> (std::lroundf (flavour->load())) : 0;
}
