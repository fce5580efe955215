/*
 * Tests the saturation code through its per-sample entry point shapeSample and its block entry
 * point FlavourCurve::processInPlace, both driven by a BandProcessor's flavour, circuit, drive and
 * amount settings. Small helpers build a band and run an input sequence through one fresh
 * ChannelState, so every expected value starts from a zeroed state and depends on the order of its
 * inputs. The tests pin known outputs and the state left behind (previous input, previous
 * antiderivative, crusher hold). They also cover fallback for out-of-range selectors and huge, NaN
 * and infinite input, and require every block runner the processor supports to reproduce the
 * per-sample results and state.
 */
#include "FlavourShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Sets only the four settings these tests vary; drive defaults to 0 and amount to 100, and
    // every other field keeps BandProcessor's default.
    BandProcessor makeBand (int flavour, int circuit, float drive = 0.0f, float amount = 100.0f)
    {
        BandProcessor band;
        band.settings.flavour = flavour;
        band.settings.circuit = circuit;
        band.settings.drive = drive;
        band.settings.amount = amount;
        return band;
    }

    // All inputs pass through one ChannelState made here, so each call sees the state the previous
    // call left and the first call sees a default-constructed state. Two calls with equal
    // arguments therefore give equal vectors, which lets the fallback test compare whole sequences
    // with EXPECT_EQ.
    std::vector<double> shapeSequence (const BandProcessor& band, const std::vector<double>& inputs)
    {
        ChannelState state;
        std::vector<double> outputs;
        for (auto x : inputs)
            outputs.push_back (shapeSample (band, x, state));
        return outputs;
    }

    std::vector<double> testSignal()
    {
        // The fixed seed makes the 711-sample signal identical on every run and in both halves of
        // each comparison.
        std::mt19937 random (42);
        // Random levels reach past ±1 on both sides, beyond the sine's 1.3 peak.
        std::uniform_real_distribution<double> level (-1.6, 1.6);
        std::vector<double> signal;

        // Smooth stretches, jumps across zero, repeats and tiny steps around the epsilon.
        for (int i = 0; i < 400; ++i)
            signal.push_back (1.3 * std::sin (i * 0.05));
        for (int i = 0; i < 300; ++i)
            signal.push_back (level (random));
        // The last two values, ±1000, are far outside the rest of the signal.
        for (auto x : { 0.0, 0.0, 0.00005, -0.00005, -0.0001, 0.0, 0.5, 0.5, -0.5, 1.0e3, -1.0e3 })
            signal.push_back (x);
        return signal;
    }

    // Inputs and expected values are paired by index; the loop reads expected only up to
    // outputs.size(), so expected needs at least as many entries as inputs.
    struct NumericCase
    {
        const char* what;
        int flavour, circuit;
        float drive, amount;
        std::vector<double> inputs, expected;
    };
} // namespace

