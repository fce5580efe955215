#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
    constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
    constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

    // The knob's drawing area inside a larger picture, off the origin so that a drawing which
    // forgets x or y shows it. Centre (68, 66).
    constexpr int areaX = 10, areaY = 5, areaW = 116, areaH = 122;
    constexpr int cx = areaX + areaW / 2, cy = areaY + areaH / 2;
    constexpr int pictureW = 140, pictureH = 140;

    // The warmth knob's colour (a literal: the palette's constants may not be built yet when this is).
    const juce::Colour dotFill { 0xff8ed06a };

    struct Dot
    {
        int x, y; // top-left of the 4 x 4 square
    };

    // Dot i sits on a circle of radius 46, clockwise from the top.
    Dot dotPosition (int i)
    {
        const auto angle = (double) i * juce::MathConstants<double>::twoPi / 40.0;
        return { cx + (int) std::lround (std::sin (angle) * 46.0) - 2,
                 cy - (int) std::lround (std::cos (angle) * 46.0) - 2 };
    }

    class KnobPainter
    {
    public:
        KnobPainter()
        {
            slider.setName ("0");
            slider.setColour (juce::Slider::rotarySliderFillColourId, dotFill);
            slider.setLookAndFeel (&lookAndFeel);
        }

        ~KnobPainter() { slider.setLookAndFeel (nullptr); }

        juce::Image paint (float pos, float start = startAngle, float end = endAngle)
        {
            return look::paintImage (pictureW, pictureH, [&] (juce::Graphics& g)
            {
                lookAndFeel.drawRotarySlider (g, areaX, areaY, areaW, areaH, pos, start, end, slider);
            });
        }

        // Which of the 40 dots are lit. Each dot is read from a picture whose pointer is parked
        // far away from it (at the top for the bottom dots, at the bottom for the others), and
        // must be a whole 4 x 4 square of either the fill or the unlit colour.
        std::vector<int> litDots (float pos)
        {
            const auto pointerAtTop = paint (pos, 0.0f, 0.0f);
            const auto pointerAtBottom = paint (pos, juce::MathConstants<float>::pi, juce::MathConstants<float>::pi);
            std::vector<int> lit;

            for (int i = 0; i < 40; ++i)
            {
                const auto& picture = (i >= 14 && i <= 26) ? pointerAtTop : pointerAtBottom;
                const auto dot = dotPosition (i);
                const juce::Rectangle<int> square (dot.x, dot.y, 4, 4);

                if (look::isFilledWith (picture, square, dotFill))
                    lit.push_back (i);
                else
                    EXPECT_TRUE (look::isFilledWith (picture, square, Palette::paper)) << "dot " << i;
            }

            return lit;
        }

        ZorvaLookAndFeel lookAndFeel;
        juce::Slider slider;
    };

    std::vector<int> range (int first, int last)
    {
        std::vector<int> values;

        for (int i = first; i <= last; ++i)
            values.push_back (i);

        return values;
    }

    // The ring of 40 dots, the pointer disc and the hub disc leave the area between radius 8
    // and 38 around the centre to the artwork alone.
    juce::Array<juce::Point<int>> artworkOnlyPixels()
    {
        juce::Array<juce::Point<int>> points;

        for (int y = cy - 48; y < cy + 48; ++y)
        {
            for (int x = cx - 48; x < cx + 48; ++x)
            {
                const auto distance = std::hypot (x - cx, y - cy);

                if (distance >= 8.0 && distance <= 38.0)
                    points.add ({ x, y });
            }
        }

        return points;
    }

    juce::Image artworkAlone (const juce::Image& artwork)
    {
        return look::paintImage (pictureW, pictureH, [&] (juce::Graphics& g)
        {
            g.drawImageAt (artwork, cx - 48, cy - 48);
        });
    }

    bool showsArtwork (const juce::Image& picture, const juce::Image& artwork)
    {
        const auto expected = artworkAlone (artwork);

        for (auto point : artworkOnlyPixels())
            if (look::argb (picture, point.x, point.y) != look::argb (expected, point.x, point.y))
                return false;

        return true;
    }

    bool showsNoArtwork (const juce::Image& picture)
    {
        for (auto point : artworkOnlyPixels())
            if (look::argb (picture, point.x, point.y) != look::canvas.getARGB())
                return false;

        return true;
    }

    juce::Image knobResource (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }
}

