// The window: its children, how each is configured, where it sits, and the order of teardown.
#include "ZorvaplexAudioProcessorEditor.h"

#include "BinaryData.h"
#include "EmbeddedImage.h"
#include "Palette.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
    // Colour of the hint line, which sits under the meter row.
    const juce::Colour hintColour { 0xff8b5a2b };

    // Header logos by flavour.
    const EmbeddedImage logoResources[] {
        { BinaryData::logoketchup_png, BinaryData::logoketchup_pngSize },
        { BinaryData::logomustard_png, BinaryData::logomustard_pngSize },
        { BinaryData::logomayo_png, BinaryData::logomayo_pngSize },
        { BinaryData::logobbq_png, BinaryData::logobbq_pngSize },
        { BinaryData::logohotzorva_png, BinaryData::logohotzorva_pngSize },
    };

    // Keeps one logo per flavour, which the constructor's load loop indexes up to numFlavours.
    static_assert (std::size (logoResources) == ZorvaplexAudioProcessorEditor::numFlavours);

    // Texts of the band buttons, in band-index order.
    const char* const bandButtonTexts[] { u8"低", u8"中", u8"高" };

    // Knob captions: amount, drive, warmth, brightness, thickness, output.
    const char* const knobCaptions[] { u8"染色", u8"驱动", u8"温暖", u8"亮度", u8"厚度", u8"输出" };

    static_assert (std::size (knobCaptions) == ZorvaplexAudioProcessorEditor::numKnobs);

    // The literals hold UTF-8 bytes; fromUTF8 decodes them as such when building the String.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Every open editor's look-and-feel, oldest first. When the editor whose look-and-feel is
    // the default closes while others stay open, the newest of those becomes the default, so
    // that the text of the windows still open keeps the pixel font (JUCE resolves the typeface
    // of every font through the default look-and-feel, and its own has no Chinese glyphs).
    std::vector<ZorvaLookAndFeel*>& openLookAndFeels()
    {
        // Function-local static: built on first use and shared by every editor in the process, all
        // on the message thread.
        static std::vector<ZorvaLookAndFeel*> open;
        return open;
    }

    void makeDefault (juce::LookAndFeel* lookAndFeel)
    {
        // A null pointer hands the default back to JUCE's own look-and-feel.
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);

        // JUCE 7 keeps typefaces that were resolved through the previous default.
        juce::Typeface::clearTypefaceCache();
    }

    // No text box: each slider's value is shown by a separate label placed beside it.
    void setUpHorizontalSlider (juce::Slider& slider, juce::LookAndFeel& lookAndFeel)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setLookAndFeel (&lookAndFeel);
    }
}

