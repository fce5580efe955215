// What the window does: follows the parameters and the audio feeds, and writes parameters for
// its buttons.
#include "ZorvaplexAudioProcessorEditor.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    // Parameters that the knobs show, in knob order; prefixed with "bandN_" in multiband mode.
    const char* const knobParameterNames[] { "amount", "drive", "warmth", "brightness", "thickness", "output" };

    // The editor binds knob k to knobParameterNames[k], so a count mismatch would read past one of
    // the arrays; this check stops the build instead.
    static_assert (std::size (knobParameterNames) == ZorvaplexAudioProcessorEditor::numKnobs);

    const char* const multibandOnText = u8"分段：开";
    const char* const multibandOffText = u8"分段：关";
    const char* const singleBandHint = u8"选一种酱，声音就换一种味道";
    const char* const multibandHint = u8"每段各选一种酱，低中高分开染";
    const char* const activeText = u8"已激活";
    const char* const bypassedText = u8"已旁通";

    // Decodes the literals' bytes as UTF-8, which the non-ASCII button and hint texts above need.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Choice parameters hold their index as a float; halves go away from zero.
    int indexOf (float rawValue) { return (int) std::lround (rawValue); }

    // For example, bandPrefix (2) + "circuit" gives the ID "band2_circuit".
    juce::String bandPrefix (int band) { return "band" + juce::String (band) + "_"; }

    juce::String roundedText (double value, const char* unit)
    {
        // Rounds halves away from zero: 1234.5 with " Hz" shows as "1235 Hz".
        return juce::String ((juce::int64) std::llround (value)) + unit;
    }

    // Takes up to maxSamples from a FIFO into `destination` and returns how many it took.
    int drain (juce::AbstractFifo& fifo, const float* source, float* destination, int maxSamples)
    {
        // The ring buffer can hand out its readable samples in two pieces when they wrap past the
        // end.
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (maxSamples, start1, size1, start2, size2);
        std::copy (source + start1, source + start1 + size1, destination);
        // The second piece goes straight after the first. With 3 samples readable at the end and 5
        // at the start, and maxSamples of 8, it copies 3 and then 5 at offset 3, and returns 8.
        std::copy (source + start2, source + start2 + size2, destination + size1);
        // Frees the read slots for the writer. Samples beyond maxSamples stay queued for the next
        // call.
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }
}

// Returns the parameter's plain value in its own range, not the normalised 0..1 value. A choice
// parameter gives its index, a bool gives 0 or 1.
float ZorvaplexAudioProcessorEditor::rawValue (const juce::String& parameterId) const
{
    // Every ID read here is part of the processor's layout.
    return processor.apvts.getRawParameterValue (parameterId)->load();
}

bool ZorvaplexAudioProcessorEditor::isMultiband() const
{
    return rawValue ("multiband") > 0.5f;
}

int ZorvaplexAudioProcessorEditor::getCurrentFlavour() const
{
    // In multiband mode the flavour belongs to the band this editor has selected. Otherwise it
    // comes from the global "zorva" choice.
    if (isMultiband())
        return processor.getBandFlavour (selectedBand);

    return indexOf (rawValue ("zorva"));
}

void ZorvaplexAudioProcessorEditor::refreshForFlavour()
{
    const auto flavour = getCurrentFlavour();
    const auto multi = isMultiband();

    // Storing what is now shown lets timerCallback compare against it and call this method again
    // only when something changes.
    shownFlavour = flavour;
    shownMultiband = multi;
    shownBand = selectedBand;

    const auto accent = flavourColour (flavour);
    lookAndFeel.flavour = flavour;
    lookAndFeel.accent = accent;
    waveformView.accent = accent;

    for (int i = 0; i < numFlavours; ++i)
        flavourButtons[(size_t) i].setColour (juce::TextButton::buttonColourId, i == flavour ? accent : Palette::buttonFace);

    for (int i = 0; i < numTastes; ++i)
        tasteButtons[(size_t) i].setButtonText (utf8 (ZorvaplexAudioProcessor::getTasteName (flavour, i)));

    // Item IDs are the circuit index + 1, because a ComboBox ID of 0 means no selection. Circuits
    // with empty names are skipped but keep their IDs. If circuit 1 has no name, the items are 1
    // and 3.
    circuitBox.clear (juce::dontSendNotification);

    for (int i = 0; i < 3; ++i)
    {
        const auto name = utf8 (ZorvaplexAudioProcessor::getCircuitName (flavour, i));

        if (name.isNotEmpty())
            circuitBox.addItem (name, i + 1);
    }

    // With no prefix the knobs bind the global IDs such as "amount". In multiband mode they bind
    // the selected band's IDs.
    const auto prefix = multi ? bandPrefix (selectedBand) : juce::String();
    auto& state = processor.apvts;

    // Each old attachment goes before its replacement binds the same control.
    for (int k = 0; k < numKnobs; ++k)
    {
        auto& attachment = knobAttachments[(size_t) k];
        attachment.reset();
        attachment = std::make_unique<SliderAttachment> (state, prefix + knobParameterNames[k], knobs[(size_t) k]);
    }

    circuitAttachment.reset();
    circuitAttachment = std::make_unique<ComboBoxAttachment> (state, prefix + "circuit", circuitBox);
    // Selects the item for the stored index, for example raw 2.0 gives ID 3. No notification goes
    // out, so the attachment does not write the value back.
    circuitBox.setSelectedId (indexOf (rawValue (prefix + "circuit")) + 1, juce::dontSendNotification);

    for (int i = 0; i < numBands; ++i)
    {
        auto& button = bandButtons[(size_t) i];
        button.setVisible (multi);
        // A band button takes the accent only when it is the selected band and multiband mode is
        // on.
        button.setColour (juce::TextButton::buttonColourId, multi && i == selectedBand ? accent : Palette::buttonFace);
    }

    multibandButton.setButtonText (utf8 (multi ? multibandOnText : multibandOffText));
    multibandButton.setColour (juce::TextButton::buttonColourId, multi ? accent : Palette::buttonFace);

    xoverLowSlider.setVisible (multi);
    xoverHighSlider.setVisible (multi);

    hintLabel.setText (utf8 (multi ? multibandHint : singleBandHint), juce::dontSendNotification);

    repaint();
}

