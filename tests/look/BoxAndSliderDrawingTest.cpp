/*
 * Checks, pixel by pixel, how the look-and-feel draws a combo box, a popup menu's background and
 * items, and the horizontal linear slider. LookBox gives the look-and-feel a mustard accent and
 * makes it the default for the whole test. LookSlider builds on LookBox and adds a horizontal
 * slider that uses the same look-and-feel and drops it again in its destructor. Each test paints
 * either a whole component or a single drawing call into an image. It then compares rectangles of
 * that image with palette colours and the canvas, or counts pixels of one colour.
 */
#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    // Blended over the box face, this gives the colour expected in the strip along the box's top
    // inside edge.
    const juce::Colour highlight { 0x80ffffff };
    const juce::Colour accent { 0xfff2c200 }; // Mustard, so that a default accent would show

    class LookBox : public ::testing::Test
    {
    protected:
        LookBox() { lookAndFeel.accent = accent; }

        // The face 2 pixels smaller than the area with its 2-pixel frame, over an ink shadow that
        // shows along the right and bottom edges but not in the top-right and bottom-left corners.
        static void expectShadowedBox (const juce::Image& picture, int w, int h)
        {
            // The four frame bars outline a face of (w - 2) x (h - 2) at the origin, so the right
            // bar sits at w - 4 and the bottom bar at h - 4.
            EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, w - 2, 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { 0, 0, 2, h - 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { w - 4, 0, 2, h - 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { 0, h - 4, w - 2, 2 }, Palette::ink));

            // The shadow is the same box moved 2 pixels right and down. For 140 x 32 it fills
            // columns 138–139 from row 2 and rows 30–31 from column 2, and leaves the two 2 x 2
            // corners it cannot reach as canvas.
            EXPECT_TRUE (look::isFilledWith (picture, { w - 2, 2, 2, h - 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { 2, h - 2, w - 2, 2 }, Palette::ink));
            EXPECT_TRUE (look::isFilledWith (picture, { w - 2, 0, 2, 2 }, look::canvas));
            EXPECT_TRUE (look::isFilledWith (picture, { 0, h - 2, 2, 2 }, look::canvas));
        }

        ZorvaLookAndFeel lookAndFeel;
        // Declared after lookAndFeel, so it is built after it and destroyed before it; the default
        // look-and-feel never outlives the object it points to.
        look::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    };
}

TEST_F (LookBox, ComboBoxIsAShadowedBoxWithArrowAndOneInkText)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Tube", 1);
    box.addItem ("Tape", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 140, 32);

    // Painted as a component: the box's own text label is a child that paints over it.
    const auto picture = look::paintComponent (box);

    expectShadowedBox (picture, 140, 32);
    // 140 wide less the 2-pixel shadow and both 2-pixel frame bars leaves 134 columns, starting at
    // x = 2.
    EXPECT_TRUE (look::isFilledWith (picture, { 2, 2, 134, 2 }, juce::Colour (look::blended (Palette::boxFace, highlight))));

    // Arrow: bars of 10, 6 and 2 pixels, 2 high, narrowing downwards around the middle (16).
    EXPECT_TRUE (look::isFilledWith (picture, { 120, 12, 10, 2 }, accent));
    // Each bar is centred on x = 125 (120 + 5, 122 + 3, 124 + 1).
    EXPECT_TRUE (look::isFilledWith (picture, { 122, 15, 6, 2 }, accent));
    EXPECT_TRUE (look::isFilledWith (picture, { 124, 18, 2, 2 }, accent));
    // 10·2 + 6·2 + 2·2 = 36: the arrow's bars are the only accent pixels in the whole box.
    EXPECT_EQ (look::countPixels (picture, { 0, 0, 140, 32 }, accent), 20 + 12 + 4);

    // The text once, in ink and on whole pixels: no second copy in the label's colour, no grey
    // edges from two copies or from half-pixel positions.
    const juce::Rectangle<int> textArea (4, 4, 110, 24);
    EXPECT_GT (look::countPixels (picture, textArea, Palette::ink), 15);
    EXPECT_TRUE (look::otherColours (picture, textArea, { Palette::boxFace, Palette::ink }).isEmpty());
    // No pure white anywhere, so no copy of the text is drawn in another colour.
    EXPECT_EQ (look::countPixels (picture, { 0, 0, 140, 32 }, juce::Colours::white), 0);

    // The text starts at x = 6 (a glyph may have a pixel of side bearing).
    int left = 140;

    // left starts beyond the scanned columns, so if the area holds no ink it stays 140 and the
    // upper bound below fails.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 114; ++x)
            if (look::argb (picture, x, y) == Palette::ink.getARGB())
                left = std::min (left, x);

    EXPECT_GE (left, 6);
    EXPECT_LE (left, 7);

    box.setLookAndFeel (nullptr);
}

TEST_F (LookBox, PopupMenuBackgroundIsAShadowedBox)
{
    const auto picture = look::paintImage (120, 60, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuBackground (g, 120, 60);
    });

    expectShadowedBox (picture, 120, 60);
    // Inside the frame, the face spans 120 − 6 by 60 − 6 pixels, with no highlight strip.
    EXPECT_TRUE (look::isFilledWith (picture, { 2, 2, 114, 54 }, Palette::boxFace));
}

