#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"
#include "ZorvaWaveformView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    const juce::Colour quarterRow { 0xffedd8a8 };
    const juce::Colour accent { 0xffb5651d };

    void push (ZorvaWaveformView& view, const std::vector<float>& input, const std::vector<float>& output)
    {
        view.pushSamples (input.data(), (int) input.size(), output.data(), (int) output.size());
    }

    void pushConstant (ZorvaWaveformView& view, int count, float value)
    {
        const std::vector<float> samples ((size_t) count, value);
        push (view, samples, samples);
    }

    // Full scale both ways: every pair of samples goes +1, -1.
    void pushFullScale (ZorvaWaveformView& view, int count)
    {
        std::vector<float> samples ((size_t) count);

        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i % 2 == 0) ? 1.0f : -1.0f;

        push (view, samples, samples);
    }

    // The editor's 712 x 80 view, painted with the pixel font as the default typeface.
    class LookWaveformView : public ::testing::Test
    {
    protected:
        LookWaveformView()
        {
            view.setBounds (0, 0, 712, 80);
            view.accent = accent;
        }

        juce::Image paint() { return look::paintComponent (view); }

        // Pixels of the colours a lane mark can have, anywhere but the now-bar and the labels.
        int columnMarkPixels (const juce::Image& picture)
        {
            int count = 0;

            for (int y = 2; y < 78; ++y)
            {
                for (int x = 2; x < 708; ++x)
                {
                    if (juce::Rectangle<int> (6, 4, 40, 14).contains (x, y) || juce::Rectangle<int> (6, 44, 40, 14).contains (x, y))
                        continue;

                    const auto pixel = look::argb (picture, x, y);
                    count += (pixel != Palette::boxFace.getARGB() && pixel != Palette::rule.getARGB()
                              && pixel != quarterRow.getARGB()) ? 1 : 0;
                }
            }

            return count;
        }

        static bool hasNowBar (const juce::Image& picture)
        {
            return look::isFilledWith (picture, { 708, 2, 2, 76 }, accent);
        }

        ZorvaLookAndFeel lookAndFeel;
        look::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
        ZorvaWaveformView view;
    };
}

