#pragma once

#include "ZorvaLookAndFeel.h"
#include "ZorvaWaveformView.h"
#include "ZorvaplexAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The plug-in's 760 x 600 pixel-art window.
//
// The class is split over three files: ZorvaplexAudioProcessorEditor.cpp builds the children and
// lays them out, EditorBehaviour.cpp keeps them in step with the parameters and the audio feeds,
// and EditorPainting.cpp draws the background, header, meter and rules under them.
//
// The editor registers no parameter listener. A 30 Hz timer polls the flavour, mode and band and
// rebuilds whatever depends on them when one differs from what is shown, so a change from a
// button, the host's automation or a restored state all reach the window the same way.
//
// Everything runs on the message thread. The members are public so that tests can inspect the
// window the way it is drawn; nothing outside the editor writes them.
class ZorvaplexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer
{
public:
    static constexpr int windowWidth = 760;
    static constexpr int windowHeight = 600;
    static constexpr int numFlavours = 5;
    static constexpr int numTastes = 3;
    static constexpr int numBands = 3;
    static constexpr int numKnobs = 6;

    // Samples taken from each FIFO per tick at most.
    static constexpr int maxSamplesPerTick = 4800;

    explicit ZorvaplexAudioProcessorEditor (ZorvaplexAudioProcessor&);
    ~ZorvaplexAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // The flavour the window should show now: the selected band's in multiband mode, else the
    // global one.
    int getCurrentFlavour() const;

    // Rebuilds everything that depends on the flavour, the mode and the selected band: accent,
    // button colours and texts, circuit items, the knob and circuit attachments, visibility of
    // the band controls and the hint. Writes no parameter.
    void refreshForFlavour();

    void onFlavourClicked (int flavour);
    void onTasteClicked (int variant);
    void onBandClicked (int band);
    void onMultibandClicked();
    void onBypassClicked();

    // Typed access to the processor; hides the base class's untyped member of the same name.
    ZorvaplexAudioProcessor& processor;

    // Declared before every control, so that it outlives them all.
    ZorvaLookAndFeel lookAndFeel;
    ZorvaWaveformView waveformView;
    std::array<juce::Image, numFlavours> flavourLogos;

    std::array<juce::TextButton, numFlavours> flavourButtons;
    std::array<juce::TextButton, numTastes> tasteButtons;
    std::array<juce::TextButton, numBands> bandButtons;
    juce::TextButton multibandButton;
    juce::Label bandCaption;
    juce::Label xoverLowCaption;
    juce::Label xoverLowValue;
    juce::Label xoverHighCaption;
    juce::Label xoverHighValue;
    juce::Slider xoverLowSlider;
    juce::Slider xoverHighSlider;
    int selectedBand = 0;
    juce::Label meterCaption;
    juce::Label meterValue;
    juce::Label hintLabel;
    juce::ComboBox circuitBox;
    juce::Label circuitCaption;
    juce::Label mixCaption;
    juce::Label mixValue;
    juce::Label inputGainCaption;
    juce::Label inputGainValue;
    juce::Label outputGainCaption;
    juce::Label outputGainValue;
    juce::Slider mixSlider;
    juce::Slider inputGainSlider;
    juce::Slider outputGainSlider;
    juce::ToggleButton bypassButton;
    std::array<juce::Slider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> knobLabels;

    // Declared after every control, so that each is detached before its control dies.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    std::array<std::unique_ptr<SliderAttachment>, numKnobs> knobAttachments;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<SliderAttachment> inputGainAttachment;
    std::unique_ptr<SliderAttachment> outputGainAttachment;
    std::unique_ptr<SliderAttachment> xoverLowAttachment;
    std::unique_ptr<SliderAttachment> xoverHighAttachment;
    std::unique_ptr<ComboBoxAttachment> circuitAttachment;

    int shownFlavour = -1;
    bool shownMultiband = false;
    int shownBand = -1;
    float smoothedColourMeter = 0.0f;

private:
    void setupKnob (juce::Slider& knob, juce::Label& label, const juce::String& text,
                    juce::Colour fillColour, int knobIndex);
    void layoutComponents();

    bool isMultiband() const;
    float rawValue (const juce::String& parameterId) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaplexAudioProcessorEditor)
};
