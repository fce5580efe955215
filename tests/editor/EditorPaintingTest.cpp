// The painted window, read back pixel by pixel. Also writes the pictures of the window into
// <build>/editor-snapshots, for people to look at.
#include "EditorTestSupport.h"
#include "LookTestSupport.h"
#include "Palette.h"
#include "PixelText.h"

#include <cmath>
#include <vector>

using editor_testing::EditorTest;

namespace
{
    const juce::Colour dot { 0x12000000 };
    const juce::Colour subtitleColour { 0xffa06a35 };

    juce::Colour onCream (juce::Colour top) { return juce::Colour (look::blended (Palette::cream, top)); }

    // Left edge of meter segment i: 713 pixels shared out over 128 segments.
    int segmentX (int i) { return 24 + 713 * i / 128; }

    class EditorPainting : public EditorTest
    {
    protected:
        juce::Image paint() { return look::paintComponent (*editor); }

        // Where the window draws one of its texts: the colours of its box on the background,
        // and the same text drawn alone at the same place in the pixel font.
        void expectText (const juce::Image& window, const juce::String& text, float height, juce::Colour colour,
                         juce::Rectangle<int> box)
        {
            const auto alone = look::paintImage (760, 600, [&] (juce::Graphics& g)
            {
                g.setFont (juce::Font (height, juce::Font::bold));
                g.setColour (colour);
                drawPixelText (g, text, box, juce::Justification::centredLeft);
            });

            int inked = 0;

            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (alone.getPixelAt (x, y) == colour)
                    {
                        ++inked;
                        ASSERT_EQ (look::argb (window, x, y), colour.getARGB()) << text << " at " << x << ", " << y;
                    }

            EXPECT_GT (inked, 40) << text;
        }
    };
}

TEST_F (EditorPainting, MeterLightsRoundedSegmentsWithHighlightStrips)
{
    struct Case
    {
        float meter;
        int lit;
    };

    const Case cases[] {
        { 0.0f, 0 }, { 0.5f, 64 }, { 1.0f, 128 }, { 1.7f, 128 }, { -0.3f, 0 },
        { 1.0f / 256.0f, 0 }, { 3.0f / 256.0f, 2 }, { 5.0f / 256.0f, 2 },
    };

    const auto accent = flavourColour (0);
    const auto highlight = accent.brighter (0.35f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.meter);
        editor->smoothedColourMeter = c.meter;
        const auto picture = paint();

        EXPECT_TRUE (look::isFilledWith (picture, { 22, 144, 716, 2 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { 736, 144, 2, 22 }, Palette::ink));

        for (int i = 0; i < 128; ++i)
        {
            const auto x = segmentX (i);
            const auto body = i < c.lit ? accent : Palette::paper;
            const auto top = i < c.lit ? highlight : Palette::paper;
            ASSERT_TRUE (look::isFilledWith (picture, { x, 148, 5, 16 }, body)) << "segment " << i;
            ASSERT_TRUE (look::isFilledWith (picture, { x, 146, 5, 2 }, top)) << "segment " << i;

            // A segment is 5 wide: the pixel after it is the next segment or a gap.
            if (i < 127 && segmentX (i + 1) > x + 5)
            {
                ASSERT_EQ (look::argb (picture, x + 5, 150), Palette::cream.getARGB()) << "gap after segment " << i;
            }
        }
    }

    EXPECT_EQ (segmentX (1), 29);
    EXPECT_EQ (segmentX (2), 35);
    EXPECT_EQ (segmentX (64), 380);
    EXPECT_EQ (segmentX (127), 731);
}

