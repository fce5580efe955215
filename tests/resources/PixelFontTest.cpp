#include <BinaryData.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
    // Every text the editor shows in the pixel font, plus the characters of typed values.
    const char* const editorTexts[] {
        "KETCHUP", "MUSTARD", "MAYO", "BBQ", "HOT ZORVA", "ZORVA",
        "番茄酱", "芥末酱", "蛋黄酱", "烧烤酱", "辣酱", "酱料",
        "电子管暖染", "明亮冲击", "顺滑奶油", "烟熏颗粒", "激进失真",
        "电子管", "磁带", "晶体管", "FET", "变压器", "软削波", "光学", "Lo-Fi", "比特破碎", "硬削波", "Fuzz",
        "经典", "浓稠", "微甜", "呛鼻", "清爽", "蜂蜜芥末", "原味", "轻盈", "蒜香",
        "烟熏", "甜辣", "炭烤", "微辣", "中辣", "特辣",
        "ZORVA  酱味", "选一种酱，声音就换一种味道", "每段各选一种酱，低中高分开染",
        "频段", "低", "中", "高", "低|中", "中|高", "分段：开", "分段：关",
        "染色模式", "干湿比 Mix", "输入增益", "输出增益", "已激活", "已旁通",
        "染色", "驱动", "温暖", "亮度", "厚度", "输出", "输入", "  ·  ",
        "0123456789", " %", " Hz", " dB", "-3.5 dB", "20000 Hz",
    };

    juce::String printableAscii()
    {
        juce::String s;

        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            s << juce::String::charToString (c);

        return s;
    }

    juce::String allEditorCharacters()
    {
        juce::String all = printableAscii();

        for (auto* text : editorTexts)
            all << juce::String::fromUTF8 (text);

        return all;
    }

    class ResourceFont : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::FusionPixel12_ttf,
                                                                                static_cast<size_t> (BinaryData::FusionPixel12_ttfSize));

        juce::Font pixelFont (float height) const
        {
            juce::Font font (typeface);
            font.setHeight (height);
            return font;
        }

        juce::Path outlineOf (juce::juce_wchar c) const
        {
            juce::Path path;
            typeface->getOutlineForGlyph (static_cast<int> (c), path);
            return path;
        }

        // Paints one line in opaque black into a clear image, the text's box starting at an
        // integer position, and returns the image.
        juce::Image paintLine (const juce::String& text, float height, int boxHeight) const
        {
            juce::Image image (juce::Image::ARGB, 1200, boxHeight + 4, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::black);
            g.setFont (pixelFont (height));
            g.drawText (text, 3, 2, 1190, boxHeight, juce::Justification::centredLeft, false);
            return image;
        }
    };
}

TEST_F (ResourceFont, LoadsWithPixelMetrics)
{
    ASSERT_NE (typeface, nullptr);
    EXPECT_FLOAT_EQ (typeface->getAscent(), 1000.0f / 1200.0f);
    EXPECT_FLOAT_EQ (typeface->getDescent(), 200.0f / 1200.0f);
    EXPECT_FLOAT_EQ (pixelFont (12.0f).getAscent(), 10.0f);
}

// A character the font lacks is drawn with the font's missing-glyph box; no character of the
// editor's texts may come out as that box.
TEST_F (ResourceFont, HasAGlyphForEveryCharacterTheEditorShows)
{
    ASSERT_NE (typeface, nullptr);
    const auto missingBox = outlineOf (0xe000); // a private-use character, never in the font
    ASSERT_FALSE (missingBox.isEmpty());

    const auto all = allEditorCharacters();

    for (auto p = all.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto outline = outlineOf (c);

        EXPECT_NE (outline.toString(), missingBox.toString()) << "U+" << juce::String::toHexString ((int) c);
        EXPECT_EQ (outline.isEmpty(), c == ' ') << "U+" << juce::String::toHexString ((int) c);
        EXPECT_GT (typeface->getStringWidth (juce::String::charToString (c)), 0.0f);
    }
}

