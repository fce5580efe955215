#pragma once

// Screenshots of a virtual display and finding the plug-in's window in one. Header-only, because
// the programs that use it link different copies of JUCE (the plug-in's, or a host's); the
// screenshot itself comes from RootWindowGrab.cpp.

#include "RootWindowGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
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

    // The face of the "已激活" button once the editor's timer has ticked and lit it.
    inline const juce::Colour litToggle { 0xff7ac74f };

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

    // The whole screen as it is now; invalid when there is no display.
    inline juce::Image grabScreen()
    {
        const auto pixels = grabRootWindow();

        if (pixels.argb.empty())
            return {};

        juce::Image screen (juce::Image::ARGB, pixels.width, pixels.height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData data (screen, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                data.setPixelColour (x, y, juce::Colour (pixels.argb[(size_t) (y * pixels.width + x)]));

        return screen;
    }

    // Keeps a picture as a PNG file, for people to look at.
    inline bool savePng (const juce::Image& picture, const juce::File& png)
    {
        png.deleteFile();
        juce::FileOutputStream stream (png);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, stream);
    }

    // The top-left corner of the 760 x 600 window on the screen.
    inline std::optional<juce::Point<int>> findEditor (const juce::Image& screen)
    {
        if (! screen.isValid())
            return std::nullopt;

        const auto dot = backgroundDot();
        const juce::Image::BitmapData pixels (screen, juce::Image::BitmapData::readOnly);
        const auto is = [&] (int x, int y, juce::Colour colour) { return pixels.getPixelColour (x, y) == colour; };

        for (int y = 0; y + 600 <= screen.getHeight(); ++y)
            for (int x = 0; x + 760 <= screen.getWidth(); ++x)
                if (is (x, y, frameInk) && is (x + 2, y + 2, cream) && is (x + 759, y + 599, frameInk)
                    && is (x + 10, y + 10, dot) && is (x + 22, y + 144, frameInk) && is (x + 737, y + 165, frameInk))
                    return juce::Point<int> { x, y };

        return std::nullopt;
    }

    // Whether the editor at `corner` has had a tick of its timer, which fills in the value texts
    // and lights the bypass button while the effect is active.
    inline bool editorHasTicked (const juce::Image& screen, juce::Point<int> corner)
    {
        return screen.getPixelAt (corner.x + 640 + 8, corner.y + 504 + 8) == litToggle;
    }

    // How long a window test waits for what it checks before it fails. A busy machine can take
    // seconds to map and paint a window; a quiet one shows it at the first or second look.
    constexpr int deadlineMs = 30000;

    // Asks `ready` again and again, running `between` in between (the message loop for a window
    // of this process, a short sleep for another program's), until it holds or the deadline
    // passes. Returns whether it held.
    template <typename Ready, typename Between>
    bool waitUntil (Ready&& ready, Between&& between, int timeoutMs = deadlineMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        for (;;)
        {
            if (ready())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            between();
        }
    }

    // Photographs the screen until a picture shows what `shows` looks for or the deadline
    // passes, keeps the last picture as `png` and returns it, so that the checks that follow
    // either read the picture that was waited for or say what the last one lacks.
    template <typename Shows, typename Between>
    juce::Image captureUntil (const juce::File& png, Shows&& shows, Between&& between, int timeoutMs = deadlineMs)
    {
        juce::Image screen;
        waitUntil ([&]
                   {
                       screen = grabScreen();
                       return screen.isValid() && shows (screen);
                   },
                   between, timeoutMs);

        if (screen.isValid())
            savePng (screen, png);

        return screen;
    }

    // A pause between two looks at another program's window.
    inline void pause()
    {
        juce::Thread::sleep (30);
    }
}
