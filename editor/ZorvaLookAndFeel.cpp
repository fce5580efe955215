/*
 * Draws buttons, toggles, combo boxes, popup menus, labels and horizontal sliders as flat
 * rectangles on whole pixels, with all text going through drawPixelText. The constructor loads the
 * embedded pixel typeface and every knob image once. getTypefaceForFont then swaps that typeface
 * in for any font that names no typeface. Several drawing methods read the accent member, so what
 * they draw follows whatever accent the owner last set.
 */
#include "ZorvaLookAndFeel.h"

#include "BinaryData.h"
#include "EmbeddedImage.h"
#include "Palette.h"
#include "PixelText.h"

namespace
{
    const juce::Colour highlightStrip { 0x80ffffff };
    const juce::Colour toggleOffFace { 0xfffff0dc };
    const juce::Colour valueBoxOutline { 0xffe8d8b8 };

    // Knob artwork in resource order: by flavour, and within a flavour by knob.
    const EmbeddedImage knobResources[] {
        { BinaryData::knobketchupamount_png, BinaryData::knobketchupamount_pngSize },
        { BinaryData::knobketchupdrive_png, BinaryData::knobketchupdrive_pngSize },
        { BinaryData::knobketchupwarmth_png, BinaryData::knobketchupwarmth_pngSize },
        { BinaryData::knobketchupbrightness_png, BinaryData::knobketchupbrightness_pngSize },
        { BinaryData::knobketchupthickness_png, BinaryData::knobketchupthickness_pngSize },
        { BinaryData::knobketchupoutput_png, BinaryData::knobketchupoutput_pngSize },
        { BinaryData::knobmustardamount_png, BinaryData::knobmustardamount_pngSize },
        { BinaryData::knobmustarddrive_png, BinaryData::knobmustarddrive_pngSize },
        { BinaryData::knobmustardwarmth_png, BinaryData::knobmustardwarmth_pngSize },
        { BinaryData::knobmustardbrightness_png, BinaryData::knobmustardbrightness_pngSize },
        { BinaryData::knobmustardthickness_png, BinaryData::knobmustardthickness_pngSize },
        { BinaryData::knobmustardoutput_png, BinaryData::knobmustardoutput_pngSize },
        { BinaryData::knobmayoamount_png, BinaryData::knobmayoamount_pngSize },
        { BinaryData::knobmayodrive_png, BinaryData::knobmayodrive_pngSize },
        { BinaryData::knobmayowarmth_png, BinaryData::knobmayowarmth_pngSize },
        { BinaryData::knobmayobrightness_png, BinaryData::knobmayobrightness_pngSize },
        { BinaryData::knobmayothickness_png, BinaryData::knobmayothickness_pngSize },
        { BinaryData::knobmayooutput_png, BinaryData::knobmayooutput_pngSize },
        { BinaryData::knobbbqamount_png, BinaryData::knobbbqamount_pngSize },
        { BinaryData::knobbbqdrive_png, BinaryData::knobbbqdrive_pngSize },
        { BinaryData::knobbbqwarmth_png, BinaryData::knobbbqwarmth_pngSize },
        { BinaryData::knobbbqbrightness_png, BinaryData::knobbbqbrightness_pngSize },
        { BinaryData::knobbbqthickness_png, BinaryData::knobbbqthickness_pngSize },
        { BinaryData::knobbbqoutput_png, BinaryData::knobbbqoutput_pngSize },
        { BinaryData::knobhotzorvaamount_png, BinaryData::knobhotzorvaamount_pngSize },
        { BinaryData::knobhotzorvadrive_png, BinaryData::knobhotzorvadrive_pngSize },
        { BinaryData::knobhotzorvawarmth_png, BinaryData::knobhotzorvawarmth_pngSize },
        { BinaryData::knobhotzorvabrightness_png, BinaryData::knobhotzorvabrightness_pngSize },
        { BinaryData::knobhotzorvathickness_png, BinaryData::knobhotzorvathickness_pngSize },
        { BinaryData::knobhotzorvaoutput_png, BinaryData::knobhotzorvaoutput_pngSize },
    };

    // The knob drawing reads entry numKnobs * flavour + knob. Within each flavour, the knobs must
    // therefore follow the same order as the knobs themselves.
    static_assert (std::size (knobResources) == ZorvaLookAndFeel::numFlavours * ZorvaLookAndFeel::numKnobs);