TEST (FlavourShaper, KnownValuesFromAZeroedState)
{
    // Magnitude expected from the hot-tube case once its input has stayed at +1 and then stepped
    // to -1.
    const double nOf26 = 1.0 / 1.48;
    // The BBQ expectations are rounded through float to match the crusher's float-held sample.
    // With amount 100 on circuit 2 the hold count is 3, so the first level is output four times
    // (the sample plus three holds) before the next one appears.
    const double bbqLow = static_cast<double> (static_cast<float> (49.0 / 255.0));
    const double bbqHigh = static_cast<double> (static_cast<float> (98.0 / 255.0));

    // Each sequence starts from a zeroed state. For the hard clip, 0.2125 is half of 0.425: the
    // first output averages the curve from the zeroed previous input 0 up to 0.5, and the repeated
    // 0.5 gives the curve's own value. The last case expects an input of 10 to come out at exactly
    // 2.
    const NumericCase cases[] = {
        { "hard clip, equal inputs", 4, 0, 0.0f, 100.0f, { 0.5, 0.5 }, { 0.2125, 0.425 } },
        { "fuzz", 4, 1, 0.0f, 100.0f, { 2.0, 2.0 }, { std::tanh (2.8 * 0.75) / std::tanh (2.0), std::tanh (2.8) / std::tanh (2.0) } },
        { "hot tube across zero", 4, 2, 0.0f, 100.0f, { 1.0, 1.0, -1.0 }, { 0.502487, nOf26, -nOf26 } },
        { "bbq crusher holds four", 3, 2, 0.0f, 100.0f, { 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3 },
          { bbqLow, bbqLow, bbqLow, bbqLow, bbqHigh, bbqHigh, bbqHigh, bbqHigh, bbqHigh } },
        { "beyond two is limited", 1, 1, 0.0f, 100.0f, { 10.0, 10.0 }, { 2.0, 2.0 } },
    };

    for (const auto& c : cases)
    {
        // Labels any failure inside this iteration with the case name.
        SCOPED_TRACE (c.what);
        const auto outputs = shapeSequence (makeBand (c.flavour, c.circuit, c.drive, c.amount), c.inputs);
        for (size_t i = 0; i < outputs.size(); ++i)
            EXPECT_NEAR (outputs[i], c.expected[i], 1.0e-6) << "sample " << i;
    }
}

// Flavour 4 is the hard clip; the test shows that its state holds the input after gain, not the
// shaped output.
TEST (FlavourShaper, HardClipKeepsTheGainedInputInItsState)
{
    ChannelState state;
    const auto band = makeBand (4, 1);
    shapeSample (band, 2.0, state);
    shapeSample (band, 2.0, state);
    EXPECT_EQ (state.prevInput, 2.0);
    // After two equal inputs of 2.0 the stored antiderivative is 1.5, which pins the hard clip's
    // antiderivative at that input.
    EXPECT_EQ (state.prevAntiderivative, 1.5);

    ChannelState gained;
    // 20 dB is a factor of 10, so the input 0.5 is stored as 5.0.
    shapeSample (makeBand (4, 0, 20.0f), 0.5, gained);
    EXPECT_NEAR (gained.prevInput, 5.0, 1.0e-12);
}

TEST (FlavourShaper, ZeroAfterZeroIsZeroForEveryFlavourAndCircuit)
{
    // Covers all 5 flavours × 3 circuits at three drives, and requires an exact 0.0 rather than a
    // near value.
    for (int flavour = 0; flavour < 5; ++flavour)
        for (int circuit = 0; circuit < 3; ++circuit)
            for (auto drive : { 0.0f, 8.5f, 24.0f })
            {
                const auto outputs = shapeSequence (makeBand (flavour, circuit, drive, 62.0f), { 0.0, 0.0 });
                EXPECT_EQ (outputs[1], 0.0) << flavour << "/" << circuit << " drive " << drive;
            }
}

TEST (FlavourShaper, SymmetricCurveAveragesAcrossZeroAsymmetricOnesDoNot)
{
    // The tanh antiderivative is even, so averaging from 0.5 to -0.5 divides F(-0.5) - F(0.5) = 0
    // by the step and gives 0.
    ChannelState symmetric;
    adaaTanh (0.5, 2.0, symmetric);
    EXPECT_NEAR (adaaTanh (-0.5, 2.0, symmetric), 0.0, 1.0e-15);

    // The asymmetric curves do not average across zero. From 0.5 to -0.5 they return the negative
    // side's direct value, tanh(kNeg·x)/tanh(kNeg) or atan(kNeg·x)/atan(kNeg), here with kNeg = 1.
    ChannelState asymmetric;
    adaaAsymmetricTanh (0.5, 2.0, 1.0, asymmetric);
    EXPECT_DOUBLE_EQ (adaaAsymmetricTanh (-0.5, 2.0, 1.0, asymmetric), std::tanh (-0.5) / std::tanh (1.0));

    ChannelState arctangent;
    adaaAsymmetricAtan (0.5, 2.0, 1.0, arctangent);
    EXPECT_DOUBLE_EQ (adaaAsymmetricAtan (-0.5, 2.0, 1.0, arctangent), std::atan (-0.5) / std::atan (1.0));
}