TEST (LookKnob, LightsTheArcClockwiseFromLowerLeft)
{
    KnobPainter knob;

    EXPECT_EQ (knob.litDots (0.0f), std::vector<int> ({ 25 }));

    auto half = range (25, 39);
    half.insert (half.begin(), 0);
    EXPECT_EQ (knob.litDots (0.5f), half);

    auto full = range (0, 15);
    const auto upper = range (25, 39);
    full.insert (full.end(), upper.begin(), upper.end());
    EXPECT_EQ (knob.litDots (1.0f), full);

    // One dot more per thirtieth of the range: just below 2/30 the third dot stays dark.
    EXPECT_EQ (knob.litDots (2.0f / 30.0f - 0.001f).size(), 2u);
    EXPECT_EQ (knob.litDots (2.0f / 30.0f).size(), 3u);
}

TEST (LookKnob, BottomDotsNeverLight)
{
    KnobPainter knob;

    for (auto pos : { 0.0f, 0.25f, 0.75f, 1.0f })
        for (auto dot : knob.litDots (pos))
            EXPECT_FALSE (dot >= 16 && dot <= 24) << "dot " << dot << " at " << pos;
}

TEST (LookKnob, DotsSitOnTheRing)
{
    // The same places as the computed ring, stated for three dots.
    EXPECT_EQ (dotPosition (0).x, cx - 2);
    EXPECT_EQ (dotPosition (0).y, cy - 48);
    EXPECT_EQ (dotPosition (10).x, cx + 44);
    EXPECT_EQ (dotPosition (10).y, cy - 2);
    EXPECT_EQ (dotPosition (25).x, cx - 35);
    EXPECT_EQ (dotPosition (25).y, cy + 31);

    KnobPainter knob;
    knob.lookAndFeel.flavour = 5; // no artwork
    const auto picture = knob.paint (1.0f, 0.0f, 0.0f);

    // Dot colours appear only in the 40 squares (the pointer covers dot 0 and a corner of its
    // neighbours).
    int inSquares = 0;

    for (int i = 0; i < 40; ++i)
    {
        const auto dot = dotPosition (i);
        inSquares += look::countPixels (picture, { dot.x, dot.y, 4, 4 }, dotFill)
                   + look::countPixels (picture, { dot.x, dot.y, 4, 4 }, Palette::paper);
    }

    EXPECT_GT (inSquares, 38 * 16);
    EXPECT_EQ (look::countPixels (picture, { 0, 0, pictureW, pictureH }, dotFill)
                 + look::countPixels (picture, { 0, 0, pictureW, pictureH }, Palette::paper),
               inSquares);
}

namespace
{
    // Row widths from the top of a disc of one-pixel rows.
    const std::map<int, std::vector<int>> discRows {
        { 6, { 1, 7, 9, 11, 11, 11, 13, 11, 11, 11, 9, 7, 1 } },
        { 5, { 1, 7, 9, 9, 9, 11, 9, 9, 9, 7, 1 } },
        { 4, { 1, 5, 7, 7, 9, 7, 7, 5, 1 } },
        { 3, { 1, 5, 5, 7, 5, 5, 1 } },
    };

    bool isDiscColour (juce::uint32 pixel)
    {
        return pixel == Palette::ink.getARGB() || pixel == juce::Colours::white.getARGB();
    }