    // Face, white highlight strip along the top and 2-pixel ink frame, as all buttons share.
    void fillButtonFace (juce::Graphics& g, int width, int height, juce::Colour face)
    {
        // Draw order matters: face first, then the strip 2 pixels in, then the frame last so it
        // covers the face's edges.
        g.setColour (face);
        g.fillRect (0, 0, width, height);
        g.setColour (highlightStrip);
        g.fillRect (2, 2, width - 4, 2);
        g.setColour (Palette::ink);
        g.drawRect (0, 0, width, height, 2);
    }

    // The box of the combo box and the popup menu: 2 pixels smaller than the area, over an ink
    // shadow that shows along the right and bottom edges.
    void fillShadowedBox (juce::Graphics& g, int width, int height)
    {
        // The shadow is shifted 2 pixels and clipped by the component. Only 2-pixel bands at the
        // right and bottom stay visible: at width 100, ink remains at x 98 and 99 beside a face 98
        // wide.
        g.setColour (Palette::ink);
        g.fillRect (2, 2, width, height);
        g.setColour (Palette::boxFace);
        g.fillRect (0, 0, width - 2, height - 2);
    }
}

ZorvaLookAndFeel::ZorvaLookAndFeel()
{
    // Value boxes and labels use the palette instead of the base class colours.
    setColour (juce::Slider::textBoxTextColourId, Palette::ink);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::boxFace);
    setColour (juce::Slider::textBoxOutlineColourId, valueBoxOutline);
    setColour (juce::Label::textColourId, Palette::ink);

    // drawComboBox draws the selected text itself; the box's own label would draw it a second
    // time on the same spot, so its text is made invisible.
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);

    // A font that does not parse still gives a typeface object here, but one without a name
    // and without glyphs; that counts as no typeface.
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::FusionPixel12_ttf,
                                                             (size_t) BinaryData::FusionPixel12_ttfSize);

    // When this test fails, pixelTypeface stays empty and every font falls back to the base class
    // typeface.
    if (typeface != nullptr && typeface->getName().isNotEmpty())
        pixelTypeface = typeface;

    // Each image is decoded here once. Drawing then only copies the handle, and a resource that
    // fails to decode stays invalid and is not drawn.
    for (size_t i = 0; i < knobImages.size(); ++i)
        knobImages[i] = knobResources[i].load();
}

// Members go in reverse order: the images last to first, then the typeface, then the base.
ZorvaLookAndFeel::~ZorvaLookAndFeel() = default;

juce::Font ZorvaLookAndFeel::pixelFont()
{
    // A font built only from height and style names the default sans-serif placeholder. That is
    // exactly what getTypefaceForFont replaces with the pixel typeface.
    return juce::Font (12.0f, juce::Font::plain);
}

juce::Typeface::Ptr ZorvaLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only the placeholder name is replaced, and only once the typeface has loaded. Fonts that
    // name a real typeface keep it.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName() && pixelTypeface != nullptr)
        return pixelTypeface;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

void ZorvaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour,
                                             bool, bool shouldDrawButtonAsDown)
{
    // A pressed button gets a slightly darker face. The highlighted state is ignored.
    const auto face = shouldDrawButtonAsDown ? backgroundColour.darker (0.08f) : backgroundColour;
    fillButtonFace (g, button.getWidth(), button.getHeight(), face);
}

juce::Font ZorvaLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return pixelFont();
}

void ZorvaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto face = button.findColour (juce::TextButton::buttonColourId);

    // Text contrasts with its face: cream on faces whose perceived brightness is below 0.5, ink on
    // lighter ones.
    g.setColour (face.getPerceivedBrightness() < 0.5f ? Palette::cream : Palette::ink);
    g.setFont (pixelFont());
    drawPixelText (g, button.getButtonText(), button.getLocalBounds(), juce::Justification::centred);
}

void ZorvaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A toggle shows its state only through the face colour: leaf green when on.
    fillButtonFace (g, button.getWidth(), button.getHeight(),
                    button.getToggleState() ? Palette::leafGreen : toggleOffFace);

    g.setColour (Palette::ink);
    g.setFont (pixelFont());
    drawPixelText (g, button.getButtonText(), button.getLocalBounds(), juce::Justification::centred);
}

void ZorvaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    fillShadowedBox (g, width, height);
    g.setColour (Palette::ink);
    // The frame is drawn at the box's size, 2 pixels smaller than the menu, so the shadow stays
    // outside it.
    g.drawRect (0, 0, width - 2, height - 2, 2);
}

void ZorvaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                          bool isSeparator, bool, bool isHighlighted, bool, bool,
                                          const juce::String& text, const juce::String&,
                                          const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (Palette::rule);
        // A separator is a one-pixel rule across the middle of its row, inset 4 pixels at each
        // end.
        g.fillRect (area.getX() + 4, area.getY() + area.getHeight() / 2, area.getWidth() - 8, 1);
        return;
    }

    if (isHighlighted)
    {
        // The highlighted item fills with the current accent.
        g.setColour (accent);
        g.fillRect (area);
    }

    g.setColour (Palette::ink);
    g.setFont (pixelFont());
    // The text is inset 8 pixels on each side. jmax keeps the width from going negative for items
    // narrower than 16 pixels.
    drawPixelText (g, text,
                   { area.getX() + 8, area.getY(), juce::jmax (0, area.getWidth() - 16), juce::jmax (0, area.getHeight()) },
                   juce::Justification::centredLeft);
}

void ZorvaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                     int, int, int, int, juce::ComboBox& box)
{
    fillShadowedBox (g, width, height);
    g.setColour (highlightStrip);
    // The box is width - 2 wide with a 2-pixel frame, so a strip from x 2 that is width - 6 long
    // ends at the frame's inner edge.
    g.fillRect (2, 2, width - 6, 2);
    g.setColour (Palette::ink);
    g.drawRect (0, 0, width - 2, height - 2, 2);

    // Arrow: three bars that narrow downwards.
    const auto middle = height / 2;
    g.setColour (accent);
    // The bars are 10, 6 and 2 pixels wide, each centred on x = width - 15.
    g.fillRect (width - 20, middle - 4, 10, 2);
    g.fillRect (width - 18, middle - 1, 6, 2);
    g.fillRect (width - 16, middle + 2, 2, 2);

    g.setColour (Palette::ink);
    g.setFont (pixelFont());
    // The text stops 20 pixels before the right edge, where the arrow begins.
    drawPixelText (g, box.getText(), { 6, 0, width - 26, height }, juce::Justification::centredLeft);
}

juce::Font ZorvaLookAndFeel::getLabelFont (juce::Label&)
{
    return pixelFont();
}

void ZorvaLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // A disabled label draws its text and outline at half opacity.
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont (label);
        // The text sits inside the label's border.
        auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        // JUCE squeezes a text that is too wide for the space inside the border, which a pixel
        // font does not survive; such a text may use the width of the border as well.
        if (font.getStringWidthFloat (label.getText()) > (float) area.getWidth())
            area.setHorizontalRange (label.getLocalBounds().getHorizontalRange());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        drawPixelText (g, label.getText(), area, label.getJustificationType());
    }

    if (! label.isBeingEdited() || label.isEnabled())
    {
        // An outline is drawn unless a disabled label is being edited. While editing, it is drawn
        // at full opacity.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (label.isBeingEdited() ? 1.0f : alpha));
        g.drawRect (label.getLocalBounds());
    }
}

void ZorvaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
    {
        // Only horizontal sliders get the pixel style; every other linear style keeps the base
        // class drawing.
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos,
                                                maxSliderPos, style, slider);
        return;
    }

    const auto cy = y + height / 2;
    // Rounds the thumb centre to a whole pixel so that the track fill and thumb edges stay on the
    // grid.
    const auto p = juce::roundToInt (sliderPos);

    g.setColour (Palette::ink);
    g.drawRect (x, cy - 4, width, 8, 2);
    g.setColour (Palette::paper);
    g.fillRect (x + 2, cy - 2, width - 4, 4);

    g.setColour (accent);
    // The accent fills the track from its inner left edge up to the thumb centre. A thumb at x + 1
    // would give -1, which jmax turns into 0.
    g.fillRect (x + 2, cy - 2, juce::jmax (0, p - (x + 2)), 4);

    g.setColour (Palette::ink);
    // The thumb is 14 pixels wide and centred on p: an ink outline, a box-face inside, and an
    // accent bar down the middle.
    g.fillRect (p - 7, y, 14, height);
    g.setColour (Palette::boxFace);
    g.fillRect (p - 5, y + 2, 10, height - 4);
    g.setColour (accent);
    g.fillRect (p - 2, y + 5, 4, height - 10);
}