TEST (LookWaveformViewState, StartsEmptyAndLetsClicksThrough)
{
    ZorvaWaveformView view;
    EXPECT_EQ (view.inputRing.size(), (size_t) 262144);
    EXPECT_EQ (view.outputRing.size(), (size_t) 262144);
    EXPECT_EQ (view.writePos, 0);
    EXPECT_EQ (view.filled, 0);
    EXPECT_EQ (view.sampleRate, 48000.0);
    EXPECT_EQ (view.accent, juce::Colour (0xffe53935));

    bool clicks = true, childClicks = true;
    view.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST (LookWaveformViewState, PushClampsAndPairsTheShorterLength)
{
    ZorvaWaveformView view;
    push (view, { 3.0f, -7.5f, 0.25f, 0.5f, 0.75f }, { -1.5f, 1.0f, -0.125f });

    EXPECT_EQ (view.writePos, 3);
    EXPECT_EQ (view.filled, 3);
    EXPECT_EQ (std::vector<float> (view.inputRing.begin(), view.inputRing.begin() + 4), std::vector<float> ({ 1.0f, -1.0f, 0.25f, 0.0f }));
    EXPECT_EQ (std::vector<float> (view.outputRing.begin(), view.outputRing.begin() + 4), std::vector<float> ({ -1.0f, 1.0f, -0.125f, 0.0f }));

    // Infinities clamp like any other overload; a NaN is kept as silence.
    ZorvaWaveformView nonFinite;
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    push (nonFinite, { nan, inf, -inf }, { -inf, nan, inf });
    EXPECT_EQ (std::vector<float> (nonFinite.inputRing.begin(), nonFinite.inputRing.begin() + 3), std::vector<float> ({ 0.0f, 1.0f, -1.0f }));
    EXPECT_EQ (std::vector<float> (nonFinite.outputRing.begin(), nonFinite.outputRing.begin() + 3), std::vector<float> ({ -1.0f, 0.0f, 1.0f }));

    // Nothing to pair: nothing changes.
    const std::vector<float> one { 0.5f };
    view.pushSamples (one.data(), 1, one.data(), 0);
    view.pushSamples (one.data(), 0, one.data(), 1);
    view.pushSamples (one.data(), -4, one.data(), 1);
    view.pushSamples (nullptr, 0, nullptr, 0);
    EXPECT_EQ (view.writePos, 3);
    EXPECT_EQ (view.filled, 3);
}

TEST (LookWaveformViewState, RingWrapsAndOverwritesTheOldest)
{
    ZorvaWaveformView view;
    const auto ringSize = ZorvaWaveformView::ringSize;

    // Pair k carries k / 2^20 in and -k / 2^20 out, exact in float; pushed in uneven blocks.
    const auto total = ringSize + 1000;
    std::vector<float> input ((size_t) total), output ((size_t) total);

    for (int k = 0; k < total; ++k)
    {
        input[(size_t) k] = (float) k / 1048576.0f;
        output[(size_t) k] = -(float) k / 1048576.0f;
    }

    for (int done = 0; done < total;)
    {
        const auto block = std::min (4799, total - done);
        view.pushSamples (input.data() + done, block, output.data() + done, block);
        done += block;
    }

    EXPECT_EQ (view.filled, ringSize);
    EXPECT_EQ (view.writePos, 1000);
    EXPECT_EQ (view.inputRing[999], input[(size_t) total - 1]);  // newest
    EXPECT_EQ (view.inputRing[1000], input[1000]);               // oldest kept
    EXPECT_EQ (view.outputRing[0], output[(size_t) ringSize]);   // first overwritten slot
    EXPECT_EQ (view.outputRing[(size_t) ringSize - 1], output[(size_t) ringSize - 1]);
}

TEST_F (LookWaveformView, EmptyViewHasFrameGroundGuideRowsAndLabels)
{
    for (auto pairs : { 0, 1 })
    {
        SCOPED_TRACE (pairs);
        pushConstant (view, pairs, 0.5f);
        const auto picture = paint();

        // Frame 2 pixels wide, ground inside.
        EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, 712, 2 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { 0, 78, 712, 2 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, 2, 80 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { 710, 0, 2, 80 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { 60, 2, 600, 10 }, Palette::boxFace));

        // Zero lines at 20 and 60, light rows at 12, 28, 52 and 68, the divider at 39, each
        // across the whole ground.
        for (auto row : { 20, 60, 39 })
            EXPECT_TRUE (look::isFilledWith (picture, { 46, row, 664, 1 }, Palette::rule)) << row;

        for (auto row : { 12, 28, 52, 68 })
            EXPECT_TRUE (look::isFilledWith (picture, { 46, row, 664, 1 }, quarterRow)) << row;

        EXPECT_TRUE (look::isFilledWith (picture, { 2, 12, 4, 1 }, quarterRow));
        EXPECT_TRUE (look::isFilledWith (picture, { 2, 39, 4, 1 }, Palette::rule));

        // Labels: the input one in the accent, the output one in ink, both crisp.
        const juce::Rectangle<int> inputLabel (6, 4, 40, 14), outputLabel (6, 44, 40, 14);
        EXPECT_GT (look::countPixels (picture, inputLabel, accent), 20);
        EXPECT_GT (look::countPixels (picture, outputLabel, Palette::ink), 20);
        EXPECT_TRUE (look::otherColours (picture, inputLabel, { Palette::boxFace, quarterRow, accent }).isEmpty());

        // No columns, no now-bar.
        EXPECT_EQ (columnMarkPixels (picture), 0);
        EXPECT_TRUE (look::isFilledWith (picture, { 708, 40, 2, 12 }, Palette::boxFace));
    }
}

TEST_F (LookWaveformView, FlatOrShortHistoryDrawsOnlyTheNowBar)
{
    struct Case
    {
        const char* what;
        int pairs;
        float value; // NaN: alternating full scale
    };

    const Case cases[] {
        { "two pairs", 2, std::numeric_limits<float>::quiet_NaN() },
        { "fewer pairs than columns", 353, std::numeric_limits<float>::quiet_NaN() },
        { "silence", 48000 * 3, 0.0f },
        { "constant", 48000 * 3, 0.5f },
        { "constant full scale", 48000, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ZorvaWaveformView fresh;
        fresh.setBounds (0, 0, 712, 80);
        fresh.accent = accent;

        if (std::isnan (c.value))
            pushFullScale (fresh, c.pairs);
        else
            pushConstant (fresh, c.pairs, c.value);

        const auto picture = look::paintComponent (fresh);
        EXPECT_TRUE (hasNowBar (picture));
        EXPECT_EQ (columnMarkPixels (picture), 0);
    }
}

TEST_F (LookWaveformView, FullScaleColumnsHitTheLaneEdges)
{
    pushFullScale (view, 48000 * 3);
    const auto picture = paint();

    EXPECT_TRUE (hasNowBar (picture));

    // Oldest column (alpha 0.35 in, 0.25 out) and one further right.
    for (auto column : { 0, 300 })
    {
        SCOPED_TRACE (column);
        const auto x = 2 + 2 * column;
        const auto age = (float) column / 353.0f;
        const auto inputColour = look::blended (Palette::boxFace, accent.withAlpha (age * 0.45f + 0.35f));
        const auto barColour = look::blended (Palette::boxFace, accent.withAlpha (age * 0.35f + 0.25f));

        // Input lane: a dot on each edge, nothing between.
        EXPECT_EQ (look::argb (picture, x, 3), inputColour);
        EXPECT_EQ (look::argb (picture, x + 1, 3), inputColour);
        EXPECT_EQ (look::argb (picture, x, 36), inputColour);
        EXPECT_EQ (look::argb (picture, x + 1, 36), inputColour);
        EXPECT_EQ (look::argb (picture, x, 4), Palette::boxFace.getARGB());
        EXPECT_EQ (look::argb (picture, x, 35), Palette::boxFace.getARGB());
        EXPECT_EQ (look::argb (picture, x, 37), Palette::boxFace.getARGB());
        EXPECT_EQ (look::argb (picture, x, 20), Palette::rule.getARGB());

        // Output lane: a bar from 43 to 76, with full accent caps at 43-44 and 75-76.
        EXPECT_EQ (look::argb (picture, x, 42), Palette::boxFace.getARGB());
        EXPECT_TRUE (look::isFilledWith (picture, { x, 43, 2, 2 }, accent));
        EXPECT_EQ (look::argb (picture, x, 45), barColour);
        EXPECT_EQ (look::argb (picture, x + 1, 74), barColour);
        EXPECT_EQ (look::argb (picture, x, 60), look::blended (Palette::rule, accent.withAlpha (age * 0.35f + 0.25f)));
        EXPECT_TRUE (look::isFilledWith (picture, { x, 75, 2, 2 }, accent));
        EXPECT_EQ (look::argb (picture, x, 77), Palette::boxFace.getARGB());
    }

    // The newest column is the most opaque.
    EXPECT_EQ (look::argb (picture, 706, 3), look::blended (Palette::boxFace, accent.withAlpha (352.0f / 353.0f * 0.45f + 0.35f)));
}

TEST_F (LookWaveformView, WindowIsTwoAndAHalfSecondsOrTheWholeRing)
{
    // The first 700 pairs that stay in the ring are loud, everything after them is silent, and
    // the 5000 pushed before them are overwritten. At 192 kHz 2.5 seconds exceed the ring, so
    // the window is all of it and the loud pairs show in the oldest column; at 48 kHz the
    // window is the last 120000 pairs, all silent.
    const auto ringSize = ZorvaWaveformView::ringSize;
    pushFullScale (view, 5000);
    pushFullScale (view, 700);
    pushConstant (view, ringSize - 700, 0.0f);

    view.sampleRate = 192000.0;
    auto picture = paint();
    EXPECT_NE (look::argb (picture, 2, 3), Palette::boxFace.getARGB());
    EXPECT_TRUE (look::isFilledWith (picture, { 2, 43, 2, 2 }, accent));
    EXPECT_EQ (look::argb (picture, 4, 3), Palette::boxFace.getARGB()); // column 1 is silent

    view.sampleRate = 48000.0;
    picture = paint();
    EXPECT_EQ (columnMarkPixels (picture), 0);
    EXPECT_TRUE (hasNowBar (picture));

    // A rate that gives no window at all draws neither columns nor the now-bar.
    for (auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        view.sampleRate = rate;
        picture = paint();
        EXPECT_EQ (columnMarkPixels (picture), 0) << rate;
        EXPECT_TRUE (look::isFilledWith (picture, { 708, 40, 2, 12 }, Palette::boxFace)) << rate;
    }
}

TEST_F (LookWaveformView, LaneWindowFollowsTheWritePosition)
{
    // Loud pairs only in the middle third of a 48 kHz window: the marks sit in the middle third
    // of the columns, so the window starts at the right pair even after the ring has wrapped.
    pushConstant (view, 200000, 0.0f);
    pushConstant (view, 40000, 0.0f);
    pushFullScale (view, 40000);
    pushConstant (view, 40000, 0.0f);
    ASSERT_EQ (view.filled, ZorvaWaveformView::ringSize);

    const auto picture = paint();

    for (int column = 0; column < 353; ++column)
    {
        const auto loud = look::argb (picture, 2 + 2 * column, 43) == accent.getARGB();
        const auto expected = column >= 118 && column < 236; // pairs 40000 to 79999 of the window
        EXPECT_EQ (loud, expected) << "column " << column;
    }
}

TEST_F (LookWaveformView, NarrowViewDrawsNoColumnsButTheNowBar)
{
    for (auto width : { 5, 4 })
    {
        SCOPED_TRACE (width);
        view.setBounds (0, 0, width, 80);
        pushFullScale (view, 1000);

        const auto picture = paint();
        EXPECT_TRUE (look::isFilledWith (picture, { width - 4, 2, 2, 76 }, accent));
        EXPECT_EQ (look::argb (picture, 0, 0), Palette::ink.getARGB());
    }
}