    // A white disc of the inner radius on an ink disc of the outer radius, centred on (x, y):
    // every row exactly as wide as the table says, and no disc colour just beyond its ends.
    void expectDisc (const juce::Image& picture, int x, int y, int outer, int inner)
    {
        for (int i = -outer; i <= outer; ++i)
        {
            const auto outerHalf = discRows.at (outer)[(size_t) (i + outer)] / 2;
            const auto innerHalf = std::abs (i) <= inner ? discRows.at (inner)[(size_t) (i + inner)] / 2 : -1;

            for (int dx = -outerHalf; dx <= outerHalf; ++dx)
                EXPECT_EQ (look::argb (picture, x + dx, y + i),
                           std::abs (dx) <= innerHalf ? juce::Colours::white.getARGB() : Palette::ink.getARGB())
                    << "row " << i << ", column " << dx;

            EXPECT_FALSE (isDiscColour (look::argb (picture, x - outerHalf - 1, y + i))) << "row " << i;
            EXPECT_FALSE (isDiscColour (look::argb (picture, x + outerHalf + 1, y + i))) << "row " << i;
        }

        EXPECT_FALSE (isDiscColour (look::argb (picture, x, y - outer - 1)));
        EXPECT_FALSE (isDiscColour (look::argb (picture, x, y + outer + 1)));
    }
}

TEST (LookKnob, HubIsAWhiteDiscInAnInkDisc)
{
    KnobPainter knob;
    knob.lookAndFeel.flavour = -1;
    expectDisc (knob.paint (0.3f), cx, cy, 5, 3);
}

TEST (LookKnob, PointerIsAWhiteDiscInAnInkDiscOnTheRotaryRange)
{
    struct Case
    {
        float pos, start, end;
        int x, y;
    };

    const auto halfPi = juce::MathConstants<float>::halfPi;

    // 1.25 pi is the lower left, 2 pi the top, 2.75 pi the lower right; the pointer stands on
    // the ring of dots, over the dot at its angle.
    const Case cases[] {
        { 0.0f, startAngle, endAngle, cx - 33, cy + 33 },
        { 0.5f, startAngle, endAngle, cx, cy - 46 },
        { 1.0f, startAngle, endAngle, cx + 33, cy + 33 },
        { 0.7f, halfPi, halfPi, cx + 46, cy },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pos) + " from " + juce::String (c.start));
        KnobPainter knob;
        knob.lookAndFeel.flavour = 5;
        expectDisc (knob.paint (c.pos, c.start, c.end), c.x, c.y, 6, 4);
    }
}

TEST (LookKnob, DotColoursComeFromTheSliderOrTheLookAndFeelButNotTheParent)
{
    KnobPainter knob;
    knob.slider.removeColour (juce::Slider::rotarySliderFillColourId);
    knob.lookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, Palette::knobFillColours[4]);

    juce::Component parent;
    parent.setColour (juce::Slider::rotarySliderFillColourId, Palette::knobFillColours[0]);
    parent.addChildComponent (knob.slider);

    const auto picture = knob.paint (1.0f, 0.0f, 0.0f);
    const auto dot = dotPosition (30);
    EXPECT_TRUE (look::isFilledWith (picture, { dot.x, dot.y, 4, 4 }, Palette::knobFillColours[4]));

    parent.removeChildComponent (&knob.slider);
}

TEST (LookKnob, LoadsTheThirtyImagesInResourceOrder)
{
    ZorvaLookAndFeel lookAndFeel;

    for (const auto& image : lookAndFeel.knobImages)
    {
        EXPECT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 96);
        EXPECT_EQ (image.getHeight(), 96);
    }

    // The image cache hands out the same image for the same bytes.
    EXPECT_EQ (lookAndFeel.knobImages[0], knobResource (BinaryData::knobketchupamount_png, BinaryData::knobketchupamount_pngSize));
    EXPECT_EQ (lookAndFeel.knobImages[5], knobResource (BinaryData::knobketchupoutput_png, BinaryData::knobketchupoutput_pngSize));
    EXPECT_EQ (lookAndFeel.knobImages[6], knobResource (BinaryData::knobmustardamount_png, BinaryData::knobmustardamount_pngSize));
    EXPECT_EQ (lookAndFeel.knobImages[15], knobResource (BinaryData::knobmayobrightness_png, BinaryData::knobmayobrightness_pngSize));
    EXPECT_EQ (lookAndFeel.knobImages[22], knobResource (BinaryData::knobbbqthickness_png, BinaryData::knobbbqthickness_pngSize));
    EXPECT_EQ (lookAndFeel.knobImages[29], knobResource (BinaryData::knobhotzorvaoutput_png, BinaryData::knobhotzorvaoutput_pngSize));
}

