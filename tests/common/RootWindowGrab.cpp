/*
 * Copies the whole root window of the default X display into an array of opaque 0xffRRGGBB pixels,
 * row by row, and returns an empty result when the display cannot be opened, its attributes cannot
 * be read or the image cannot be fetched. Channel turns the masked bits of one colour in an X
 * pixel into a 0–255 level, whatever the depth and bit layout of the visual. The display is opened
 * and closed within each call, so no X state is kept between grabs.
 */
#include "RootWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screen_testing
{
    namespace
    {
        // One colour channel of a pixel: where its mask starts and how many levels it has.
        struct Channel
        {
            explicit Channel (unsigned long maskToUse) : mask (maskToUse)
            {
                // The guard keeps a zero mask from sending the loop looking for a set bit that is
                // not there.
                if (mask != 0)
                    while (((mask >> shift) & 1) == 0)
                        ++shift;

                levels = mask >> shift;
            }

            std::uint32_t of (unsigned long pixel) const
            {
                // Scales the channel's levels to 0–255: with mask 0xf800, shift is 11 and levels
                // 31, so bits 31 give 255 and bits 16 give 16 * 255 / 31 = 131; a zero mask gives
                // 0.
                return levels == 0 ? 0 : static_cast<std::uint32_t> (((pixel & mask) >> shift) * 255 / levels);
            }

            unsigned long mask;
            int shift = 0;
            unsigned long levels = 0;
        };
    }

    RootWindowPixels grabRootWindow()
    {
        RootWindowPixels pixels;
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return pixels;

        const auto root = DefaultRootWindow (display);
        XWindowAttributes attributes {};

        if (XGetWindowAttributes (display, root, &attributes) != 0)
        {
            // Width and height are filled in only inside this branch, so a failed grab leaves the
            // result at 0 x 0 with no pixels.
            if (auto* image = XGetImage (display, root, 0, 0, static_cast<unsigned int> (attributes.width),
                                         static_cast<unsigned int> (attributes.height), AllPlanes, ZPixmap))
            {
                const Channel red (image->red_mask), green (image->green_mask), blue (image->blue_mask);
                pixels.width = attributes.width;
                pixels.height = attributes.height;
                pixels.argb.resize (static_cast<std::size_t> (pixels.width) * static_cast<std::size_t> (pixels.height));
                auto* out = pixels.argb.data();

                // Rows outer and columns inner, so out walks argb in the row-by-row order the
                // header promises.
                for (int y = 0; y < pixels.height; ++y)
                    for (int x = 0; x < pixels.width; ++x)
                    {
                        const auto pixel = XGetPixel (image, x, y);
                        *out++ = 0xff000000u | (red.of (pixel) << 16) | (green.of (pixel) << 8) | blue.of (pixel);
                    }

                XDestroyImage (image);
            }
        }

        // Reached on every path once the display has opened, whether or not the grab worked.
        XCloseDisplay (display);
        return pixels;
    }
}
