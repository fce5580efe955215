/*
 * Checks how the processor's taste presets reach its parameters. A recorder listens to every
 * parameter and turns each host-visible write back into the parameter's own units, so tests can
 * compare both the values and the order of writes against a table of fifteen rows. Global presets
 * take an explicit flavour and variant, band presets take the flavour from the band's own zorva
 * setting, and copying globals to bands writes eight ids per band. Each recorder is built after
 * its test's setup, so only the writes of the call under test are seen.
 */
#include "MultibandTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using multiband_testing::rawValue;
using multiband_testing::setParameter;

namespace
{
    struct Write
    {
        juce::String id;
        float value; // in the parameter's own units
    };

    // Records every write to any parameter, in order, as a host listening to the plug-in would.
    class WriteRecorder : private juce::AudioProcessorParameter::Listener
    {
    public:
        // Registers on every parameter the processor exposes; the destructor removes the same
        // listeners, so no parameter keeps calling a recorder that is gone.
        explicit WriteRecorder (ZorvaplexAudioProcessor& p) : processor (p)
        {
            for (auto* parameter : processor.getParameters())
                parameter->addListener (this);
        }

        ~WriteRecorder() override
        {
            for (auto* parameter : processor.getParameters())
                parameter->removeListener (this);
        }

        std::vector<Write> writes;

    private:
        // The host sees normalised values and convertFrom0to1 maps them back, so a circuit write
        // of normalised 0.5 is recorded as 1.
        void parameterValueChanged (int index, float newValue) override
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            writes.push_back ({ parameter->getParameterID(), parameter->convertFrom0to1 (newValue) });
        }

        void parameterGestureChanged (int, bool) override {}

        ZorvaplexAudioProcessor& processor;
    };

    void expectWrites (const std::vector<Write>& actual, const std::vector<Write>& expected)
    {
        // The sizes must match before indexing, so ASSERT stops here instead of letting the loop
        // read past the shorter vector.
        ASSERT_EQ (actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (actual[i].id, expected[i].id) << "write " << i;
            EXPECT_FLOAT_EQ (actual[i].value, expected[i].value) << expected[i].id;
        }
    }

    struct PresetRow
    {
        float amount, drive, warmth, brightness, thickness, output;
        int circuit;
        float mix;
    };

    // Rows run flavour by flavour, three variants each, so a preset sits at row flavour*3+variant:
    // flavour 4, variant 2 is row 14, the last. Columns follow PresetRow: amount, drive, warmth,
    // brightness, thickness, output, circuit, mix.
    const PresetRow expectedPresets[15] = {
        { 62, 8.5f, 70, 55, 68, 0, 0, 75 },  { 80, 12, 80, 40, 85, 0, 0, 85 },    { 45, 5, 65, 70, 50, 0, 1, 70 },
        { 70, 14, 30, 85, 40, 1, 0, 80 },    { 50, 8, 40, 80, 45, 0, 0, 75 },     { 60, 10, 55, 65, 60, 1, 1, 80 },
        { 48, 5, 65, 45, 72, 0, 0, 70 },     { 35, 3, 60, 55, 55, 0, 0, 60 },     { 60, 8, 55, 50, 75, 0, 2, 75 },
        { 70, 12, 78, 35, 80, -1, 0, 85 },   { 65, 10, 70, 45, 70, 0, 0, 80 },    { 85, 16, 85, 30, 90, -2, 1, 90 },
        { 60, 8, 40, 60, 50, -1, 0, 80 },    { 75, 14.5f, 50, 60, 65, -2, 0, 90 }, { 90, 20, 40, 55, 70, -3, 1, 95 },
    };
} // namespace

TEST (TastePresets, GlobalPresetWritesItsValuesInOrderAndKeepsTheFlavour)
{
    ZorvaplexAudioProcessor processor;
    setParameter (processor, "zorva", 2.0f);
    WriteRecorder recorder (processor);

    // Row 14 gives the expected writes, with mix written before circuit. The explicit flavour 4
    // takes precedence over the zorva setting of 2, which stays untouched.
    processor.applyGlobalTaste (4, 2);

    expectWrites (recorder.writes, { { "amount", 90 }, { "drive", 20 }, { "warmth", 40 }, { "brightness", 55 },
                                     { "thickness", 70 }, { "output", -3 }, { "mix", 95 }, { "circuit", 1 } });
    EXPECT_EQ (rawValue (processor, "zorva"), 2.0f);
    // Circuit 1 sits at normalised 0.5, the middle of its range.
    EXPECT_EQ (processor.apvts.getParameter ("circuit")->getValue(), 0.5f);
}

TEST (TastePresets, BandPresetFollowsTheBandsFlavourAndLeavesMixAlone)
{
    ZorvaplexAudioProcessor processor;
    setParameter (processor, "zorva", 4.0f);
    setParameter (processor, "band1_circuit", 2.0f);
    ASSERT_EQ (processor.getBandFlavour (1), 1); // Mustard by default
    WriteRecorder recorder (processor);

    // Band 1's flavour 1 with variant 0 selects row 3 (70, 14, 30, 85, 40, 1, circuit 0, mix 80).
    // The row's mix is not written, band1_circuit moves from 2 to 0, and the global zorva of 4
    // plays no part.
    processor.applyBandTaste (1, 0);

    expectWrites (recorder.writes, { { "band1_amount", 70 }, { "band1_drive", 14 }, { "band1_warmth", 30 },
                                     { "band1_brightness", 85 }, { "band1_thickness", 40 }, { "band1_output", 1 },
                                     { "band1_circuit", 0 } });
    EXPECT_EQ (rawValue (processor, "mix"), 75.0f);
}