ZorvaplexAudioProcessorEditor::ZorvaplexAudioProcessorEditor (ZorvaplexAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    // Fixed size: the editor never makes itself resizable, so hosts cannot resize it.
    setSize (windowWidth, windowHeight);

    // Set on the editor so that children without their own look-and-feel inherit it; registering
    // it and making it default then makes the newest editor the one that resolves typefaces.
    setLookAndFeel (&lookAndFeel);
    openLookAndFeels().push_back (&lookAndFeel);
    makeDefault (&lookAndFeel);

    // flavourLogos has numFlavours entries, the same count the static_assert checks for
    // logoResources.
    for (size_t f = 0; f < flavourLogos.size(); ++f)
        flavourLogos[f] = logoResources[f].load();

    // Children in z-order: each lies above those added before it.
    auto addCaption = [this] (juce::Label& label, const char* text)
    {
        label.setText (utf8 (text), juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, Palette::ink);
        addAndMakeVisible (label);
    };

    // Every text button gets the same face colour, and the click handler is moved into the button.
    auto addButton = [this] (juce::TextButton& button, std::function<void()> onClick)
    {
        button.setColour (juce::TextButton::buttonColourId, Palette::buttonFace);
        button.onClick = std::move (onClick);
        addAndMakeVisible (button);
    };

    addCaption (meterCaption, u8"ZORVA  酱味");

    meterValue.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (meterValue);

    hintLabel.setText (utf8 (u8"选一种酱，声音就换一种味道"), juce::dontSendNotification);
    hintLabel.setColour (juce::Label::textColourId, hintColour);
    addAndMakeVisible (hintLabel);

    // Index i is both the flavour number whose name the processor returns and the argument of
    // onFlavourClicked.
    for (int i = 0; i < numFlavours; ++i)
    {
        auto& button = flavourButtons[(size_t) i];
        button.setButtonText (utf8 (ZorvaplexAudioProcessor::getFlavourNameChinese (i)));
        addButton (button, [this, i] { onFlavourClicked (i); });
    }

    // The taste buttons get no text here.
    for (int i = 0; i < numTastes; ++i)
        addButton (tasteButtons[(size_t) i], [this, i] { onTasteClicked (i); });

    addCaption (bandCaption, u8"频段");

    for (int i = 0; i < numBands; ++i)
    {
        auto& button = bandButtons[(size_t) i];
        button.setButtonText (utf8 (bandButtonTexts[i]));
        addButton (button, [this, i] { onBandClicked (i); });
    }

    addButton (multibandButton, [this] { onMultibandClicked(); });

    addCaption (xoverLowCaption, u8"低|中");
    addCaption (xoverHighCaption, u8"中|高");
    xoverLowValue.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (xoverLowValue);
    xoverHighValue.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (xoverHighValue);

    for (auto* slider : { &xoverLowSlider, &xoverHighSlider })
    {
        setUpHorizontalSlider (*slider, lookAndFeel);
        addAndMakeVisible (*slider);
    }

    addCaption (circuitCaption, u8"染色模式");
    circuitBox.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (circuitBox);

    addCaption (mixCaption, u8"干湿比 Mix");
    mixValue.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (mixValue);
    addCaption (inputGainCaption, u8"输入增益");
    addAndMakeVisible (inputGainValue);
    addCaption (outputGainCaption, u8"输出增益");
    addAndMakeVisible (outputGainValue);

    for (auto* slider : { &mixSlider, &inputGainSlider, &outputGainSlider })
    {
        setUpHorizontalSlider (*slider, lookAndFeel);
        addAndMakeVisible (*slider);
    }

    // The toggle is not a TextButton, so it is wired by hand rather than through addButton.
    bypassButton.setButtonText (utf8 (u8"已激活"));
    bypassButton.onClick = [this] { onBypassClicked(); };
    addAndMakeVisible (bypassButton);

    addAndMakeVisible (waveformView);

    // Index k picks the fill colour, the caption and the name from which the look-and-feel reads
    // the knob's artwork.
    for (int k = 0; k < numKnobs; ++k)
        setupKnob (knobs[(size_t) k], knobLabels[(size_t) k], utf8 (knobCaptions[k]),
                   Palette::knobFillColours[(size_t) k], k);

    // Attachments are made only after every control is configured; the knob and circuit
    // attachments are left to refreshForFlavour, which builds them for the current flavour.
    auto& state = processor.apvts;
    mixAttachment = std::make_unique<SliderAttachment> (state, "mix", mixSlider);
    inputGainAttachment = std::make_unique<SliderAttachment> (state, "input_gain", inputGainSlider);
    outputGainAttachment = std::make_unique<SliderAttachment> (state, "output", outputGainSlider);
    xoverLowAttachment = std::make_unique<SliderAttachment> (state, "xover_lo", xoverLowSlider);
    xoverHighAttachment = std::make_unique<SliderAttachment> (state, "xover_hi", xoverHighSlider);

    // Layout first, then refreshForFlavour sets accent, texts and attachments before the first
    // paint; only then does the 30 Hz poll start.
    layoutComponents();
    refreshForFlavour();
    startTimerHz (30);
}

ZorvaplexAudioProcessorEditor::~ZorvaplexAudioProcessorEditor()
{
    auto& open = openLookAndFeels();
    // Erase-remove drops this editor's entry wherever it sits in the list.
    open.erase (std::remove (open.begin(), open.end(), &lookAndFeel), open.end());

    // Another editor's default is left alone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        makeDefault (open.empty() ? nullptr : open.back());

    // Detaches the editor itself from lookAndFeel before that member is destroyed.
    setLookAndFeel (nullptr);

    // The members go in reverse order: the attachments first, so every control is detached
    // before any control dies, and the look-and-feel after every control that draws with it.
}