TEST (FlavourShaper, EpsilonBoundariesOfTheAsymmetricCurves)
{
    // From a zeroed state (0 counts as non-negative): a step of exactly epsilon across zero is
    // averaged, a larger one or a smaller one is evaluated directly.
    const double kPos = 2.0, kNeg = 1.0;
    // The antiderivative of tanh(k·v)/tanh(k). It is 0 at v = 0, so from a zeroed state the
    // averaged value is F(x)/x.
    auto tanhAntiderivative = [] (double v, double k) { return std::log (std::cosh (k * v)) / (std::tanh (k) * k); };
    // The antiderivative of atan(k·v)/atan(k), which is also 0 at v = 0.
    auto atanAntiderivative = [] (double v, double k)
    { return (v * std::atan (k * v) - std::log (1.0 + (k * v) * (k * v)) / (2.0 * k)) / std::atan (k); };

    struct Case { double x; bool averaged; };
    // Steps from 0 to -0.0001 (exactly epsilon), -0.00011 (larger) and -0.00009 (smaller). Only
    // the exact one expects the averaged branch.
    for (const auto& c : { Case { -0.0001, true }, Case { -0.00011, false }, Case { -0.00009, false } })
    {
        SCOPED_TRACE (c.x);
        ChannelState tanhState, atanState;
        const auto tanhResult = adaaAsymmetricTanh (c.x, kPos, kNeg, tanhState);
        const auto atanResult = adaaAsymmetricAtan (c.x, kPos, kNeg, atanState);

        if (c.averaged)
        {
            EXPECT_DOUBLE_EQ (tanhResult, tanhAntiderivative (c.x, kNeg) / c.x);
            EXPECT_DOUBLE_EQ (atanResult, atanAntiderivative (c.x, kNeg) / c.x);
        }
        else
        {
            EXPECT_DOUBLE_EQ (tanhResult, std::tanh (kNeg * c.x) / std::tanh (kNeg));
            EXPECT_DOUBLE_EQ (atanResult, std::atan (kNeg * c.x) / std::atan (kNeg));
        }

        // The state takes the new input and its antiderivative on both branches, so the next call
        // can average from here.
        EXPECT_EQ (tanhState.prevInput, c.x);
        EXPECT_DOUBLE_EQ (tanhState.prevAntiderivative, tanhAntiderivative (c.x, kNeg));
        EXPECT_DOUBLE_EQ (atanState.prevAntiderivative, atanAntiderivative (c.x, kNeg));
    }
}

TEST (FlavourShaper, CrusherHoldFollowsAmount)
{
    struct Case { int circuit; float amount; int hold; };
    // Each case checks the hold count after one sample. On circuit 1 it drops from 7 to 4 when
    // amount halves; an amount of 200, outside the parameter's range, still raises it on circuit 0
    // from 2 to 6; amount 0 gives no hold.
    const Case cases[] = { { 2, 100.0f, 3 }, { 1, 100.0f, 7 }, { 0, 50.0f, 2 }, { 1, 50.0f, 4 },
                           { 0, 200.0f, 6 }, { 0, 0.0f, 0 } };

    for (const auto& c : cases)
    {
        ChannelState state;
        shapeSample (makeBand (3, c.circuit, 0.0f, c.amount), 0.3, state);
        EXPECT_EQ (state.holdCount, c.hold) << "circuit " << c.circuit << " amount " << c.amount;
    }

    // At amount 0 the smooth curve comes through untouched although it is requantised every call.
    ChannelState crushed, smooth;
    // BBQ (flavour 3) at drive 5 and amount 0.
    const auto band = makeBand (3, 0, 5.0f, 0.0f);
    // With drive 5, c = 5/24 × 2.5 + 1 ≈ 1.5208.
    const auto c = 5.0 / 24.0 * 2.5 + 1.0;
    for (auto x : { 0.3, 0.31, -0.7 })
    {
        // The expected value comes from adaaTanh with its own parallel state, scaled by 1/((c - 1)
        // × 0.3 + 1) ≈ 1/1.15625 ≈ 0.8649. The crushed output must equal it exactly and keep
        // holdCount 0.
        const auto expected = 1.0 / ((c - 1.0) * 0.3 + 1.0) * adaaTanh (x, c, smooth);
        EXPECT_EQ (shapeSample (band, x, crushed), expected);
        EXPECT_EQ (crushed.holdCount, 0);
    }
}

