/*
 * Paints into software ARGB images and reads their pixels back for the look tests. Every painter
 * here goes through paintImage, so each picture starts fully covered in canvas, and any pixel the
 * drawing leaves alone keeps that colour. blended asks the same renderer what two stacked fills
 * produce, instead of working out the blend by hand. countPixels, isFilledWith and otherColours
 * compare exact ARGB values over a rectangle. The scoped look-and-feel guard and the PNG writer
 * support the fixtures and the snapshot program.
 */
#include "LookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace look
{
    juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        // SoftwareImageType keeps the pixels independent of any native image type; the image is
        // not cleared here because the canvas fill below covers every pixel.
        juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

        {
            // Held in its own block so the Graphics context is destroyed, and its drawing
            // finished, before the image is returned.
            juce::Graphics g (image);
            g.fillAll (canvas);
            paint (g);
        }

        return image;
    }

    juce::Image paintComponent (juce::Component& component)
    {
        return paintImage (component.getWidth(), component.getHeight(), [&] (juce::Graphics& g)
        {
            component.paintEntireComponent (g, false);
        });
    }

    juce::uint32 argb (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    juce::uint32 blended (juce::Colour base, juce::Colour top)
    {
        // Uses the real renderer, so its rounding matches what the tests will read from images
        // painted with the same two colours.
        const auto image = paintImage (1, 1, [&] (juce::Graphics& g)
        {
            g.setColour (base);
            g.fillRect (0, 0, 1, 1);
            g.setColour (top);
            g.fillRect (0, 0, 1, 1);
        });

        return argb (image, 0, 0);
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int count = 0;

        // Exact ARGB equality only: a pixel that differs by one step in any channel is not
        // counted. A 3 by 2 area checks 6 pixels.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (argb (image, x, y) == colour.getARGB())
                    ++count;

        return count;
    }

    bool isFilledWith (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // An empty area would otherwise pass, since 0 matches equal 0 × 0, so it is rejected
        // explicitly.
        return ! area.isEmpty() && countPixels (image, area, colour) == area.getWidth() * area.getHeight();
    }

    juce::Array<juce::uint32> otherColours (const juce::Image& image, juce::Rectangle<int> area,
                                            std::initializer_list<juce::Colour> allowed)
    {
        juce::Array<juce::uint32> others;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pixel = argb (image, x, y);
                const auto isAllowed = std::any_of (allowed.begin(), allowed.end(),
                                                    [pixel] (juce::Colour c) { return c.getARGB() == pixel; });

                if (! isAllowed)
                    others.addIfNotAlreadyThere (pixel);
            }
        }

        return others;
    }

    ScopedDefaultLookAndFeel::ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // Fonts resolved earlier may have cached typefaces from the previous default; clearing the
        // cache makes them resolve again through the new one.
        juce::Typeface::clearTypefaceCache();
    }

    ScopedDefaultLookAndFeel::~ScopedDefaultLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }

    void writeSnapshot (const juce::Image& image, const juce::String& fileName)
    {
        const juce::File folder (ZORVAPLEX_LOOK_SNAPSHOT_DIR);
        // ASSERT_TRUE inside a void helper only returns from writeSnapshot when it fails; the
        // calling test goes on running.
        ASSERT_TRUE (folder.createDirectory().wasOk());

        const auto file = folder.getChildFile (fileName);
        // juce::FileOutputStream writes at the end of an existing file, so the old snapshot is
        // removed first to keep it from being appended to.
        file.deleteFile();

        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
}
