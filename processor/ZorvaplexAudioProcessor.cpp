#include "ZorvaplexAudioProcessor.h"

namespace
{
    const juce::Identifier stateType { "ZorvaplexParams" };
}

ZorvaplexAudioProcessor::ZorvaplexAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateType, createParameterLayout())
{
    globals.flavour = apvts.getRawParameterValue ("zorva");
    globals.circuit = apvts.getRawParameterValue ("circuit");
    globals.amount = apvts.getRawParameterValue ("amount");
    globals.drive = apvts.getRawParameterValue ("drive");
    globals.warmth = apvts.getRawParameterValue ("warmth");
    globals.brightness = apvts.getRawParameterValue ("brightness");
    globals.thickness = apvts.getRawParameterValue ("thickness");
    globals.output = apvts.getRawParameterValue ("output");
    globals.mix = apvts.getRawParameterValue ("mix");
    globals.inputGain = apvts.getRawParameterValue ("input_gain");
    globals.bypass = apvts.getRawParameterValue ("bypass");
    globals.multiband = apvts.getRawParameterValue ("multiband");

    for (int band = 0; band < 3; ++band)
    {
        const auto prefix = "band" + juce::String (band) + "_";
        auto& ids = bandParameters[static_cast<size_t> (band)];
        ids.flavour = apvts.getRawParameterValue (prefix + "zorva");
        ids.circuit = apvts.getRawParameterValue (prefix + "circuit");
        ids.amount = apvts.getRawParameterValue (prefix + "amount");
        ids.drive = apvts.getRawParameterValue (prefix + "drive");
        ids.warmth = apvts.getRawParameterValue (prefix + "warmth");
        ids.brightness = apvts.getRawParameterValue (prefix + "brightness");
        ids.thickness = apvts.getRawParameterValue (prefix + "thickness");
        ids.output = apvts.getRawParameterValue (prefix + "output");
    }

    xoverLoParameter = apvts.getRawParameterValue ("xover_lo");
    xoverHiParameter = apvts.getRawParameterValue ("xover_hi");
}

ZorvaplexAudioProcessor::~ZorvaplexAudioProcessor() = default;

const juce::String ZorvaplexAudioProcessor::getName() const { return "Zorvaplex"; }

void ZorvaplexAudioProcessor::releaseResources() {}

double ZorvaplexAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZorvaplexAudioProcessor::acceptsMidi() const { return false; }
bool ZorvaplexAudioProcessor::producesMidi() const { return false; }
bool ZorvaplexAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* ZorvaplexAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool ZorvaplexAudioProcessor::hasEditor() const { return true; }

int ZorvaplexAudioProcessor::getNumPrograms() { return 1; }
int ZorvaplexAudioProcessor::getCurrentProgram() { return 0; }
void ZorvaplexAudioProcessor::setCurrentProgram (int) {}

// VST3 hosts and validators reject an unnamed program, so the only one has a name.
const juce::String ZorvaplexAudioProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

void ZorvaplexAudioProcessor::changeProgramName (int, const juce::String&) {}

void ZorvaplexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZorvaplexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    // A saved state that lacks some parameter leaves it where it is. JUCE 7 would reset such a
    // parameter to its default, so its current value is written into the tree first.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& id = ranged->getParameterID();

            if (! restored.getChildWithProperty ("id", id).isValid())
                restored.appendChild (juce::ValueTree ("PARAM", {}, {})
                                          .setProperty ("id", id, nullptr)
                                          .setProperty ("value", apvts.getRawParameterValue (id)->load(), nullptr),
                                      nullptr);
        }
    }

    apvts.replaceState (restored);
}

bool ZorvaplexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZorvaplexAudioProcessor();
}