TEST (FlavourShaper, CrusherRoundingIsTheLibrarysRounding)
{
    // The list covers signed zeros, halves of both signs and 0.49999999999999994, the largest
    // double below 0.5. Adding 0.5 and flooring would round that value up to 1. It also covers
    // values above 2^52 that are already whole, and both infinities.
    std::vector<double> values { 0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                 4094.5, -4094.5, 4095.0, 1.0e15 + 0.5, 4.0e15, -4.0e15, 1.0e300,
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    std::mt19937 random (3);
    std::uniform_real_distribution<double> level (-4095.0, 4095.0);
    for (int i = 0; i < 10000; ++i)
        values.push_back (level (random));

    for (auto v : values)
    {
        const auto expected = std::round (v);
        const auto actual = shaper::roundHalfAwayFromZero (v);
        // The bit patterns are compared because EXPECT_EQ would accept 0.0 for -0.0; the result's
        // sign must match std::round as well.
        EXPECT_EQ (std::memcmp (&actual, &expected, sizeof (double)), 0) << v;
    }
    // NaN is checked on its own because NaN never compares equal and its payload bits may vary.
    EXPECT_TRUE (std::isnan (shaper::roundHalfAwayFromZero (std::numeric_limits<double>::quiet_NaN())));
}

TEST (FlavourShaper, OutOfRangeFlavourAndCircuitTakeTheFallbackBranches)
{
    const auto signal = testSignal();

    for (int circuit = 0; circuit < 3; ++circuit)
        for (int flavour : { -1, 5, 1000 })
            EXPECT_EQ (shapeSequence (makeBand (flavour, circuit, 6.0f), signal), shapeSequence (makeBand (4, circuit, 6.0f), signal))
                << "flavour " << flavour << " circuit " << circuit;

    for (int flavour = 0; flavour < 5; ++flavour)
        for (int circuit : { -1, 3 })
            EXPECT_EQ (shapeSequence (makeBand (flavour, circuit, 6.0f), signal), shapeSequence (makeBand (flavour, 0, 6.0f), signal))
                << "flavour " << flavour << " circuit " << circuit;
}

TEST (FlavourShaper, DriveZeroIsNotTransparent)
{
    struct Case { int flavour, circuit; double expected; };
    // Direct values at an unchanged input, so that the curve itself is seen.
    const Case cases[] = {
        { 0, 1, 1.0 / ((0.7 - 1.0) * 0.3 + 1.0) * std::tanh (0.5 * 0.7) / std::tanh (0.7) },
        { 2, 0, std::tanh (0.5) / std::tanh (1.0) },
        { 1, 0, 1.0 / 0.88 * std::atan (0.6 * 0.5) / std::atan (0.6) },
    };

    for (const auto& c : cases)
    {
        ChannelState state;
        const auto band = makeBand (c.flavour, c.circuit);
        // Priming with 0.5 makes the second call see an unchanged input, so the direct value is
        // returned rather than an average from 0.
        shapeSample (band, 0.5, state);
        EXPECT_DOUBLE_EQ (shapeSample (band, 0.5, state), c.expected) << c.flavour << "/" << c.circuit;
    }
}

TEST (FlavourShaper, HugeInputsStayFiniteAndMatchTheCurveNearTheRangeEdge)
{
    for (int flavour = 0; flavour < 5; ++flavour)
        for (int circuit = 0; circuit < 3; ++circuit)
        {
            ChannelState state;
            const auto band = makeBand (flavour, circuit, 24.0f);
            // One state runs through every input, so each huge step is averaged against the
            // previous huge value. The last input, 0.1, checks recovery after -3e300.
            for (auto x : { 1.0e6, 1.0e6, -3.0e300, 2.0e9, 0.1 })
            {
                const auto y = shapeSample (band, x, state);
                // Every output must be finite and within ±2, the limit the known-values test hits
                // at exactly 2.
                EXPECT_TRUE (std::isfinite (y) && std::abs (y) <= 2.0) << flavour << "/" << circuit << " x " << x;
            }
        }

    // Just inside the range of cosh the ordinary formula is used, just outside the stable one
    // continues it without a step.
    EXPECT_EQ (shaper::logCosh (700.0), std::log (std::cosh (700.0)));
    // cosh overflows a double a little above 710. Past that point log(cosh(v)) grows like v - log
    // 2, so two inputs 0.5 apart must give results 0.5 apart.
    EXPECT_NEAR (shaper::logCosh (710.5) - shaper::logCosh (710.0), 0.5, 1.0e-12);
}

TEST (FlavourShaper, NanPassesThroughTheLimit)
{
    ChannelState state;
    // NaN must come out as NaN rather than be clamped to a finite limit.
    EXPECT_TRUE (std::isnan (shapeSample (makeBand (0, 0), std::numeric_limits<double>::quiet_NaN(), state)));
}

namespace
{
    // The per-sample code (null) and every vector instruction set this processor can run.
    std::vector<const shaper::kernels::Table*> blockRunners()
    {
        // supportedTables fills at most 8 entries and returns how many it wrote; only that many
        // are copied.
        const shaper::kernels::Table* tables[8] {};
        const auto count = shaper::kernels::supportedTables (tables, 8);
        // The null entry comes first, so the exact per-sample comparison runs before any vector
        // runner.
        std::vector<const shaper::kernels::Table*> runners { nullptr };
        runners.insert (runners.end(), tables, tables + count);
        return runners;
    }

    // Null stands for the per-sample path in trace messages.
    const char* runnerName (const shaper::kernels::Table* table) { return table == nullptr ? "per sample" : table->name; }

    // A block longer than the runners' working chunk and no whole number of vectors, with steps
    // that straddle epsilon and zero, values far beyond full scale and the edge of the float range.
    std::vector<float> blockSignal()
    {
        std::vector<float> floats;
        // The double test signal is narrowed to float, the sample type the block runners take.
        for (auto x : testSignal())
            floats.push_back (static_cast<float> (x));
        // 3e38 is close to float's largest finite value, and 1e-30 is tiny but not denormal;
        // signed zeros and a step of 0.00015 follow.
        for (auto x : { 3.0e38f, 3.0e38f, -3.0e38f, 1.0e-30f, -1.0e-30f, 0.0f, -0.0f, 0.00015f, 0.0f, 0.7f })
            floats.push_back (x);
        return floats;
    }
} // namespace

// The block runners give shapeSample's results: bit for bit sample by sample, and to well within
// 1e-6 with vector maths, whose curve values may differ from the C library's in the last places.
// The state they leave (and so the next block) is the same.
TEST (FlavourShaper, BlockRunnersMatchShapeSample)
{
    const auto floats = blockSignal();
    double largest = 0.0;

    for (const auto* table : blockRunners())
        for (int flavour = -1; flavour < 6; ++flavour)
            for (int circuit = -1; circuit < 4; ++circuit)
                for (auto drive : { 0.0f, 8.5f, 12.0f, 24.0f })
                {
                    SCOPED_TRACE (::testing::Message() << runnerName (table) << " " << flavour << "/" << circuit << " drive " << drive);
                    const auto band = makeBand (flavour, circuit, drive, 62.0f);
                    ChannelState perSample, perBlock;
                    // Both states start in the middle of a hold with a held value, so the first
                    // block sample must continue that hold.
                    perBlock.holdCount = perSample.holdCount = 1;
                    perBlock.heldSample = perSample.heldSample = 0.25f;

                    auto block = floats;
                    shaper::FlavourCurve (band.settings).processInPlace (block.data(), static_cast<int> (block.size()), perBlock, table);

                    for (size_t i = 0; i < floats.size(); ++i)
                    {
                        // The reference is computed in double from the same float input and
                        // narrowed to float like the block output.
                        const auto expected = static_cast<float> (shapeSample (band, static_cast<double> (floats[i]), perSample));
                        if (table == nullptr)
                        {
                            // ASSERT leaves the whole test at the first mismatch, so one faulty
                            // runner does not flood the log with every later sample.
                            ASSERT_EQ (block[i], expected) << "sample " << i;
                        }
                        else
                        {
                            ASSERT_NEAR (block[i], expected, 1.0e-6) << "sample " << i;
                        }
                        largest = std::max (largest, std::abs (static_cast<double> (block[i]) - static_cast<double> (expected)));
                    }

                    EXPECT_EQ (perBlock.prevInput, perSample.prevInput);
                    // The tolerance is relative for large antiderivatives and 1e-12 absolute below
                    // magnitude 1.
                    EXPECT_NEAR (perBlock.prevAntiderivative, perSample.prevAntiderivative,
                                 1.0e-12 * std::max (1.0, std::abs (perSample.prevAntiderivative)));
                    EXPECT_EQ (perBlock.holdCount, perSample.holdCount);
                    EXPECT_EQ (perBlock.heldSample, perSample.heldSample);
                    if (table == nullptr)
                    {
                        // The per-sample runner must leave every byte of the state identical, not
                        // just the four fields checked above.
                        EXPECT_EQ (std::memcmp (&perBlock, &perSample, sizeof (ChannelState)), 0);
                    }
                }

    // Records the worst difference found over all runners as a test property and prints it.
    RecordProperty ("largestDeviation", ::testing::PrintToString (largest));
    std::cout << "largest deviation of a block runner from shapeSample: " << largest << "\n";
}

// A block that starts exactly epsilon away from the previous input, across zero: the asymmetric
// curves average there (and not a step further), as shapeSample does.
TEST (FlavourShaper, BlockRunnersAverageAnExactEpsilonStepAcrossZero)
{
    // After a previous input of -0.0001, the step to 0.0 is exactly epsilon across zero; the step
    // from 0.0 to -0.00011 is larger.
    const std::vector<float> block { 0.0f, -0.00011f, 0.2f };

    for (const auto* table : blockRunners())
        for (int flavour : { 0, 1 }) // asymmetric tanh, asymmetric atan
        {
            SCOPED_TRACE (::testing::Message() << runnerName (table) << " flavour " << flavour);
            const auto band = makeBand (flavour, 0, 12.0f, 62.0f);
            ChannelState perSample, perBlock;
            // The per-sample state is primed first and then copied, so both paths start from the
            // same non-zero state.
            shapeSample (band, -0.0001, perSample);
            perBlock = perSample;

            auto samples = block;
            shaper::FlavourCurve (band.settings).processInPlace (samples.data(), static_cast<int> (samples.size()), perBlock, table);

            for (size_t i = 0; i < block.size(); ++i)
                EXPECT_NEAR (samples[i], static_cast<float> (shapeSample (band, static_cast<double> (block[i]), perSample)), 1.0e-6)
                    << "sample " << i;
        }
}

// A NaN or an infinity in the block gives what shapeSample gives: NaN stays NaN (so that the
// chain can tell and recover), and the following samples match again once the input is finite.
TEST (FlavourShaper, BlockRunnersPassNonFiniteSamplesOnAsShapeSampleDoes)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const std::vector<float> signal { 0.1f, 0.3f, nan, 0.2f, 0.2f, -0.4f, inf, -inf, 0.5f, 0.5f, -0.5f, nan, nan, 0.0f };

    for (const auto* table : blockRunners())
        for (int flavour = 0; flavour < 5; ++flavour)
            for (int circuit = 0; circuit < 3; ++circuit)
            {
                SCOPED_TRACE (::testing::Message() << runnerName (table) << " " << flavour << "/" << circuit);
                const auto band = makeBand (flavour, circuit, 12.0f, 62.0f);
                ChannelState perSample, perBlock;
                auto block = signal;
                shaper::FlavourCurve (band.settings).processInPlace (block.data(), static_cast<int> (block.size()), perBlock, table);

                for (size_t i = 0; i < signal.size(); ++i)
                {
                    const auto expected = static_cast<float> (shapeSample (band, static_cast<double> (signal[i]), perSample));
                    // NaN is checked with isnan because EXPECT_NEAR always fails when either side
                    // is NaN.
                    if (std::isnan (expected))
                    {
                        EXPECT_TRUE (std::isnan (block[i])) << "sample " << i;
                    }
                    else
                    {
                        EXPECT_NEAR (block[i], expected, 1.0e-6) << "sample " << i;
                    }
                }
            }
}

