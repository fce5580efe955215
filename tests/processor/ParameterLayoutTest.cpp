/*
 * Pins the processor's parameter surface as a host sees it: the id, name, label, default text and
 * position of every parameter, and the numeric ranges, steps and flavour choice list. It also
 * checks the valueTexts formatting helpers, the processor's fixed answers to host queries, editor
 * ownership, and the bus layouts it accepts. Each test builds its own ZorvaplexAudioProcessor, so
 * no state carries between tests. setParameter and rawValue come from the shared test helpers.
 */
#include "ProcessorTestHelpers.h"
#include "ValueTexts.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // The label is empty for the choice, integer and on/off parameters, and a unit string for the
    // others.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* defaultText;
        const char* label;
    };

    // The whole layout, in the order hosts see it.
    const ExpectedParameter expectedLayout[] = {
        { "zorva", "Zorva", "Ketchup", "" },
        { "circuit", "Circuit", "1", "" },
        { "amount", "Amount", "62 %", "%" },
        { "drive", "Drive", "8.5 dB", "dB" },
        { "warmth", "Warmth", "70 %", "%" },
        { "brightness", "Brightness", "55 %", "%" },
        { "thickness", "Thickness", "68 %", "%" },
        { "output", "Output", "0.0 dB", "dB" },
        { "mix", "Mix", "75 %", "%" },
        { "input_gain", "Input Gain", "0.0 dB", "dB" },
        { "bypass", "Effect Bypass", "Off", "" },
        { "multiband", "Multiband", "Off", "" },
        { "xover_lo", "Crossover Low/Mid", "250 Hz", "Hz" },
        { "xover_hi", "Crossover Mid/High", "4000 Hz", "Hz" },
        { "band0_zorva", "Band 0 Zorva", "Ketchup", "" },
        { "band0_circuit", "Band 0 Circuit", "1", "" },
        { "band0_amount", "Band 0 Amount", "62 %", "%" },
        { "band0_drive", "Band 0 Drive", "8.5 dB", "dB" },
        { "band0_warmth", "Band 0 Warmth", "70 %", "%" },
        { "band0_brightness", "Band 0 Brightness", "55 %", "%" },
        { "band0_thickness", "Band 0 Thickness", "68 %", "%" },
        { "band0_output", "Band 0 Output", "0.0 dB", "dB" },
        { "band1_zorva", "Band 1 Zorva", "Mustard", "" },
        { "band1_circuit", "Band 1 Circuit", "1", "" },
        { "band1_amount", "Band 1 Amount", "62 %", "%" },
        { "band1_drive", "Band 1 Drive", "8.5 dB", "dB" },
        { "band1_warmth", "Band 1 Warmth", "70 %", "%" },
        { "band1_brightness", "Band 1 Brightness", "55 %", "%" },
        { "band1_thickness", "Band 1 Thickness", "68 %", "%" },
        { "band1_output", "Band 1 Output", "0.0 dB", "dB" },
        { "band2_zorva", "Band 2 Zorva", "Hot Zorva", "" },
        { "band2_circuit", "Band 2 Circuit", "1", "" },
        { "band2_amount", "Band 2 Amount", "62 %", "%" },
        { "band2_drive", "Band 2 Drive", "8.5 dB", "dB" },
        { "band2_warmth", "Band 2 Warmth", "70 %", "%" },
        { "band2_brightness", "Band 2 Brightness", "55 %", "%" },
        { "band2_thickness", "Band 2 Thickness", "68 %", "%" },
        { "band2_output", "Band 2 Output", "0.0 dB", "dB" },
    };
} // namespace

TEST (ParameterLayout, IdsNamesLabelsAndDefaultTextsInHostOrder)
{
    ZorvaplexAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // ASSERT stops the test if the counts differ, so the loop never indexes past expectedLayout.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedLayout)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expectedLayout[i].id);
        // A parameter that is not a RangedAudioParameter stops the test before it is dereferenced.
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expectedLayout[i].id);
        // A maximum length of 100 asks for the full name, so none is shortened.
        EXPECT_EQ (parameter->getName (100), expectedLayout[i].name);
        EXPECT_EQ (parameter->getLabel(), expectedLayout[i].label);
        // A fresh processor is read, so the current text is the default value's text.
        EXPECT_EQ (parameter->getCurrentValueAsText(), expectedLayout[i].defaultText);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        // A parameter's reported index must match its place in the list, so any reordering fails
        // here as well as on the id.
        EXPECT_EQ (parameter->getParameterIndex(), i);
    }
}

