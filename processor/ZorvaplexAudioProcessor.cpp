#include "ZorvaplexAudioProcessor.h"
#include "SavedState.h"

#include "ZorvaplexAudioProcessorEditor.h"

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
    globals.shaping.lookUp (apvts, {});
    globals.mix = apvts.getRawParameterValue ("mix");
    globals.inputGain = apvts.getRawParameterValue ("input_gain");
    globals.bypass = apvts.getRawParameterValue ("bypass");
    globals.multiband = apvts.getRawParameterValue ("multiband");
    globals.xoverLo = apvts.getRawParameterValue ("xover_lo");
    globals.xoverHi = apvts.getRawParameterValue ("xover_hi");

    for (size_t band = 0; band < bandParameters.size(); ++band)
        bandParameters[band].lookUp (apvts, "band" + juce::String (band) + "_");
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
    return new ZorvaplexAudioProcessorEditor (*this);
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
    // A saved state is outside input: too deep a nesting is refused before anything recursive
    // reads it, and values that are not numbers never reach the parameters. Nothing that goes
    // wrong while reading one (JUCE's XML and value tree code may throw, std::bad_alloc among
    // others) may leave this function, because a host does not expect it and ends: a state that
    // throws is ignored as a whole.
    try
    {
        const auto xml = saved_state::readXml (data, sizeInBytes);

        if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
            return;

        auto restored = juce::ValueTree::fromXml (*xml);
        saved_state::sanitiseParameterValues (restored, apvts);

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
    catch (...)
    {
    }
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