TEST_F (EditorPainting, BackgroundDotsBorderMarksRulesAndSparkles)
{
    const auto picture = paint();
    const auto accent = flavourColour (0);

    // Dots every 24 pixels from (10, 10) to (754, 586), where no child covers them.
    struct Spot { int x, y; juce::Colour colour; };
    const Spot spots[] {
        { 10, 10, onCream (dot) }, { 11, 11, onCream (dot) }, { 754, 586, onCream (dot) }, { 755, 587, onCream (dot) },
        { 106, 82, onCream (dot) }, { 442, 10, onCream (dot) },
        { 12, 10, Palette::cream }, { 10, 12, Palette::cream }, { 778 - 24, 588, Palette::cream },
        { 0, 0, Palette::ink }, { 1, 1, Palette::ink }, { 759, 599, Palette::ink }, { 758, 300, Palette::ink },
        { 380, 598, Palette::ink }, { 2, 2, Palette::cream }, { 757, 597, Palette::cream },
    };

    for (const auto& s : spots)
        EXPECT_EQ (look::argb (picture, s.x, s.y), s.colour.getARGB()) << s.x << ", " << s.y;

    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE (look::isFilledWith (picture, { 70 + 122 * k, 470, 24, 2 }, Palette::knobFillColours[(size_t) k])) << k;

    for (const auto y : { 488, 544 })
    {
        EXPECT_EQ (look::countPixels (picture, { 0, y, 760, 1 }, Palette::rule), 72 * 4) << y;
        EXPECT_TRUE (look::isFilledWith (picture, { 24, y, 4, 1 }, Palette::rule));
        EXPECT_TRUE (look::isFilledWith (picture, { 734, y, 4, 1 }, Palette::rule));
        EXPECT_EQ (look::argb (picture, 28, y), Palette::cream.getARGB());
        EXPECT_TRUE (look::otherColours (picture, { 0, y - 1, 760, 1 }, { Palette::cream, onCream (dot), Palette::ink }).isEmpty());
    }

    EXPECT_TRUE (look::isFilledWith (picture, { 351, 25, 2, 11 }, accent));
    EXPECT_TRUE (look::isFilledWith (picture, { 347, 29, 11, 2 }, accent));
    EXPECT_TRUE (look::isFilledWith (picture, { 371, 53, 2, 7 }, Palette::tomato));
    EXPECT_TRUE (look::isFilledWith (picture, { 369, 55, 7, 2 }, Palette::tomato));
    EXPECT_EQ (look::countPixels (picture, { 340, 20, 40, 44 }, accent), 2 * 11 + 11 * 2 - 4);
}

TEST_F (EditorPainting, HeaderShowsLogoTitleAndSubtitleOfTheShownFlavour)
{
    for (int flavour = 0; flavour < 5; ++flavour)
    {
        SCOPED_TRACE (flavour);
        set ("zorva", (float) flavour);
        tick();
        const auto picture = paint();

        const auto title = juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourNameEnglish (flavour));
        const auto subtitle = juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourNameChinese (flavour))
                            + juce::String::fromUTF8 (u8"  ·  ")
                            + juce::String::fromUTF8 (ZorvaplexAudioProcessor::getFlavourDescription (flavour));

        expectText (picture, title, 24.0f, Palette::ink, { 92, 16, 340, 34 });
        expectText (picture, subtitle, 12.0f, subtitleColour, { 94, 52, 340, 16 });

        // The shadow: the title 2 pixels right and down, in the darkened accent, wherever the
        // title does not cover it; nothing in the header box but these and the background.
        const auto shadow = flavourColour (flavour).darker (0.45f);
        EXPECT_GT (look::countPixels (picture, { 92, 16, 342, 36 }, shadow), 20);
        EXPECT_TRUE (look::otherColours (picture, { 92, 16, 250, 36 },
                                         { Palette::cream, onCream (dot), Palette::ink, shadow }).isEmpty());

        for (int y = 16; y < 52; ++y)
            for (int x = 92; x < 432; ++x)
                if (look::argb (picture, x, y) == Palette::ink.getARGB() && look::argb (picture, x + 2, y + 2) != Palette::ink.getARGB())
                {
                    ASSERT_EQ (look::argb (picture, x + 2, y + 2), shadow.getARGB()) << x << ", " << y;
                }

        // The logo fills its 64-pixel box, scaled down from 128.
        const auto& logo = editor->flavourLogos[(size_t) flavour];
        ASSERT_TRUE (logo.isValid());
        EXPECT_EQ (logo.getWidth(), 128);
        EXPECT_GT (look::otherColours (picture, { 16, 12, 64, 64 }, { Palette::cream, onCream (dot) }).size(), 3);
        EXPECT_TRUE (look::otherColours (picture, { 0, 76, 90, 12 }, { Palette::cream, onCream (dot), Palette::ink }).isEmpty());
    }
}

TEST_F (EditorPainting, BeforeAnyRefreshTheHeaderShowsTheFirstFlavour)
{
    const auto refreshed = paint();
    editor->shownFlavour = -1;
    const auto unrefreshed = paint();

    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 760; ++x)
            ASSERT_EQ (look::argb (unrefreshed, x, y), look::argb (refreshed, x, y)) << x << ", " << y;
}

TEST_F (EditorPainting, LogoThatDidNotDecodeLeavesOnlyItsBoxEmpty)
{
    const auto withLogo = paint();
    editor->flavourLogos[0] = juce::Image();
    const auto withoutLogo = paint();

    const juce::Rectangle<int> logoBox { 16, 12, 64, 64 };
    EXPECT_TRUE (look::otherColours (withoutLogo, logoBox, { Palette::cream, onCream (dot) }).isEmpty());

    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 760; ++x)
            if (! logoBox.contains (x, y))
            {
                ASSERT_EQ (look::argb (withoutLogo, x, y), look::argb (withLogo, x, y)) << x << ", " << y;
            }
}

