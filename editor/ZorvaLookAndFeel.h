#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The editor's pixel-art look: every control is drawn from integer rectangles in the palette's
// colours, the knobs over their flavour's artwork, and all text in the embedded pixel font.
//
// Made the process-wide default look-and-feel by the editor, it also answers the typeface
// question for every font that names no typeface, which is how text painted outside the
// controls gets the pixel font too.
class ZorvaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int numFlavours = 5;
    static constexpr int numKnobs = 6;

    ZorvaLookAndFeel();
    ~ZorvaLookAndFeel() override;

    // Flavour whose knob artwork is drawn. Written by the editor on refresh; any value may be
    // stored, the knob drawing ignores values outside 0..4.
    std::atomic<int> flavour { 0 };

    // Accent of the current flavour: linear-slider fill, combo-box arrow, highlighted menu item.
    juce::Colour accent { 0xffe53935 };

    // Null when the embedded font could not be turned into a typeface.
    juce::Typeface::Ptr pixelTypeface;

    // Element numKnobs * flavour + knob; a null image where a resource did not decode.
    std::array<juce::Image, numFlavours * numKnobs> knobImages;

    // The 12-pixel font of every label, button and menu item. It names no typeface, so the
    // default look-and-feel decides which typeface draws it.
    static juce::Font pixelFont();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    // JUCE's own label drawing centres text on fractional pixels, which blurs a pixel font; this
    // one draws the same label with every glyph on the pixel grid.
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    // Defined in ZorvaKnobDrawing.cpp.
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaLookAndFeel)
};
