/*
 * Checks the image resources that follow the first table entry: their PNG header fields, the
 * decoded size and the transparent corners. For knobs it checks where the drawing lies, and for
 * logos how much of their accent they show. pictures() builds one list from the resource table and
 * derives each image's expected side from its index. Every test walks that list.
 */
#include "ResourceNames.h"

#include <BinaryData.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    struct Picture
    {
        std::string file;
        const unsigned char* data;
        int size;
        // Expected width and height in pixels; the header and decode checks compare both against
        // it.
        int side;
    };

    // Resources 1 to 5 are the logos, 6 to 35 the knob images.
    std::vector<Picture> pictures()
    {
        std::vector<Picture> result;

        // Index 0 is skipped. The side is 128 for indices 1 to 5 and 96 from 6 on.
        for (int i = 1; i < BinaryData::namedResourceListSize; ++i)
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            // The data is reread as unsigned bytes so that header bytes above 0x7F compare as
            // their true values.
            result.push_back ({ BinaryData::originalFilenames[i], reinterpret_cast<const unsigned char*> (data),
                                size, i <= 5 ? 128 : 96 });
        }

        return result;
    }

    std::uint32_t bigEndian32 (const unsigned char* p)
    {
        // PNG stores integers most significant byte first, so the bytes 00 00 00 60 give 96.
        return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8) | p[3];
    }
}

TEST (ResourceImages, AreEightBitRgbaPngsWithoutInterlace)
{
    const auto all = pictures();
    // The table's 36 entries minus the skipped first one.
    ASSERT_EQ (all.size(), 35u);

    for (const auto& p : all)
    {
        ASSERT_NE (p.data, nullptr) << p.file;
        // 33 bytes hold the 8-byte signature plus the whole IHDR chunk (length, type, 13 data
        // bytes and CRC), so every read below stays inside the buffer.
        ASSERT_GT (p.size, 33) << p.file;
        EXPECT_EQ (std::memcmp (p.data, "\x89PNG\r\n\x1a\n", 8), 0) << p.file;
        // IHDR must be the first chunk. Its type sits at offset 12, the width at 16 and the height
        // at 20.
        EXPECT_EQ (std::memcmp (p.data + 12, "IHDR", 4), 0) << p.file;
        EXPECT_EQ (bigEndian32 (p.data + 16), static_cast<std::uint32_t> (p.side)) << p.file;
        EXPECT_EQ (bigEndian32 (p.data + 20), static_cast<std::uint32_t> (p.side)) << p.file;
        // Bit depth 8 with colour type 6 means 8 bits per channel with alpha; interlace method 0
        // means no interlace.
        EXPECT_EQ (p.data[24], 8) << p.file << ": bit depth";
        EXPECT_EQ (p.data[25], 6) << p.file << ": colour type RGBA";
        EXPECT_EQ (p.data[28], 0) << p.file << ": interlace";
    }
}

TEST (ResourceImages, DecodeToTheirSizeWithTransparentCorners)
{
    for (const auto& p : pictures())
    {
        const auto image = juce::ImageCache::getFromMemory (p.data, p.size);
        ASSERT_TRUE (image.isValid()) << p.file;
        EXPECT_EQ (image.getWidth(), p.side) << p.file;
        EXPECT_EQ (image.getHeight(), p.side) << p.file;
        EXPECT_TRUE (image.hasAlphaChannel()) << p.file;

        const int last = p.side - 1;
        for (auto [x, y] : { std::pair { 0, 0 }, { last, 0 }, { 0, last }, { last, last } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << p.file << " corner " << x << "," << y;
    }
}

// The look-and-feel centres a knob image on the knob and draws its ring of 4-pixel dots at
// radius 46 over it; the picture must leave that ring clear.
TEST (ResourceImages, KnobArtStaysInsideTheRingOfDots)
{
    for (const auto& p : pictures())
    {
        // Only the 96-pixel knob images are measured against the ring.
        if (p.side != 96)
            continue;

        const auto image = juce::ImageCache::getFromMemory (p.data, p.size);
        ASSERT_TRUE (image.isValid()) << p.file;
        int opaqueNearCentre = 0;

        for (int y = 0; y < 96; ++y)
        {
            for (int x = 0; x < 96; ++x)
            {
                const auto alpha = image.getPixelAt (x, y).getAlpha();
                // Measures from each pixel's centre to the image centre at (48, 48), which is why
                // half a pixel is added.
                const auto distance = std::hypot (x + 0.5 - 48.0, y + 0.5 - 48.0);

                // Anything beyond radius 38 must be fully transparent. Fully opaque pixels within
                // radius 30 are counted, so a blank image cannot pass.
                if (distance > 38.0)
                    ASSERT_EQ (alpha, 0) << p.file << " at " << x << "," << y;
                else if (distance < 30.0 && alpha == 0xff)
                    ++opaqueNearCentre;
            }
        }

        EXPECT_GT (opaqueNearCentre, 1000) << p.file << " looks empty";
    }
}

TEST (ResourceImages, LogosShowSomethingInTheirFlavourColour)
{
    // Each logo's bottle is painted mostly in its flavour's accent.
    const juce::uint32 accents[] { 0xffe53935, 0xfff2c200, 0xffe8c86a, 0xffb5651d, 0xffd9381e };
    const auto all = pictures();

    // The accents follow the order of the first five pictures, so f indexes both.
    for (size_t f = 0; f < 5; ++f)
    {
        const auto image = juce::ImageCache::getFromMemory (all[f].data, all[f].size);
        ASSERT_TRUE (image.isValid()) << all[f].file;
        int accentPixels = 0;

        // Only exact ARGB matches count; shaded or blended pixels near the accent do not.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                accentPixels += image.getPixelAt (x, y).getARGB() == accents[f] ? 1 : 0;

        EXPECT_GT (accentPixels, 1000) << all[f].file;
    }
}