TEST (TastePresets, EveryPresetLandsInTheParameters)
{
    ZorvaplexAudioProcessor processor;

    // Goes through all fifteen rows on one processor, so each preset must overwrite every value
    // the previous one left.
    for (int flavour = 0; flavour < 5; ++flavour)
        for (int variant = 0; variant < 3; ++variant)
        {
            SCOPED_TRACE (testing::Message() << "flavour " << flavour << " variant " << variant);
            const auto& row = expectedPresets[flavour * 3 + variant];

            processor.applyGlobalTaste (flavour, variant);
            EXPECT_FLOAT_EQ (rawValue (processor, "amount"), row.amount);
            EXPECT_FLOAT_EQ (rawValue (processor, "drive"), row.drive);
            EXPECT_FLOAT_EQ (rawValue (processor, "warmth"), row.warmth);
            EXPECT_FLOAT_EQ (rawValue (processor, "brightness"), row.brightness);
            EXPECT_FLOAT_EQ (rawValue (processor, "thickness"), row.thickness);
            EXPECT_FLOAT_EQ (rawValue (processor, "output"), row.output);
            EXPECT_EQ (rawValue (processor, "circuit"), static_cast<float> (row.circuit));
            EXPECT_FLOAT_EQ (rawValue (processor, "mix"), row.mix);

            // Through a band whose flavour is this one.
            setParameter (processor, "band2_zorva", static_cast<float> (flavour));
            processor.applyBandTaste (2, variant);
            EXPECT_FLOAT_EQ (rawValue (processor, "band2_drive"), row.drive);
            EXPECT_EQ (rawValue (processor, "band2_circuit"), static_cast<float> (row.circuit));
        }
}

TEST (TastePresets, OutOfRangeIndexesChangeNothing)
{
    ZorvaplexAudioProcessor processor;
    WriteRecorder recorder (processor);

    // Valid flavours run 0 to 4, variants 0 to 2 and bands 0 to 2. Each call here has one index
    // just outside its range and must produce no write at all.
    processor.applyGlobalTaste (5, 0);
    processor.applyGlobalTaste (0, 3);
    processor.applyGlobalTaste (-1, 0);
    processor.applyGlobalTaste (0, -1);
    processor.applyBandTaste (3, 0);
    processor.applyBandTaste (-1, 0);
    processor.applyBandTaste (0, 3);
    processor.applyBandTaste (0, -2);
    processor.applyTaste (5, 1, "band0_");

    EXPECT_TRUE (recorder.writes.empty());
}

TEST (TastePresets, BandFlavours)
{
    ZorvaplexAudioProcessor processor;
    // The defaults per band are 0, 1 and 4; a band outside 0 to 2 reports flavour 0.
    EXPECT_EQ (processor.getBandFlavour (0), 0);
    EXPECT_EQ (processor.getBandFlavour (1), 1);
    EXPECT_EQ (processor.getBandFlavour (2), 4);
    EXPECT_EQ (processor.getBandFlavour (3), 0);
    EXPECT_EQ (processor.getBandFlavour (-1), 0);

    setParameter (processor, "band0_zorva", 3.0f);
    EXPECT_EQ (processor.getBandFlavour (0), 3);
}

TEST (TastePresets, CopyGlobalToBandsCopiesTheEightBandParameters)
{
    ZorvaplexAudioProcessor processor;
    const std::vector<Write> globals { { "zorva", 3 },      { "circuit", 2 },   { "amount", 33.3f },
                                       { "drive", 8.5f },   { "warmth", 12 },   { "brightness", 91 },
                                       { "thickness", 4.5f }, { "output", -7.2f } };
    for (const auto& g : globals)
        setParameter (processor, g.id, g.value);
    setParameter (processor, "mix", 40);
    setParameter (processor, "input_gain", 3);
    setParameter (processor, "xover_lo", 500);

    WriteRecorder recorder (processor);
    // Mix, input_gain and xover_lo are global only, so none of them may show up among the copied
    // writes.
    processor.copyGlobalToBands();

    // 24 writes, band by band, each band in the same order.
    std::vector<Write> expected;
    for (const auto* band : { "band0_", "band1_", "band2_" })
        for (const auto& g : globals)
            expected.push_back ({ band + g.id, g.value });
    expectWrites (recorder.writes, expected);

    // Stripping everything up to the first underscore turns a band id such as band1_drive back
    // into the global id it copies.
    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (rawValue (processor, id), rawValue (processor, id.fromFirstOccurrenceOf ("_", false, false)))
            << id;

    EXPECT_EQ (rawValue (processor, "mix"), 40.0f);
    EXPECT_EQ (rawValue (processor, "xover_lo"), 500.0f);
}