// Every flavour and circuit at drives 12 and 24 (amount 50, which BBQ reads), from a zeroed state,
// for the inputs 0.5, 0.5, -0.3, -0.3, 0.05: the values were worked out from the written curve
// formulas with a separate script, not with this code. They pin every drive factor, steepness and
// level compensation, the transformer's even-order term and the crusher's hold and quantiser.
TEST (FlavourShaper, CurvesMatchValuesWorkedOutFromTheFormulas)
{
    struct Case
    {
        int flavour, circuit;
        float drive;
        double expected[5];
    };

    // Two drives for each of the 15 flavour and circuit pairs. The 1e-12 tolerance below leaves
    // room only for floating-point rounding.
    const Case cases[] = {
        { 0, 0, 12.0f, { 0.35551330754215371, 0.59296039097226461, -0.30616792653373737, -0.30616792653373737, 0.08692423273983399 } },
        { 0, 0, 24.0f, { 0.34891895354841684, 0.50772346714390415, -0.31196919247527949, -0.31196919247527949, 0.10395146776334481 } },
        { 0, 1, 12.0f, { 0.33901333843419645, 0.61040126500137926, 0.13017714572118472, -0.41758242076617796, -0.18134413727784837 } },
        { 0, 1, 24.0f, { 0.35787149846548871, 0.5791712795371633, 0.1308725091766744, -0.44863632760602762, -0.20558738358296935 } },
        { 0, 2, 12.0f, { 0.35551330754215371, 0.59296039097226461, -0.39965139126590121, -0.39965139126590121, 0.08692423273983399 } },
        { 0, 2, 24.0f, { 0.34891895354841684, 0.50772346714390415, -0.40609650763138067, -0.40609650763138067, 0.10395146776334481 } },
        { 1, 0, 12.0f, { 0.30433157268195149, 0.54054705113254953, -0.32081180557964706, -0.32081180557964706, 0.069833752743486355 } },
        { 1, 0, 24.0f, { 0.28630378458587624, 0.45973249758321716, -0.30482777085166679, -0.30482777085166679, 0.076972152777404268 } },
        { 1, 1, 12.0f, { 0.34814054084857843, 0.64788755571405154, 0.12801685769718585, -0.39707817797049416, -0.18256485084165586 } },
        { 1, 1, 24.0f, { 0.37094122231159038, 0.60809658730076488, 0.12874454651087225, -0.42912602932338179, -0.21111508249984098 } },
        { 1, 2, 12.0f, { 0.34855353421017304, 0.60572224842011224, -0.31890136419307824, -0.31890136419307824, 0.081053484124700176 } },
        { 1, 2, 24.0f, { 0.35440204435771772, 0.53270832189939554, -0.32904323476819791, -0.32904323476819791, 0.10019492813737939 } },
        { 2, 0, 12.0f, { 0.34855353421017304, 0.60572224842011224, 0.13180765964385344, -0.43236364024779722, -0.1908588202377077 } },
        { 2, 0, 24.0f, { 0.35766480965153796, 0.55707015788605851, 0.12823657775122169, -0.44985198858086223, -0.21095922488174235 } },
        { 2, 1, 12.0f, { 0.32979951457689927, 0.60999987195295291, 0.12804871126376743, -0.40380531918229579, -0.17334911790991936 } },
        { 2, 1, 24.0f, { 0.35149603697067894, 0.60210187865304554, 0.13206369323292724, -0.43712514926696883, -0.19432516687406526 } },
        { 2, 2, 12.0f, { 0.34855353421017304, 0.60572224842011224, -0.37499389664571109, -0.37499389664571109, 0.081053484124700176 } },
        { 2, 2, 24.0f, { 0.35766480965153796, 0.55707015788605851, -0.39369252704464619, -0.39369252704464619, 0.0958895113811363 } },
        { 3, 0, 12.0f, { 0.35166691733810224, 0.47672749337808096, 0.2418607114357052, -0.43739987381405554, -0.31596313905663548 } },
        { 3, 0, 24.0f, { 0.35550623175406626, 0.44723319700842307, 0.24056881572320118, -0.44759052229073271, -0.3306251147218397 } },
        { 3, 1, 12.0f, { 0.35179581238242902, 0.47685638842240774, 0.24198960648003198, -0.042765477976271671, 0.078671256781148335 } },
        { 3, 1, 24.0f, { 0.35563655730986765, 0.44736352256422446, 0.24069914127900258, -0.045872889281775742, 0.071092518287117212 } },
        { 3, 2, 12.0f, { 0.35231332971069135, 0.47737390575067007, 0.24250712380829431, -0.4383263982147666, -0.31688966345734654 } },
        { 3, 2, 24.0f, { 0.35615982648635081, 0.44788679174070761, 0.24122241045548573, -0.44731041026261076, -0.33034500269371775 } },
        { 4, 0, 12.0f, { 0.63648965332168572, 0.84999999999999998, 0.21249999999999999, -0.84999999999999998, -0.41147125135346263 } },
        { 4, 0, 24.0f, { 0.79636862571918354, 0.84999999999999998, 0.21249999999999999, -0.84999999999999998, -0.60384235054197843 } },
        { 4, 1, 12.0f, { 1.0064624202850772, 1.0296712881627945, 0.62691959193701963, -1.0296712881627945, -0.90799266346626673 } },
        { 4, 1, 24.0f, { 1.0264488939622005, 1.0296712881627945, 0.62691959193701963, -1.0296712881627945, -0.99919479562324931 } },
        { 4, 2, 12.0f, { 0.2789723550907674, 0.34310232006991426, -0.27601722342017104, -0.27601722342017104, 0.1211532602476886 } },
        { 4, 2, 24.0f, { 0.11006763316024712, 0.11617792305383638, -0.11609245266031061, -0.11609245266031061, 0.10064079532188409 } },
    };

    // The repeated 0.5 and -0.3 give direct curve values, and each change of level gives an
    // averaged one.
    const double inputs[] = { 0.5, 0.5, -0.3, -0.3, 0.05 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "flavour " << c.flavour << ", circuit " << c.circuit << ", drive " << c.drive);
        // Amount is 50 for every case; the header comment notes that only BBQ reads it.
        const auto band = makeBand (c.flavour, c.circuit, c.drive, 50.0f);
        ChannelState state;

        for (size_t i = 0; i < std::size (inputs); ++i)
            EXPECT_NEAR (shapeSample (band, inputs[i], state), c.expected[i], 1.0e-12) << "sample " << i;
    }
}
