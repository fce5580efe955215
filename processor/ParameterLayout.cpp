/*
 * Builds the processor's parameter layout. It creates the effect-wide Zorva and Circuit choices,
 * the six knobs, Mix, Input Gain, the Bypass and Multiband switches and two crossover frequencies.
 * Then each of three bands gets its own two choices and its own copy of the six knobs, 38
 * parameters in all. Small factories stamp every ID with the same version. Knobs step by 0.1 and
 * crossovers by whole hertz, each shown through a valueTexts function.
 */
#include "ZorvaplexAudioProcessor.h"
#include "ValueTexts.h"

namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
    using Parameters = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;
    using TextFunction = std::function<juce::String (float, int)>;

    // The version given to every ParameterID built below.
    constexpr int parameterVersion = 1;

    // A choice parameter's value is an index into its list, so bandFlavourDefaults below picks
    // from these entries: index 4 is "Hot Zorva".
    const juce::StringArray flavourItems { "Ketchup", "Mustard", "Mayo", "BBQ", "Hot Zorva" };
    const juce::StringArray circuitItems { "1", "2", "3" };

    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, const juce::String& name,
                                                           float minimum, float maximum, float step,
                                                           float defaultValue, const juce::String& label,
                                                           const TextFunction& toText)
    {
        // A linear range (skew 1) snapped to the step. Drive, for example, runs 0 to 24 in 0.1
        // steps, which gives 241 values. Its text comes from toText, not from the default
        // formatting.
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, parameterVersion }, name,
            juce::NormalisableRange<float> (minimum, maximum, step, 1.0f, false), defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (toText));
    }

    std::unique_ptr<juce::RangedAudioParameter> makeChoice (const juce::String& id, const juce::String& name,
                                                            const juce::StringArray& items, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, parameterVersion },
                                                             name, items, defaultIndex);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const juce::String& id, const juce::String& name)
    {
        // Switches start off.
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, parameterVersion }, name, false);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ZorvaplexAudioProcessor::createParameterLayout()
{
    const TextFunction percent = valueTexts::percentToText;
    const TextFunction decibels = valueTexts::decibelsToText;
    const TextFunction hertz = valueTexts::hertzToText;

    // The six knobs, which exist once globally and once per band.
    struct KnobParameter
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* label;
        // A reference bound to the locals percent, decibels or hertz, so knobs must not outlive
        // createParameterLayout.
        const TextFunction& toText;
    };

    const KnobParameter knobs[] = {
        { "amount",     "Amount",       0.0f, 100.0f, 62.0f, "%",  percent },
        { "drive",      "Drive",        0.0f,  24.0f,  8.5f, "dB", decibels },
        { "warmth",     "Warmth",       0.0f, 100.0f, 70.0f, "%",  percent },
        { "brightness", "Brightness",   0.0f, 100.0f, 55.0f, "%",  percent },
        { "thickness",  "Thickness",    0.0f, 100.0f, 68.0f, "%",  percent },
        { "output",     "Output",     -12.0f,  12.0f,  0.0f, "dB", decibels },
    };

    Parameters parameters;

    auto addFloatParameter = [&] (const juce::String& id, const juce::String& name, float minimum, float maximum,
                                  float defaultValue, const juce::String& label, const TextFunction& toText)
    {
        // The 0.1 step applies to the six knobs, Mix and Input Gain alike.
        parameters.push_back (makeFloat (id, name, minimum, maximum, 0.1f, defaultValue, label, toText));
    };

    auto addCrossoverParameter = [&] (const juce::String& id, const juce::String& name, float minimum,
                                      float maximum, float defaultValue)
    {
        // Crossovers move in whole hertz. The low/mid range of 80 to 800 Hz stays below the
        // mid/high range of 1000 to 10000 Hz, so their defaults (250 Hz and 4000 Hz) cannot cross.
        parameters.push_back (makeFloat (id, name, minimum, maximum, 1.0f, defaultValue, "Hz", hertz));
    };

    // A band's copy: ID "band<i>_<id>", name "Band <i> <name>".
    auto addBandParameter = [&] (int band, const KnobParameter& knob)
    {
        addFloatParameter ("band" + juce::String (band) + "_" + knob.id, "Band " + juce::String (band) + " " + knob.name,
                           knob.minimum, knob.maximum, knob.defaultValue, knob.label, knob.toText);
    };

    // The order of push_back calls is the order the parameters appear in the layout. Each ID must
    // be unique across global and band parameters.
    parameters.push_back (makeChoice ("zorva", "Zorva", flavourItems, 0));
    parameters.push_back (makeChoice ("circuit", "Circuit", circuitItems, 0));

    for (const auto& knob : knobs)
        addFloatParameter (knob.id, knob.name, knob.minimum, knob.maximum, knob.defaultValue, knob.label, knob.toText);

    addFloatParameter ("mix", "Mix", 0.0f, 100.0f, 75.0f, "%", percent);
    addFloatParameter ("input_gain", "Input Gain", -12.0f, 12.0f, 0.0f, "dB", decibels);
    parameters.push_back (makeSwitch ("bypass", "Effect Bypass"));
    parameters.push_back (makeSwitch ("multiband", "Multiband"));
    addCrossoverParameter ("xover_lo", "Crossover Low/Mid", 80.0f, 800.0f, 250.0f);
    addCrossoverParameter ("xover_hi", "Crossover Mid/High", 1000.0f, 10000.0f, 4000.0f);

    // Per-band default flavours, indexed by band: Ketchup, Mustard and Hot Zorva. There must be
    // one entry for each band the loop below visits.
    constexpr int bandFlavourDefaults[] = { 0, 1, 4 };

    // Bands are numbered from 0, so the IDs run band0_… to band2_….
    for (int band = 0; band < 3; ++band)
    {
        const auto prefix = "band" + juce::String (band) + "_";
        parameters.push_back (makeChoice (prefix + "zorva", "Band " + juce::String (band) + " Zorva", flavourItems,
                                          bandFlavourDefaults[band]));
        parameters.push_back (makeChoice (prefix + "circuit", "Band " + juce::String (band) + " Circuit",
                                          circuitItems, 0));

        for (const auto& knob : knobs)
            addBandParameter (band, knob);
    }

    // The unique_ptrs cannot be copied, so the layout takes the parameters over from the vector.
    return { parameters.begin(), parameters.end() };
}
