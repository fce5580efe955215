#pragma once

// Screenshots of a virtual display and finding the plug-in's window in one. Header-only, because
// the programs that use it link different copies of JUCE (the plug-in's, or a host's).

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace screen_testing
{
    // The window's frame and background as the software renderer paints them: the 2-pixel ink
    // border, the cream inside, the first dot of the grid (0x12000000 over cream) and the meter
    // frame.
    inline const juce::Colour frameInk { 0xff4a2e1a };
    inline const juce::Colour cream { 0xfffff3d6 };

    inline juce::Colour backgroundDot()
    {
        juce::Image pixel (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
        juce::Graphics g (pixel);
        g.fillAll (cream);
        g.setColour (juce::Colour (0x12000000));
        g.fillRect (0, 0, 1, 1);
        return pixel.getPixelAt (0, 0);
    }

    // Runs a command to its end; the empty text when it fails or takes longer than the timeout.
    inline std::optional<juce::String> run (const juce::StringArray& command, int timeoutMs = 30000)
    {
        juce::ChildProcess process;

        if (! process.start (command))
            return std::nullopt;

        const auto output = process.readAllProcessOutput();

        if (! process.waitForProcessToFinish (timeoutMs) || process.getExitCode() != 0)
            return std::nullopt;

        return output.trim();
    }

    // The whole screen through ImageMagick's import, kept as a PNG file; invalid on failure.
    inline juce::Image captureScreen (const juce::File& png)
    {
        png.deleteFile();

        if (! run ({ "import", "-window", "root", png.getFullPathName() }).has_value())
            return {};

        return juce::ImageFileFormat::loadFrom (png).convertedToFormat (juce::Image::ARGB);
    }

    // The top-left corner of the 760 x 600 window on the screen.
    inline std::optional<juce::Point<int>> findEditor (const juce::Image& screen)
    {
        const auto dot = backgroundDot();
        const auto is = [&] (int x, int y, juce::Colour colour) { return screen.getPixelAt (x, y) == colour; };

        for (int y = 0; y + 600 <= screen.getHeight(); ++y)
            for (int x = 0; x + 760 <= screen.getWidth(); ++x)
                if (is (x, y, frameInk) && is (x + 2, y + 2, cream) && is (x + 759, y + 599, frameInk)
                    && is (x + 10, y + 10, dot) && is (x + 22, y + 144, frameInk) && is (x + 737, y + 165, frameInk))
                    return juce::Point<int> { x, y };

        return std::nullopt;
    }
}