TEST (LookKnob, DrawsTheFlavourArtworkUnderTheDots)
{
    struct Case
    {
        int flavour;
        const char* name;
        const char* data;
        int size;
    };

    const Case cases[] {
        { 0, "0", BinaryData::knobketchupamount_png, BinaryData::knobketchupamount_pngSize },
        { 2, "3", BinaryData::knobmayobrightness_png, BinaryData::knobmayobrightness_pngSize },
        { 4, "5", BinaryData::knobhotzorvaoutput_png, BinaryData::knobhotzorvaoutput_pngSize },
        // A name that is empty or not a number counts as knob 0.
        { 3, "", BinaryData::knobbbqamount_png, BinaryData::knobbbqamount_pngSize },
        { 1, "drive", BinaryData::knobmustardamount_png, BinaryData::knobmustardamount_pngSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.flavour) + " / '" + c.name + "'");
        KnobPainter knob;
        knob.lookAndFeel.flavour = c.flavour;
        knob.slider.setName (c.name);

        const auto picture = knob.paint (0.5f);
        EXPECT_TRUE (showsArtwork (picture, knobResource (c.data, c.size)));

        // The dots go over the artwork.
        const auto dot = dotPosition (35);
        EXPECT_TRUE (look::isFilledWith (picture, { dot.x, dot.y, 4, 4 }, dotFill));
    }
}

TEST (LookKnob, DrawsNoArtworkOutsideTheFlavoursAndKnobs)
{
    struct Case
    {
        int flavour;
        const char* name;
    };

    for (auto c : { Case { 5, "0" }, Case { -1, "0" }, Case { 0, "6" }, Case { 0, "-1" }, Case { 1000000, "2" } })
    {
        SCOPED_TRACE (juce::String (c.flavour) + " / " + c.name);
        KnobPainter knob;
        knob.lookAndFeel.flavour = c.flavour;
        knob.slider.setName (c.name);

        const auto picture = knob.paint (0.0f);
        EXPECT_TRUE (showsNoArtwork (picture));

        // The rest of the knob is drawn as usual.
        EXPECT_EQ (look::argb (picture, cx, cy), juce::Colours::white.getARGB());
        const auto dot = dotPosition (30);
        EXPECT_TRUE (look::isFilledWith (picture, { dot.x, dot.y, 4, 4 }, Palette::paper));
    }
}

TEST (LookKnob, AnImageThatDidNotDecodeIsLeftOut)
{
    KnobPainter knob;
    knob.lookAndFeel.knobImages[0] = juce::Image();

    const auto picture = knob.paint (1.0f);
    EXPECT_TRUE (showsNoArtwork (picture));
    EXPECT_EQ (look::argb (picture, cx, cy), juce::Colours::white.getARGB());
}

TEST (LookKnob, KnobComponentPaintsThroughTheLookAndFeel)
{
    // A knob set up as the editor does, painted as a component with its value box.
    ZorvaLookAndFeel lookAndFeel;
    juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 18);
    knob.setRotaryParameters (startAngle, endAngle, true);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.0, juce::dontSendNotification);
    knob.setColour (juce::Slider::rotarySliderFillColourId, dotFill);
    knob.setName ("1");
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 116, 140);

    const auto picture = look::paintComponent (knob);
    const auto centre = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds.getCentre();

    EXPECT_EQ (look::argb (picture, centre.x, centre.y), juce::Colours::white.getARGB());
    EXPECT_EQ (look::argb (picture, centre.x - 33, centre.y + 33), juce::Colours::white.getARGB());

    knob.setLookAndFeel (nullptr);
}
