#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Drawing helpers for the look tests. Every picture is painted by the software renderer into
// an ARGB image that starts filled with `canvas`, so a pixel the drawing leaves alone is easy
// to tell apart.
namespace look
{
    inline const juce::Colour canvas { 0xff204060 };

    juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint);

    // Paints a component with its children, as the window would.
    juce::Image paintComponent (juce::Component& component);

    juce::uint32 argb (const juce::Image& image, int x, int y);

    // The colour that results from filling `top` over an opaque `base`, as this renderer blends.
    juce::uint32 blended (juce::Colour base, juce::Colour top);

    // Number of pixels in the area whose colour is exactly `colour`.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

    // True when every pixel of the area has exactly this colour.
    bool isFilledWith (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

    // The colours of the pixels of the area that are not one of the given colours.
    juce::Array<juce::uint32> otherColours (const juce::Image& image, juce::Rectangle<int> area,
                                            std::initializer_list<juce::Colour> allowed);

    // Makes a look-and-feel the default for the life of this object, with a fresh typeface
    // cache on the way in and out.
    class ScopedDefaultLookAndFeel
    {
    public:
        explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lookAndFeel);
        ~ScopedDefaultLookAndFeel();

    private:
        JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
    };

    // Writes a picture into the snapshot folder of the build.
    void writeSnapshot (const juce::Image& image, const juce::String& fileName);
}