TEST_F (LookBox, PopupMenuItems)
{
    // Kept off the origin so that a drawing which ignores the item's position shows up.
    const juce::Rectangle<int> area (3, 5, 100, 20);

    // The arguments mark the item inactive, ticked and with a submenu, and pass a shortcut and a
    // red text colour. The plain case below allows only canvas and ink, so none of these may
    // appear.
    auto paintItem = [&] (juce::Rectangle<int> itemArea, bool separator, bool highlighted, const juce::String& text)
    {
        return look::paintImage (110, 30, [&] (juce::Graphics& g)
        {
            const auto red = juce::Colours::red;
            lookAndFeel.drawPopupMenuItem (g, itemArea, separator, false, highlighted, true, true,
                                           text, "Ctrl+K", nullptr, &red);
        });
    };

    {
        SCOPED_TRACE ("plain item: ink text 8 pixels in, nothing else");
        const auto picture = paintItem (area, false, false, "Tape");
        EXPECT_GT (look::countPixels (picture, area, Palette::ink), 10);
        EXPECT_TRUE (look::otherColours (picture, { 0, 0, 110, 30 }, { look::canvas, Palette::ink }).isEmpty());
        // An 8-pixel margin on each side: no ink left of x = 11 and none from x = 95 on.
        EXPECT_EQ (look::countPixels (picture, { 0, 0, area.getX() + 8, 30 }, Palette::ink), 0);
        EXPECT_EQ (look::countPixels (picture, { area.getRight() - 8, 0, 20, 30 }, Palette::ink), 0);
    }

    {
        SCOPED_TRACE ("highlighted item: accent area, ink text");
        const auto picture = paintItem (area, false, true, "Tape");
        EXPECT_GT (look::countPixels (picture, area, Palette::ink), 10);
        EXPECT_TRUE (look::otherColours (picture, area, { accent, Palette::ink }).isEmpty());
        // The 100 x 20 item is entirely accent or ink, 2000 pixels, and the equality with the
        // whole picture shows that no accent spills outside it.
        EXPECT_EQ (look::countPixels (picture, area, accent) + look::countPixels (picture, area, Palette::ink),
                   area.getWidth() * area.getHeight());
        EXPECT_EQ (look::countPixels (picture, { 0, 0, 110, 30 }, accent), look::countPixels (picture, area, accent));
    }

    for (auto highlighted : { false, true })
    {
        SCOPED_TRACE ("separator: one rule line only");
        const auto picture = paintItem ({ 3, 5, 100, 9 }, true, highlighted, "Hidden");
        // The rule is inset 4 pixels from each end (3 + 4 = 7, 100 − 8 = 92) and lies on row 9, 4
        // rows into the 9-high item.
        EXPECT_TRUE (look::isFilledWith (picture, { 7, 9, 92, 1 }, Palette::rule));
        // All pixels but the rule's 92 are canvas, so a separator draws no highlight even when
        // marked highlighted.
        EXPECT_EQ (look::countPixels (picture, { 0, 0, 110, 30 }, look::canvas), 110 * 30 - 92);
    }

    {
        SCOPED_TRACE ("no height: no text spilling out of the item");
        const auto picture = paintItem ({ 3, 12, 100, 0 }, false, true, "Tape");
        EXPECT_EQ (look::countPixels (picture, { 0, 0, 110, 30 }, look::canvas), 110 * 30);
    }

    {
        SCOPED_TRACE ("narrower than 16 pixels: no room for text");
        const auto picture = paintItem ({ 3, 5, 12, 20 }, false, true, "Tape");
        // A 12-pixel item still gets its accent fill but no text.
        EXPECT_TRUE (look::isFilledWith (picture, { 3, 5, 12, 20 }, accent));
        EXPECT_EQ (look::countPixels (picture, { 0, 0, 110, 30 }, Palette::ink), 0);
    }
}

namespace
{
    class LookSlider : public LookBox
    {
    protected:
        LookSlider()
        {
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setLookAndFeel (&lookAndFeel);
        }

        ~LookSlider() override { slider.setLookAndFeel (nullptr); }

        juce::Image paint (float sliderPos, juce::Slider::SliderStyle style = juce::Slider::LinearHorizontal)
        {
            return look::paintImage (120, 40, [&] (juce::Graphics& g)
            {
                lookAndFeel.drawLinearSlider (g, x, y, width, height, sliderPos, 0.0f, 0.0f, style, slider);
            });
        }

        // The slider's area sits at (6, 8), 92 x 24, so its middle row cy is 20.
        static constexpr int x = 6, y = 8, width = 92, height = 24;
        static constexpr int cy = y + height / 2;

        juce::Slider slider;
    };
}