namespace
{
    struct Coverage
    {
        int inked = 0;      // pixels fully covered
        int partial = 0;    // pixels neither empty nor fully covered
        int worst = 0;      // largest distance of a partial pixel's alpha from 0 or 255
    };

    Coverage coverageOf (const juce::Image& image)
    {
        Coverage c;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const int alpha = image.getPixelAt (x, y).getAlpha();
                c.inked += alpha == 0xff ? 1 : 0;

                if (alpha != 0 && alpha != 0xff)
                {
                    ++c.partial;
                    c.worst = std::max (c.worst, std::min (alpha, 0xff - alpha));
                }
            }
        }

        return c;
    }
}

TEST_F (ResourceFont, EveryCharacterDrawsWholePixelsOnly)
{
    ASSERT_NE (typeface, nullptr);
    const auto all = allEditorCharacters();

    for (const float height : { 12.0f, 24.0f })
    {
        for (auto p = all.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto coverage = coverageOf (paintLine (juce::String::charToString (c), height, 30));

            EXPECT_EQ (coverage.inked > 0, c != ' ') << "U+" << juce::String::toHexString ((int) c);
            EXPECT_EQ (coverage.partial, 0) << "U+" << juce::String::toHexString ((int) c) << " at height " << height;
        }
    }
}

TEST_F (ResourceFont, LineOfFullWidthCharactersDrawsWholePixelsOnly)
{
    ASSERT_NE (typeface, nullptr);
    const auto line = juce::String::fromUTF8 ("每段各选一种酱，低中高分开染选一种酱，声音就换一种味道分段：开");

    for (const auto& [height, box] : { std::pair { 12.0f, 12 }, { 12.0f, 20 }, { 12.0f, 32 }, { 24.0f, 34 } })
    {
        const auto coverage = coverageOf (paintLine (line, height, box));
        EXPECT_GT (coverage.inked, 0);
        EXPECT_EQ (coverage.partial, 0) << "height " << height << " in a box of " << box;
    }
}

// JUCE keeps glyph positions as float fractions of the font height; a pixel is 1/12 of it,
// which no float holds exactly, and the software renderer truncates each glyph's position to
// 1/256 pixel. Behind mixed-width glyphs an edge may therefore land 1/256 pixel short of the
// grid. Everything else must stay whole pixels, in every line the editor shows.
TEST_F (ResourceFont, EditorLinesStayOnThePixelGrid)
{
    ASSERT_NE (typeface, nullptr);

    std::vector<juce::String> lines { printableAscii() };
    for (auto* text : editorTexts)
        lines.push_back (juce::String::fromUTF8 (text));
    lines.push_back (juce::String::fromUTF8 ("番茄酱  ·  电子管暖染"));

    for (const auto& [height, box] : { std::pair { 12.0f, 12 }, { 12.0f, 20 }, { 24.0f, 34 } })
    {
        for (const auto& line : lines)
        {
            const auto coverage = coverageOf (paintLine (line, height, box));
            EXPECT_EQ (coverage.inked > 0, line.trim().isNotEmpty()) << line;
            EXPECT_LE (coverage.worst, 2) << line << " at height " << height;
        }
    }
}

// The vertical bar is one pixel wide and eleven high, two pixels right of its origin, from
// ten pixels above the baseline to the baseline row: at height 12 each font pixel must land
// on exactly one screen pixel, the baseline ten pixels below the top of the line.
TEST_F (ResourceFont, OneFontPixelIsOneScreenPixel)
{
    ASSERT_NE (typeface, nullptr);
    const auto image = paintLine ("|", 12.0f, 12);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            const bool bar = x == 3 + 2 && y >= 2 && y <= 2 + 10;
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), bar ? 0xff : 0) << x << "," << y;
        }
    }
}
