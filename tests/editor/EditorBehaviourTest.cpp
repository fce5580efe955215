// How the window follows flavour, mode and band, and what its buttons write.
#include "EditorTestSupport.h"
#include "Palette.h"
#include "TastePresets.h"

using editor_testing::EditorTest;
using editor_testing::ParameterWriteRecorder;

namespace
{
    // The names and labels are UTF-8 byte strings, so they are decoded as UTF-8 before being
    // compared with the window's texts.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // The face colour is how the window marks a selection: the accent on the chosen button,
    // Palette::buttonFace on the others.
    juce::Colour buttonColour (const juce::Button& button)
    {
        return button.findColour (juce::TextButton::buttonColourId);
    }

    // Encodes each item as "id:text", so comparing the arrays checks the ids, the names and their
    // order together.
    juce::StringArray circuitItems (const juce::ComboBox& box)
    {
        juce::StringArray items;

        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (juce::String (box.getItemId (i)) + ":" + box.getItemText (i));

        return items;
    }

    // Item ids run 1 to 3 for circuit indices 0 to 2; the id is always one more than the circuit
    // parameter's value.
    juce::StringArray expectedCircuitItems (int flavour)
    {
        juce::StringArray items;

        for (int i = 0; i < 3; ++i)
            items.add (juce::String (i + 1) + ":" + utf8 (ZorvaplexAudioProcessor::getCircuitName (flavour, i)));

        return items;
    }

    // Everything the window shows for a flavour: accents, texts, items, artwork.
    void expectShowsFlavour (ZorvaplexAudioProcessorEditor& editor, int flavour)
    {
        const auto accent = flavourColour (flavour);
        EXPECT_EQ (editor.shownFlavour, flavour);
        EXPECT_EQ (editor.lookAndFeel.flavour.load(), flavour);
        EXPECT_EQ (editor.lookAndFeel.accent, accent);
        EXPECT_EQ (editor.waveformView.accent, accent);

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (buttonColour (editor.flavourButtons[(size_t) i]), i == flavour ? accent : Palette::buttonFace) << i;

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (editor.tasteButtons[(size_t) i].getButtonText(), utf8 (ZorvaplexAudioProcessor::getTasteName (flavour, i)));

        EXPECT_EQ (circuitItems (editor.circuitBox), expectedCircuitItems (flavour));
    }