void ZorvaplexAudioProcessorEditor::setupKnob (juce::Slider& knob, juce::Label& label, const juce::String& text,
                                               juce::Colour fillColour, int knobIndex)
{
    constexpr auto pi = juce::MathConstants<float>::pi;

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // A 76 x 18 value box under the dial, inside the knob's 116 x 140 bounds.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 18);
    // Angles run clockwise from twelve o'clock: 1.25π to 2.75π sweeps 270 degrees from lower left
    // round to lower right, and true stops a drag at either end instead of wrapping.
    knob.setRotaryParameters (1.25f * pi, 2.75f * pi, true);
    knob.setColour (juce::Slider::rotarySliderFillColourId, fillColour);

    // The look-and-feel reads the index back from the name to pick the knob's artwork.
    knob.setName (juce::String (knobIndex));
    knob.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (knob);

    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void ZorvaplexAudioProcessorEditor::resized()
{
    // Also runs from setSize at the top of the constructor, before the children are configured;
    // the constructor lays them out again once all are set up.
    layoutComponents();
}

void ZorvaplexAudioProcessorEditor::layoutComponents()
{
    // One child and its absolute bounds in window pixels.
    struct Placement
    {
        juce::Component* child;
        int x, y, width, height;
    };

    auto place = [] (std::initializer_list<Placement> placements)
    {
        for (const auto& p : placements)
            p.child->setBounds (p.x, p.y, p.width, p.height);
    };

    // Top to bottom, left to right; rows of equal children step along x.
    for (int i = 0; i < numFlavours; ++i)
        flavourButtons[(size_t) i].setBounds (24 + 148 * i, 88, 140, 28);

    for (int v = 0; v < numTastes; ++v)
        tasteButtons[(size_t) v].setBounds (452 + 100 * v, 14, 92, 28);

    place ({
        { &meterCaption, 24, 122, 140, 20 },
        { &meterValue, 636, 122, 100, 20 },
        { &hintLabel, 24, 168, 712, 16 },
        { &waveformView, 24, 188, 712, 80 },
        { &bandCaption, 24, 272, 36, 24 },
    });

    for (int b = 0; b < numBands; ++b)
        bandButtons[(size_t) b].setBounds (60 + 60 * b, 272, 56, 24);

    place ({
        { &multibandButton, 244, 272, 96, 24 },
        { &xoverLowCaption, 348, 272, 32, 24 },
        { &xoverLowSlider, 380, 272, 92, 24 },
        { &xoverLowValue, 472, 272, 52, 24 },
        { &xoverHighCaption, 532, 272, 32, 24 },
        { &xoverHighSlider, 564, 272, 92, 24 },
        { &xoverHighValue, 656, 272, 52, 24 },
    });

    for (int k = 0; k < numKnobs; ++k)
    {
        // Knobs step 122 across, so the sixth spans 634..750; each label sits at 444, just under
        // the knob's box, which ends at 440.
        knobs[(size_t) k].setBounds (24 + 122 * k, 300, 116, 140);
        knobLabels[(size_t) k].setBounds (24 + 122 * k, 444, 116, 22);
    }

    // Bottom two rows: mode, mix and bypass at 504, input and output gain at 556.
    place ({
        { &circuitCaption, 24, 504, 64, 32 },
        { &circuitBox, 92, 504, 140, 32 },
        { &mixCaption, 252, 504, 80, 32 },
        { &mixSlider, 336, 504, 156, 32 },
        { &mixValue, 496, 504, 56, 32 },
        { &bypassButton, 640, 504, 96, 32 },
        { &inputGainCaption, 24, 556, 64, 24 },
        { &inputGainSlider, 92, 556, 220, 24 },
        { &inputGainValue, 316, 556, 60, 24 },
        { &outputGainCaption, 400, 556, 64, 24 },
        { &outputGainSlider, 468, 556, 200, 24 },
        { &outputGainValue, 672, 556, 64, 24 },
    });
}