TEST_F (LookSlider, TrackFilledPartAndThumb)
{
    // 60.4 is expected to be drawn at the rounded position 60.
    const auto picture = paint (60.4f); // p = 60
    const auto p = 60;

    // Track: 2-pixel ink frame 8 high, paper inside, accent up to the thumb.
    for (auto row : { cy - 4, cy + 2 })
    {
        // The track's ink frame covers rows 16–17 and 22–23. It is broken by the thumb from column
        // 53 to 66 and runs on to column 97.
        EXPECT_TRUE (look::isFilledWith (picture, { x, row, p - 7 - x, 2 }, Palette::ink));
        EXPECT_TRUE (look::isFilledWith (picture, { p + 7, row, x + width - (p + 7), 2 }, Palette::ink));
    }

    EXPECT_TRUE (look::isFilledWith (picture, { x, cy - 2, 2, 4 }, Palette::ink));
    EXPECT_TRUE (look::isFilledWith (picture, { x + width - 2, cy - 2, 2, 4 }, Palette::ink));
    // The accent fill runs from inside the left frame bar (x = 8) to the thumb's left edge: 45
    // columns, rows 18–21.
    EXPECT_TRUE (look::isFilledWith (picture, { x + 2, cy - 2, p - 7 - (x + 2), 4 }, accent));
    EXPECT_TRUE (look::isFilledWith (picture, { p + 7, cy - 2, x + width - 2 - (p + 7), 4 }, Palette::paper));
    // Rows 15 and 24 are canvas, so the track is exactly 8 rows high.
    EXPECT_EQ (look::argb (picture, x, cy - 5), look::canvas.getARGB());
    EXPECT_EQ (look::argb (picture, x, cy + 4), look::canvas.getARGB());

    // Thumb over the full height: ink rim, box face, accent core.
    EXPECT_TRUE (look::isFilledWith (picture, { p - 7, y, 14, 2 }, Palette::ink));
    EXPECT_TRUE (look::isFilledWith (picture, { p - 7, y + height - 2, 14, 2 }, Palette::ink));
    EXPECT_TRUE (look::isFilledWith (picture, { p - 7, y, 2, height }, Palette::ink));
    EXPECT_TRUE (look::isFilledWith (picture, { p + 5, y, 2, height }, Palette::ink));
    EXPECT_TRUE (look::isFilledWith (picture, { p - 5, y + 2, 10, 3 }, Palette::boxFace));
    EXPECT_TRUE (look::isFilledWith (picture, { p - 5, y + 2, 3, height - 4 }, Palette::boxFace));
    // The core is 4 wide (58–61) and height − 10 = 14 rows high (13–26), inside a 3-pixel band of
    // box face within the 2-pixel rim.
    EXPECT_TRUE (look::isFilledWith (picture, { p - 2, y + 5, 4, height - 10 }, accent));
    EXPECT_EQ (look::argb (picture, p - 8, y), look::canvas.getARGB());
    EXPECT_EQ (look::argb (picture, p + 7, y), look::canvas.getARGB());
    EXPECT_EQ (look::argb (picture, p, y - 1), look::canvas.getARGB());
    EXPECT_EQ (look::argb (picture, p, y + height), look::canvas.getARGB());
}

TEST_F (LookSlider, NoFillLeftOfTheTrackStart)
{
    // One position at the first column inside the track frame, one left of the slider's area
    // altogether.
    for (auto pos : { (float) x + 2.0f, (float) x - 3.0f })
    {
        SCOPED_TRACE (pos);
        const auto picture = paint (pos);
        const auto p = juce::roundToInt (pos);

        // Only the thumb's core is accent; the thumb is still drawn around p.
        EXPECT_EQ (look::countPixels (picture, { 0, 0, 120, 40 }, accent), 4 * (height - 10));
        EXPECT_TRUE (look::isFilledWith (picture, { p - 2, y + 5, 4, height - 10 }, accent));
        EXPECT_TRUE (look::isFilledWith (picture, { p + 5, y, 2, height }, Palette::ink));
    }
}

TEST_F (LookSlider, OtherStylesAreDrawnByTheBaseClass)
{
    juce::LookAndFeel_V4 base;
    juce::Slider reference;
    // Given the base look-and-feel directly, the reference slider resolves its colours there and
    // not through the fixture's default.
    reference.setLookAndFeel (&base);

    for (auto style : { juce::Slider::LinearVertical, juce::Slider::LinearBar, juce::Slider::LinearBarVertical })
    {
        SCOPED_TRACE (style);
        slider.setSliderStyle (style);
        reference.setSliderStyle (style);

        const auto ours = paint (30.0f, style);
        const auto theirs = look::paintImage (120, 40, [&] (juce::Graphics& g)
        {
            base.drawLinearSlider (g, x, y, width, height, 30.0f, 0.0f, 0.0f, style, reference);
        });

        int differences = 0;

        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 120; ++px)
                differences += look::argb (ours, px, py) != look::argb (theirs, px, py) ? 1 : 0;

        // Every pixel must match the base class's drawing, and no accent may appear, so these
        // styles are left to the base class unchanged.
        EXPECT_EQ (differences, 0);
        EXPECT_EQ (look::countPixels (ours, { 0, 0, 120, 40 }, accent), 0);
    }

    reference.setLookAndFeel (nullptr);
}