// Pixel art: every pixel of a text is fully ink or fully background, in every label and value
// box of the window, in both modes; and the widest values fit their labels whole.
TEST_F (EditorPainting, EveryTextIsOnThePixelGridAndWhole)
{
    for (const auto multiband : { false, true })
    {
        set ("multiband", multiband ? 1.0f : 0.0f);
        set ("mix", multiband ? 100.0f : 49.5f);
        set ("input_gain", multiband ? -12.0f : -3.5f);
        set ("output", -12.0f);
        set ("xover_lo", multiband ? 800.0f : 250.0f);
        set ("xover_hi", multiband ? 10000.0f : 4000.0f);
        processor.colourMeter = multiband ? 1.0f : 0.77f;

        for (int i = 0; i < 30; ++i)
            tick();

        const auto picture = paint();

        for (auto& child : editor->getChildren())
        {
            auto* label = dynamic_cast<juce::Label*> (child);

            if (label == nullptr)
                continue;

            SCOPED_TRACE (label->getText());
            EXPECT_LE (ZorvaLookAndFeel::pixelFont().getStringWidthFloat (label->getText()), (float) label->getWidth());
            const auto ink = label->findColour (juce::Label::textColourId);

            EXPECT_TRUE (look::otherColours (picture, label->getBounds(), { Palette::cream, onCream (dot), ink }).isEmpty());
            EXPECT_GT (look::countPixels (picture, label->getBounds(), ink), 10);
        }

        // The knobs' value boxes.
        for (auto& knob : editor->knobs)
        {
            const auto box = knob.getChildComponent (0)->getBounds() + knob.getPosition();
            EXPECT_TRUE (look::otherColours (picture, box.reduced (1), { Palette::boxFace, Palette::ink }).isEmpty()) << knob.getName();
            EXPECT_GT (look::countPixels (picture, box, Palette::ink), 10);
        }
    }
}

// Pixels that differ between two pictures of the window within an area.
static int countDifferences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int different = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (look::argb (a, x, y) != look::argb (b, x, y))
                ++different;

    return different;
}

TEST_F (EditorPainting, WritesPicturesOfTheWindow)
{
    // Two and a half seconds of a swelling two-tone signal through the processor, fed to the
    // window tick by tick, so that the meter and the waveform show real audio.
    testing_helpers::prepare (processor, 2, 48000.0, 1600);
    const auto silent = paint();
    const auto waveformArea = editor->waveformView.getBounds();
    const auto meterArea = juce::Rectangle<int> (24, 146, 712, 18);

    auto play = [&]
    {
        juce::AudioBuffer<float> block (2, 1600);

        for (int t = 0; t < 75; ++t)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto n = (double) (t * 1600 + i);
                const auto swell = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / 80000.0);
                const auto value = (float) (swell * (0.6 * std::sin (0.0144 * n) + 0.25 * std::sin (0.31 * n)));
                block.setSample (0, i, value);
                block.setSample (1, i, value);
            }

            testing_helpers::process (processor, block);
            tick();
        }
    };

    const char* const words[] { "ketchup", "mustard", "mayo", "bbq", "hotzorva" };

    std::vector<juce::Image> pictures;

    for (int flavour = 0; flavour < 5; ++flavour)
    {
        set ("zorva", (float) flavour);
        play();
        pictures.push_back (paint());
        look::writeSnapshot (pictures.back(), juce::String ("window-") + words[flavour] + ".png");

        // The audio shows: both waveform lanes are drawn and the meter is lit; and every flavour
        // has a window of its own.
        SCOPED_TRACE (words[flavour]);
        EXPECT_GT (countDifferences (pictures.back(), silent, waveformArea), 2000);
        EXPECT_GT (countDifferences (pictures.back(), silent, meterArea), 100);

        for (int other = 0; other < flavour; ++other)
            EXPECT_GT (countDifferences (pictures.back(), pictures[(size_t) other], { 0, 0, 760, 600 }), 5000) << words[other];
    }

    set ("zorva", 0.0f);
    editor->multibandButton.onClick();
    editor->bandButtons[1].onClick();
    play();
    editor->smoothedColourMeter = 0.5f;
    processor.colourMeter = 0.5f;
    tick();
    const auto multiband = paint();
    look::writeSnapshot (multiband, "window-multiband-band1.png");

    // Three-band mode shows other controls than the single-band window of the same flavour.
    EXPECT_GT (countDifferences (multiband, pictures[0], { 0, 0, 760, 600 }), 2000);
}