void ZorvaplexAudioProcessorEditor::timerCallback()
{
    // Polling picks up changes made by the host, by automation or by this editor's own buttons
    // within one tick.
    if (getCurrentFlavour() != shownFlavour || isMultiband() != shownMultiband || selectedBand != shownBand)
        refreshForFlavour();

    // One-pole smoothing that keeps 70 % of the old value. An old value of 0.5 with a new reading
    // of 1.0 gives 0.65, shown as "65 %".
    smoothedColourMeter = smoothedColourMeter * 0.7f + processor.colourMeter.load() * 0.3f;
    meterValue.setText (juce::String (std::lround (smoothedColourMeter * 100.0f)) + " %", juce::dontSendNotification);

    xoverLowValue.setText (roundedText (xoverLowSlider.getValue(), " Hz"), juce::dontSendNotification);
    xoverHighValue.setText (roundedText (xoverHighSlider.getValue(), " Hz"), juce::dontSendNotification);
    mixValue.setText (roundedText (mixSlider.getValue(), " %"), juce::dontSendNotification);
    inputGainValue.setText (juce::String (inputGainSlider.getValue(), 1) + " dB", juce::dontSendNotification);
    outputGainValue.setText (juce::String (outputGainSlider.getValue(), 1) + " dB", juce::dontSendNotification);

    // Set without notification, so that showing the state never runs the click handler.
    const auto active = ! (rawValue ("bypass") > 0.5f);
    // Bypass above 0.5 means bypassed, so the button reads as on while the effect is active.
    bypassButton.setButtonText (utf8 (active ? activeText : bypassedText));
    bypassButton.setToggleState (active, juce::dontSendNotification);

    waveformView.sampleRate = processor.lastSampleRate.load();

    // Stack buffers sized to the cap that drain is given, so neither read can overrun them.
    float input[maxSamplesPerTick];
    float output[maxSamplesPerTick];
    const auto numInput = drain (processor.inputFifo, processor.inputFifoBuffer.data(), input, maxSamplesPerTick);
    const auto numOutput = drain (processor.outputFifo, processor.outputFifoBuffer.data(), output, maxSamplesPerTick);

    // The view takes as many pairs as both reads have; the rest of the longer read is dropped.
    waveformView.pushSamples (input, numInput, output, numOutput);

    repaint();
}

void ZorvaplexAudioProcessorEditor::onFlavourClicked (int flavour)
{
    // The flavour button writes the selected band's flavour in multiband mode, or the global one
    // otherwise.
    const auto id = isMultiband() ? bandPrefix (selectedBand) + "zorva" : juce::String ("zorva");

    // No refresh here: the next tick sees the new flavour.
    if (auto* parameter = processor.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) flavour));
}

void ZorvaplexAudioProcessorEditor::onTasteClicked (int variant)
{
    // The processor applies the taste, either to the selected band or to the global flavour's
    // settings.
    if (isMultiband())
        processor.applyBandTaste (selectedBand, variant);
    else
        processor.applyGlobalTaste (indexOf (rawValue ("zorva")), variant);
}

void ZorvaplexAudioProcessorEditor::onBandClicked (int band)
{
    // The band choice exists only in the editor. Refreshing now rebinds the knobs without waiting
    // for the next tick.
    selectedBand = band;
    refreshForFlavour();
}

void ZorvaplexAudioProcessorEditor::onMultibandClicked()
{
    // The mode is read before the write, because the new value is the opposite of the old.
    const auto wasOn = isMultiband();

    // Turning the mode on starts every band from the global settings.
    if (! wasOn)
        processor.copyGlobalToBands();

    // When the parameter is missing, only the band copy above and the refresh happen.
    if (auto* parameter = processor.apvts.getParameter ("multiband"))
        parameter->setValueNotifyingHost (wasOn ? 0.0f : 1.0f);

    refreshForFlavour();
}

void ZorvaplexAudioProcessorEditor::onBypassClicked()
{
    // getValue is normalised, so a value below 0.5 means not bypassed, and the click writes 1.
    if (auto* parameter = processor.apvts.getParameter ("bypass"))
        parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);
}
