#include "RootWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screen_testing
{
    namespace
    {
        // Where a channel's mask starts, and how many bits it has.
        std::uint32_t channel (unsigned long pixel, unsigned long mask)
        {
            if (mask == 0)
                return 0;

            int shift = 0;

            while (((mask >> shift) & 1) == 0)
                ++shift;

            const auto bits = mask >> shift;
            const auto value = (pixel & mask) >> shift;
            return static_cast<std::uint32_t> (value * 255 / bits);
        }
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
            if (auto* image = XGetImage (display, root, 0, 0, static_cast<unsigned int> (attributes.width),
                                         static_cast<unsigned int> (attributes.height), AllPlanes, ZPixmap))
            {
                pixels.width = attributes.width;
                pixels.height = attributes.height;
                pixels.argb.resize (static_cast<std::size_t> (pixels.width) * static_cast<std::size_t> (pixels.height));
                auto* out = pixels.argb.data();

                for (int y = 0; y < pixels.height; ++y)
                    for (int x = 0; x < pixels.width; ++x)
                    {
                        const auto pixel = XGetPixel (image, x, y);
                        *out++ = 0xff000000u | (channel (pixel, image->red_mask) << 16)
                                 | (channel (pixel, image->green_mask) << 8) | channel (pixel, image->blue_mask);
                    }

                XDestroyImage (image);
            }
        }

        XCloseDisplay (display);
        return pixels;
    }
}
