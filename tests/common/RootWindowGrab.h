#pragma once

// A screenshot of the X display's root window, taken in-process (XGetImage), so that a window
// test can look at the screen every few tens of milliseconds. Plain pixels, no JUCE types: the
// test programs link different copies of JUCE.

#include <cstdint>
#include <vector>

namespace screen_testing
{
    struct RootWindowPixels
    {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> argb; // row by row, 0xffRRGGBB
    };

    // The root window of $DISPLAY; empty when there is no display or the grab fails.
    RootWindowPixels grabRootWindow();
}