    // Moves each knob and the circuit box and tells which parameters followed.
    void expectBoundTo (ZorvaplexAudioProcessorEditor& editor, ZorvaplexAudioProcessor& processor, const juce::String& prefix)
    {
        const char* const names[] { "amount", "drive", "warmth", "brightness", "thickness", "output" };

        for (int k = 0; k < 6; ++k)
        {
            SCOPED_TRACE (prefix + names[k]);
            auto& knob = editor.knobs[(size_t) k];
            // Moves to whichever end the knob is not at, so the value always changes and the
            // slider notifies its listener; a knob at its minimum goes to its maximum.
            const auto target = knob.getValue() == knob.getMinimum() ? knob.getMaximum() : knob.getMinimum();
            knob.setValue (target, juce::sendNotificationSync);
            // Reads the parameter under the prefix, so with "band1_" this checks the knob now
            // drives band 1's copy of the setting.
            EXPECT_FLOAT_EQ (testing_helpers::rawValue (processor, prefix + names[k]), (float) target);
        }

        // Id 3 is circuit index 2, hence the 2.0 expected below.
        editor.circuitBox.setSelectedId (3, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (testing_helpers::rawValue (processor, prefix + "circuit"), 2.0f);
    }
}

TEST_F (EditorTest, FirstRefreshHappensInTheConstructor)
{
    // The constructor refreshes once, so flavour 0 is shown before any tick has run.
    expectShowsFlavour (*editor, 0);
    EXPECT_FALSE (editor->shownMultiband);
    EXPECT_EQ (editor->shownBand, 0);
    EXPECT_EQ (editor->circuitBox.getSelectedId(), 1);
    EXPECT_EQ (editor->multibandButton.getButtonText(), utf8 (u8"分段：关"));
    EXPECT_EQ (editor->hintLabel.getText(), utf8 (u8"选一种酱，声音就换一种味道"));

    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE (editor->bandButtons[(size_t) b].isVisible());

    EXPECT_FALSE (editor->xoverLowSlider.isVisible());
    EXPECT_FALSE (editor->xoverHighSlider.isVisible());

    // Until the first tick the feeds show nothing and the bypass button is unlit.
    EXPECT_EQ (editor->meterValue.getText(), "");
    EXPECT_EQ (editor->mixValue.getText(), "");
    EXPECT_EQ (editor->bypassButton.getButtonText(), utf8 (u8"已激活"));
    EXPECT_FALSE (editor->bypassButton.getToggleState());

    // The first tick finds nothing to rebuild: no parameter is written.
    ParameterWriteRecorder recorder (processor);
    // The recorder only sees writes made while it is alive, here those made during one timer tick.
    tick();
    EXPECT_TRUE (recorder.written.empty());
}

TEST_F (EditorTest, AutomatedFlavourReachesTheWindowWithinOneTick)
{
    set ("circuit", 2.0f);
    set ("zorva", 3.0f);
    // Writing parameters does not refresh the window by itself; the tick below does.
    EXPECT_EQ (editor->shownFlavour, 0);

    tick();
    expectShowsFlavour (*editor, 3);
    EXPECT_EQ (editor->circuitBox.getSelectedId(), 3);
    // Circuit names depend on the flavour, so the box must show flavour 3's name for index 2, not
    // flavour 0's.
    EXPECT_EQ (editor->circuitBox.getText(), utf8 (ZorvaplexAudioProcessor::getCircuitName (3, 2)));
}

TEST_F (EditorTest, MultibandOnCopiesTheGlobalSettingsAndShowsTheSelectedBand)
{
    set ("zorva", 1.0f);
    set ("amount", 33.0f);
    set ("circuit", 1.0f);
    set ("band1_amount", 90.0f);
    // Band 1 is chosen while still in single-band mode, so switching on copies into band 1 and
    // overwrites its 90 with the global 33.
    editor->onBandClicked (1);

    editor->onMultibandClicked();

    EXPECT_FLOAT_EQ (raw ("multiband"), 1.0f);
    EXPECT_FLOAT_EQ (raw ("band1_amount"), 33.0f);
    EXPECT_FLOAT_EQ (raw ("band1_zorva"), 1.0f);
    EXPECT_FLOAT_EQ ((float) editor->knobs[0].getValue(), 33.0f);
    // Global circuit 1 becomes item id 2 once copied into the band.
    EXPECT_EQ (editor->circuitBox.getSelectedId(), 2);

    const auto accent = flavourColour (1);
    expectShowsFlavour (*editor, 1);
    EXPECT_TRUE (editor->shownMultiband);

    for (int b = 0; b < 3; ++b)
    {
        EXPECT_TRUE (editor->bandButtons[(size_t) b].isVisible());
        EXPECT_EQ (buttonColour (editor->bandButtons[(size_t) b]), b == 1 ? accent : Palette::buttonFace);
    }

    EXPECT_TRUE (editor->xoverLowSlider.isVisible());
    EXPECT_TRUE (editor->xoverHighSlider.isVisible());
    EXPECT_EQ (editor->multibandButton.getButtonText(), utf8 (u8"分段：开"));
    EXPECT_EQ (buttonColour (editor->multibandButton), accent);
    EXPECT_EQ (editor->hintLabel.getText(), utf8 (u8"每段各选一种酱，低中高分开染"));

    const auto globalAmount = raw ("amount");
    expectBoundTo (*editor, processor, "band1_");
    // Binding the knobs to band 1 leaves the global amount where it was.
    EXPECT_FLOAT_EQ (raw ("amount"), globalAmount);
}

TEST_F (EditorTest, MultibandOffCopiesNothingAndRebindsTheGlobalSettings)
{
    turnMultibandOn();
    set ("amount", 50.0f);
    set ("band0_amount", 20.0f);

    editor->onMultibandClicked();

    EXPECT_FLOAT_EQ (raw ("multiband"), 0.0f);
    EXPECT_FLOAT_EQ (raw ("amount"), 50.0f);
    // Switching off copies in neither direction: the global 50 and band 0's 20 both survive.
    EXPECT_FLOAT_EQ (raw ("band0_amount"), 20.0f);
    EXPECT_FLOAT_EQ ((float) editor->knobs[0].getValue(), 50.0f);

    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE (editor->bandButtons[(size_t) b].isVisible());

    EXPECT_FALSE (editor->xoverLowSlider.isVisible());
    EXPECT_FALSE (editor->xoverHighSlider.isVisible());

    // Only the band buttons and crossover sliders hide in single-band mode; their captions and
    // value labels stay on screen.
    for (auto* stillShown : std::initializer_list<juce::Component*> { &editor->bandCaption, &editor->xoverLowCaption,
                                                                      &editor->xoverHighCaption, &editor->xoverLowValue,
                                                                      &editor->xoverHighValue })
        EXPECT_TRUE (stillShown->isVisible());

    EXPECT_EQ (editor->multibandButton.getButtonText(), utf8 (u8"分段：关"));
    EXPECT_EQ (buttonColour (editor->multibandButton), Palette::buttonFace);
    expectBoundTo (*editor, processor, "");
}

TEST_F (EditorTest, RefreshingWritesNoParameter)
{
    // Every band set apart from the others and from the global settings.
    turnMultibandOn();

    // Band b gets flavour b + 2, circuit b, amount 10, 30 or 50 and output -4, -1 or 2, and the
    // global output is 6.5, so every value the knobs show points to one source only.
    for (int b = 0; b < 3; ++b)
    {
        const auto prefix = "band" + juce::String (b) + "_";
        set (prefix + "zorva", (float) (b + 2));
        set (prefix + "circuit", (float) b);
        set (prefix + "amount", 10.0f + 20.0f * (float) b);
        set (prefix + "output", -4.0f + 3.0f * (float) b);
    }

    set ("output", 6.5f);

    std::vector<float> before;

    for (auto* parameter : processor.getParameters())
        before.push_back (parameter->getValue());

    {
        ParameterWriteRecorder recorder (processor);

        // Band 2 is revisited after the others, so a refresh that wrote a shown value into a
        // parameter would be caught by the recorder or the comparison at the end.
        for (const auto band : { 1, 2, 0, 2 })
        {
            editor->onBandClicked (band);
            SCOPED_TRACE (band);
            const auto prefix = "band" + juce::String (band) + "_";
            EXPECT_EQ (editor->shownFlavour, band + 2);
            EXPECT_FLOAT_EQ ((float) editor->knobs[0].getValue(), raw (prefix + "amount"));
            EXPECT_FLOAT_EQ ((float) editor->knobs[5].getValue(), raw (prefix + "output"));
            // Band b's circuit is b, which is item id b + 1.
            EXPECT_EQ (editor->circuitBox.getSelectedId(), band + 1);
        }

        editor->refreshForFlavour();
        EXPECT_TRUE (recorder.written.empty());
    }

    // Between the modes only the mode switch itself is written (from the host here).
    {
        // Switching the mode from the host happens before the recorder starts, so any write seen
        // during the tick comes from the window.
        set ("multiband", 0.0f);
        ParameterWriteRecorder recorder (processor);
        tick();
        EXPECT_FALSE (editor->shownMultiband);
        // Back in single-band mode, the sixth knob shows the global 6.5 again.
        EXPECT_FLOAT_EQ ((float) editor->knobs[5].getValue(), 6.5f);
        EXPECT_TRUE (recorder.written.empty());
    }

    const auto multibandIndex = processor.apvts.getParameter ("multiband")->getParameterIndex();

    // Every parameter but the mode switch must still hold the value it had before the band clicks
    // and the mode change.
    for (size_t i = 0; i < before.size(); ++i)
        if ((int) i != multibandIndex)
        {
            EXPECT_EQ (processor.getParameters()[(int) i]->getValue(), before[i]) << processor.getParameters()[(int) i]->getName (64);
        }
}

TEST_F (EditorTest, ChangesThatDoNotConcernTheShownBandDoNotRefresh)
{
    turnMultibandOn();
    editor->onBandClicked (1);
    const auto shown = editor->shownFlavour;

    // In multiband mode the global flavour and the flavours of bands not shown are ignored by the
    // tick.
    set ("zorva", 4.0f);
    set ("band0_zorva", 3.0f);
    set ("band2_zorva", 2.0f);
    tick();
    EXPECT_EQ (editor->shownFlavour, shown);

    set ("band1_zorva", 4.0f);
    tick();
    EXPECT_EQ (editor->shownFlavour, 4);
}

TEST_F (EditorTest, FlavourButtonsWriteTheShownFlavourOnly)
{
    // Single-band mode: the global flavour.
    editor->flavourButtons[2].onClick();
    EXPECT_FLOAT_EQ (raw ("zorva"), 2.0f);
    // A click writes the parameter; the window only follows on the next tick.
    EXPECT_EQ (editor->shownFlavour, 0) << "the tick refreshes, not the click";
    tick();
    EXPECT_EQ (editor->shownFlavour, 2);

    // Multiband mode with band 2 selected: that band's flavour alone.
    turnMultibandOn();
    editor->bandButtons[2].onClick();
    // Remembered so the click on the flavour button can be shown to leave the other bands alone.
    const auto band0 = raw ("band0_zorva"), band1 = raw ("band1_zorva");

    editor->flavourButtons[3].onClick();
    EXPECT_FLOAT_EQ (raw ("band2_zorva"), 3.0f);
    // The global flavour still holds the 2 written by the first click.
    EXPECT_FLOAT_EQ (raw ("zorva"), 2.0f);
    EXPECT_FLOAT_EQ (raw ("band0_zorva"), band0);
    EXPECT_FLOAT_EQ (raw ("band1_zorva"), band1);
    tick();
    EXPECT_EQ (editor->shownFlavour, 3);
}

TEST_F (EditorTest, TasteButtonsApplyThePresetOfTheShownFlavour)
{
    struct Case
    {
        const char* what;
        bool multiband;
        int globalFlavour, band1Flavour, variant;
        const char* prefix;
        int presetFlavour;
    };

    // Presets are indexed flavour * 3 + variant: index 10 for the single-band case and 14 for band
    // 1, whose flavour 4 wins over the global 0.
    const Case cases[] {
        { "single band", false, 3, 0, 1, "", 3 },
        { "band 1 in multiband mode", true, 0, 4, 2, "band1_", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("multiband", c.multiband ? 1.0f : 0.0f);
        set ("zorva", (float) c.globalFlavour);
        set ("band1_zorva", (float) c.band1Flavour);
        // Both amounts start at 1 so that the one the preset must not touch can be checked
        // afterwards.
        set ("amount", 1.0f);
        set ("band1_amount", 1.0f);
        // Band 1 is selected in both cases; in single-band mode the global flavour still decides
        // the preset.
        editor->bandButtons[1].onClick();
        tick();

        editor->tasteButtons[(size_t) c.variant].onClick();

        const auto& preset = tastePresets[(size_t) (c.presetFlavour * 3 + c.variant)];
        const auto prefix = juce::String (c.prefix);
        EXPECT_FLOAT_EQ (raw (prefix + "amount"), preset.amount);
        EXPECT_FLOAT_EQ (raw (prefix + "drive"), preset.drive);
        EXPECT_FLOAT_EQ (raw (prefix + "circuit"), (float) preset.circuit);
        EXPECT_FLOAT_EQ ((float) editor->knobs[0].getValue(), preset.amount);
        EXPECT_EQ (editor->circuitBox.getSelectedId(), preset.circuit + 1);

        // The other settings are left alone.
        EXPECT_FLOAT_EQ (raw (c.multiband ? "amount" : "band1_amount"), 1.0f);
    }
}

TEST_F (EditorTest, SixthKnobAndOutputSliderMoveTogetherInSingleBandModeOnly)
{
    // In single-band mode the sixth knob and the output slider mirror each other in both
    // directions.
    editor->knobs[5].setValue (-6.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float) editor->outputGainSlider.getValue(), -6.0f);
    editor->outputGainSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ ((float) editor->knobs[5].getValue(), 3.0f);

    turnMultibandOn();
    editor->knobs[5].setValue (-9.0, juce::sendNotificationSync);
    // In multiband mode the sixth knob is bound to band 0's output, while the output slider stays
    // on the global 3.
    EXPECT_FLOAT_EQ (raw ("band0_output"), -9.0f);
    EXPECT_FLOAT_EQ (raw ("output"), 3.0f);
    EXPECT_FLOAT_EQ ((float) editor->outputGainSlider.getValue(), 3.0f);
}

TEST_F (EditorTest, EachButtonRunsItsOwnHandler)
{
    for (int i = 0; i < 5; ++i)
    {
        editor->flavourButtons[(size_t) i].onClick();
        EXPECT_FLOAT_EQ (raw ("zorva"), (float) i) << "flavour button " << i;
    }

    // Back to flavour 0, so taste button v applies preset index v.
    set ("zorva", 0.0f);

    for (int v = 0; v < 3; ++v)
    {
        editor->tasteButtons[(size_t) v].onClick();
        EXPECT_FLOAT_EQ (raw ("drive"), tastePresets[(size_t) v].drive) << "taste button " << v;
    }

    editor->multibandButton.onClick();
    EXPECT_FLOAT_EQ (raw ("multiband"), 1.0f);

    // Each click here changes the selection, so the selected band and the shown band must both
    // follow.
    for (const auto b : { 2, 0, 1 })
    {
        editor->bandButtons[(size_t) b].onClick();
        EXPECT_EQ (editor->selectedBand, b);
        EXPECT_EQ (editor->shownBand, b);
    }

    // Clicking the selected band again refreshes all the same.
    editor->lookAndFeel.flavour = 99;
    editor->bandButtons[1].onClick();
    EXPECT_EQ (editor->lookAndFeel.flavour.load(), editor->shownFlavour);

    editor->multibandButton.onClick();
    EXPECT_FLOAT_EQ (raw ("multiband"), 0.0f);

    // Each click flips the bypass parameter, on and then off again.
    editor->bypassButton.onClick();
    EXPECT_FLOAT_EQ (raw ("bypass"), 1.0f);
    editor->bypassButton.onClick();
    EXPECT_FLOAT_EQ (raw ("bypass"), 0.0f);
}