TEST (ParameterLayout, RangesAndSteps)
{
    struct Range { const char* id; float minimum, maximum, step; };
    // Only a sample is checked, including one parameter from band 2 and one from band 1. Amount
    // and mix step by 0.1 and the crossovers by whole hertz.
    const Range ranges[] = {
        { "amount", 0.0f, 100.0f, 0.1f },   { "drive", 0.0f, 24.0f, 0.1f },
        { "output", -12.0f, 12.0f, 0.1f },  { "mix", 0.0f, 100.0f, 0.1f },
        { "input_gain", -12.0f, 12.0f, 0.1f }, { "xover_lo", 80.0f, 800.0f, 1.0f },
        { "xover_hi", 1000.0f, 10000.0f, 1.0f }, { "band2_thickness", 0.0f, 100.0f, 0.1f },
        { "band1_output", -12.0f, 12.0f, 0.1f },
    };

    ZorvaplexAudioProcessor processor;

    for (const auto& expected : ranges)
    {
        SCOPED_TRACE (expected.id);
        const auto& range = processor.apvts.getParameter (expected.id)->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.minimum);
        EXPECT_FLOAT_EQ (range.end, expected.maximum);
        EXPECT_FLOAT_EQ (range.interval, expected.step);
        // A skew of 1 means the normalised range maps linearly onto the values.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
    }

    const auto* flavour = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("zorva"));
    ASSERT_NE (flavour, nullptr);
    // The choice order fixes the indices, so index 4 is "Hot Zorva", as the last test below relies
    // on.
    EXPECT_EQ (flavour->choices, juce::StringArray ({ "Ketchup", "Mustard", "Mayo", "BBQ", "Hot Zorva" }));
}

TEST (ValueTexts, EdgeCases)
{
    struct Case { juce::String (*function) (float, int); float value; int maximumLength; const char* text; };
    // A maximum length of 2 must not shorten any text. Percent drops the decimal for whole values
    // but keeps 62.5; decibels always show one decimal, even at 0; hertz round to whole numbers,
    // so 250.5 becomes 251.
    const Case cases[] = {
        { valueTexts::percentToText, 62.5f, 100, "62.5 %" },
        { valueTexts::percentToText, 100.0f, 100, "100 %" },
        { valueTexts::percentToText, 0.0f, 100, "0 %" },
        { valueTexts::percentToText, 62.0f, 2, "62 %" },
        { valueTexts::decibelsToText, 8.5f, 100, "8.5 dB" },
        { valueTexts::decibelsToText, 0.0f, 100, "0.0 dB" },
        { valueTexts::decibelsToText, -12.0f, 100, "-12.0 dB" },
        { valueTexts::decibelsToText, 12.0f, 2, "12.0 dB" },
        { valueTexts::hertzToText, 250.0f, 100, "250 Hz" },
        { valueTexts::hertzToText, 250.5f, 100, "251 Hz" },
        { valueTexts::hertzToText, 10000.0f, 2, "10000 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.function (c.value, c.maximumLength), c.text) << c.value;
}

TEST (ParameterLayout, BandFlavourDefaultsAndTextsFollowTheParameterValue)
{
    ZorvaplexAudioProcessor processor;
    // 62.5 lies on the 0.1 step grid, so the text keeps its half percent.
    testing_helpers::setParameter (processor, "amount", 62.5f);
    EXPECT_EQ (processor.apvts.getParameter ("amount")->getCurrentValueAsText(), "62.5 %");

    testing_helpers::setParameter (processor, "zorva", 4.0f);
    EXPECT_EQ (processor.apvts.getParameter ("zorva")->getCurrentValueAsText(), "Hot Zorva");
    // rawValue gives the choice as its index 4.0, not a normalised fraction.
    EXPECT_FLOAT_EQ (testing_helpers::rawValue (processor, "zorva"), 4.0f);
}

TEST (ProcessorIdentity, AnswersTheHost)
{
    ZorvaplexAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Zorvaplex");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // One program: index 0 is "Default" and any other index gives an empty name.
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // The main input bus has two channels by default.
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "ZorvaplexParams");
}

// The host opens the window through createEditor; it must get an editor of this processor, which
// the processor then knows as its active editor until the editor is deleted.
TEST (ProcessorIdentity, CreatesAnEditorThatBelongsToIt)
{
    ZorvaplexAudioProcessor processor;
    // unique_ptr owns the editor, so the test deletes it at reset rather than leaving it to the
    // processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), &processor);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    // As a wrapper closes the window.
    processor.editorBeingDeleted (editor.get());
    // The processor has been told first, so its active editor must now be null instead of pointing
    // at freed memory.
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (BusLayout, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set input, output; bool accepted; };
    // Only equal mono or stereo sets on input and output pass; a mismatch, 5.1 or a disabled bus
    // is refused.
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };

    ZorvaplexAudioProcessor processor;

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // A layout with an input bus but no output bus at all is refused as well.
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noOutput));
}
