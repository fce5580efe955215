// Not a test: a program that paints the controls and the waveform view into <build>/look-snapshots
// for people to look at (run build/tests/look/zorvaplex_look_snapshots). CTest does not run it; the
// drawing itself is checked pixel by pixel by the look tests.

#include "LookTestSupport.h"
#include "Palette.h"
#include "ZorvaLookAndFeel.h"
#include "ZorvaWaveformView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // File name words, one per flavour: flavour f writes its sheet to "knobs-" + flavourWords[f] +
    // ".png", so there must be an entry for every flavour number the knob loop reaches.
    const char* const flavourWords[] { "ketchup", "mustard", "mayo", "bbq", "hotzorva" };

    // The labels below are UTF-8 byte strings; juce::String::fromUTF8 decodes them as UTF-8, which
    // the plain const char* constructor would not.
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Each test gets one fresh ZorvaLookAndFeel, installed as the default look-and-feel for as
    // long as the fixture lives.
    class LookSnapshot : public ::testing::Test
    {
    protected:
        // Lays the components out on a cream sheet and paints them all.
        juce::Image paintSheet (int width, int height, const std::vector<juce::Component*>& parts)
        {
            // A local parent for the parts: paintEntireComponent on it paints every child at its
            // own bounds, so the caller's setBounds values decide the layout.
            juce::Component sheet;
            sheet.setBounds (0, 0, width, height);

            for (auto* part : parts)
                sheet.addAndMakeVisible (part);

            // paintImage first fills the image with look::canvas; the cream fill covers all of it,
            // so no canvas colour is left in a snapshot.
            const auto picture = look::paintImage (width, height, [&] (juce::Graphics& g)
            {
                g.fillAll (Palette::cream);
                sheet.paintEntireComponent (g, false);
            });

            // The parts are owned by the caller and go on living, so they are detached before the
            // local sheet is destroyed; this lets the combo box be placed on a second sheet
            // afterwards.
            sheet.removeAllChildren();
            return picture;
        }

        // Declared before defaultLookAndFeel, so it is built first and destroyed last: the default
        // is reset to nullptr while this object still exists.
        ZorvaLookAndFeel lookAndFeel;
        look::ScopedDefaultLookAndFeel defaultLookAndFeel { lookAndFeel };
    };
}

TEST_F (LookSnapshot, KnobsOfEachFlavour)
{
    // Rows: positions 0, 0.5 and 1; columns: the six knobs.
    for (int f = 0; f < ZorvaLookAndFeel::numFlavours; ++f)
    {
        // The flavour is set before any painting, so each sheet shows one flavour only.
        lookAndFeel.flavour = f;
        std::vector<std::unique_ptr<juce::Slider>> knobs;
        std::vector<juce::Component*> parts;

        // Values 50 * row give 0, 50 and 100 on the 0 to 100 range, which are the positions 0, 0.5
        // and 1.
        for (int row = 0; row < 3; ++row)
        {
            for (int k = 0; k < ZorvaLookAndFeel::numKnobs; ++k)
            {
                auto knob = std::make_unique<juce::Slider> (juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxBelow);
                knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 18);
                // The rotary arc runs from 1.25π to 2.75π, a span of 1.5π (270 degrees), and it
                // stops at both ends.
                knob->setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
                knob->setRange (0.0, 100.0, 1.0);
                knob->setValue (50.0 * row, juce::dontSendNotification);
                // Each column takes its own fill colour, so knobFillColours needs at least
                // numKnobs entries.
                knob->setColour (juce::Slider::rotarySliderFillColourId, Palette::knobFillColours[(size_t) k]);
                knob->setName (juce::String (k));
                knob->setLookAndFeel (&lookAndFeel);
                // Column k starts at x = 8 + 122k (116 wide plus a 6 pixel gap) and row r at y = 8
                // + 148r (140 tall plus 8). For example, k = 5 ends at 734 and row 2 ends at 444.
                knob->setBounds (8 + 122 * k, 8 + 148 * row, 116, 140);
                parts.push_back (knob.get());
                // The raw pointer goes into parts before the move, because knob is empty
                // afterwards; knobs keeps ownership until the end of the iteration.
                knobs.push_back (std::move (knob));
            }
        }

        // The sheet is 740 by 452 pixels, which leaves margins of 6 pixels at the right and 8
        // pixels at the bottom after the last knob.
        const auto picture = paintSheet (8 + 122 * 6, 8 + 148 * 3, parts);
        look::writeSnapshot (picture, juce::String ("knobs-") + flavourWords[f] + ".png");

        // The knobs drop their pointer to lookAndFeel before they are destroyed at the end of this
        // flavour's iteration.
        for (auto& knob : knobs)
            knob->setLookAndFeel (nullptr);
    }
}

TEST_F (LookSnapshot, ButtonsComboBoxSliderAndMenu)
{
    // Flavour buttons in their accents, the idle face, one held down, and the toggle both ways.
    const char* const texts[] { "\xe7\x95\xaa\xe8\x8c\x84\xe9\x85\xb1", "\xe8\x8a\xa5\xe6\x9c\xab\xe9\x85\xb1",
                                "\xe8\x9b\x8b\xe9\xbb\x84\xe9\x85\xb1", "\xe7\x83\xa7\xe7\x83\xa4\xe9\x85\xb1",
                                "\xe8\xbe\xa3\xe9\x85\xb1" };
    // Holds the buttons and toggles; the box and slider are kept apart because the box is painted
    // a second time on its own.
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<juce::Component*> parts;

    auto addButton = [&] (const juce::String& text, juce::Colour colour, juce::Rectangle<int> bounds, bool down)
    {
        auto button = std::make_unique<juce::TextButton> (text);
        button->setColour (juce::TextButton::buttonColourId, colour);
        button->setLookAndFeel (&lookAndFeel);
        button->setBounds (bounds);

        // Sets the held-down state directly, so the pressed face is drawn without any mouse input.
        if (down)
            button->setState (juce::Button::buttonDown);

        parts.push_back (button.get());
        owned.push_back (std::move (button));
    };

    // Five buttons, 140 wide, at x = 8 + 148f: the last one ends at 740, inside the 748-wide
    // sheet.
    for (int f = 0; f < 5; ++f)
        addButton (utf8 (texts[f]), flavourColour (f), { 8 + 148 * f, 8, 140, 28 }, false);

    addButton (utf8 ("\xe7\xbb\x8f\xe5\x85\xb8"), Palette::buttonFace, { 8, 48, 92, 28 }, false);
    addButton (utf8 ("\xe6\xb5\x93\xe7\xa8\xa0"), Palette::buttonFace, { 108, 48, 92, 28 }, true);
    addButton ("Lo-Fi", Palette::orange, { 208, 48, 92, 28 }, false);

    for (auto on : { true, false })
    {
        auto toggle = std::make_unique<juce::ToggleButton> (on ? utf8 ("\xe5\xb7\xb2\xe6\xbf\x80\xe6\xb4\xbb")
                                                               : utf8 ("\xe5\xb7\xb2\xe6\x97\x81\xe9\x80\x9a"));
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setLookAndFeel (&lookAndFeel);
        // The on toggle is placed at x 316 and the off toggle at 420, side by side after the three
        // 92-wide buttons.
        toggle->setBounds (on ? 316 : 420, 48, 96, 24);
        parts.push_back (toggle.get());
        owned.push_back (std::move (toggle));
    }

    auto box = std::make_unique<juce::ComboBox>();
    box->addItem (utf8 ("\xe7\x94\xb5\xe5\xad\x90\xe7\xae\xa1"), 1);
    box->addItem (utf8 ("\xe7\xa3\x81\xe5\xb8\xa6"), 2);
    // Selecting id 1 makes the closed box show the first item's text.
    box->setSelectedId (1, juce::dontSendNotification);
    box->setLookAndFeel (&lookAndFeel);
    box->setBounds (8, 88, 140, 32);
    parts.push_back (box.get());

    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider->setRange (0.0, 1.0);
    slider->setValue (0.6, juce::dontSendNotification);
    slider->setLookAndFeel (&lookAndFeel);
    slider->setBounds (164, 92, 92, 24);
    parts.push_back (slider.get());

    const auto controls = paintSheet (8 + 148 * 5, 132, parts);
    look::writeSnapshot (controls, "controls.png");

    // Adding the box to this new sheet works because the previous paintSheet call detached it from
    // its first sheet.
    const auto comboBox = paintSheet (156, 40, { box.get() });
    look::writeSnapshot (comboBox, "combobox.png");

    box->setLookAndFeel (nullptr);
    slider->setLookAndFeel (nullptr);

    for (auto& part : owned)
        part->setLookAndFeel (nullptr);

    // A popup menu as the menu window lays it out: background, then one item per row.
    const auto menu = look::paintImage (160, 108, [&] (juce::Graphics& g)
    {
        g.fillAll (Palette::cream);
        // With the origin moved, the 144 by 92 background sits inside the 160 by 108 image with 8
        // pixels on every side.
        g.setOrigin (8, 8);
        lookAndFeel.drawPopupMenuBackground (g, 144, 92);

        const char* const items[] { "\xe7\x94\xb5\xe5\xad\x90\xe7\xae\xa1", "\xe7\xa3\x81\xe5\xb8\xa6", "",
                                    "\xe6\x99\xb6\xe4\xbd\x93\xe7\xae\xa1" };
        // A height of 12 marks the separator row. Starting at y = 4, the rows begin at 4, 28, 52
        // and 64 and end at 88, inside the 92 pixel background.
        const int heights[] { 24, 24, 12, 24 };
        auto y = 4;

        for (int i = 0; i < 4; ++i)
        {
            const auto isSeparator = heights[i] == 12;
            // The JUCE arguments after the area are: is separator, is active, highlighted (the
            // second item only), ticked (the first item only), no sub-menu, the text, no shortcut,
            // no icon and no text colour.
            lookAndFeel.drawPopupMenuItem (g, { 2, y, 138, heights[i] }, isSeparator, true, i == 1, i == 0, false,
                                           utf8 (items[i]), {}, nullptr, nullptr);
            y += heights[i];
        }
    });
    look::writeSnapshot (menu, "popupmenu.png");
}

TEST_F (LookSnapshot, WaveformView)
{
    // Three seconds at 48 kHz: a 220 Hz tone that swells and fades, and its output through a
    // soft clipper, so that the two lanes differ.
    ZorvaWaveformView view;
    view.setBounds (0, 0, 712, 80);
    view.accent = flavourColour (0);

    const auto rate = 48000;
    std::vector<float> input ((size_t) rate * 3), output (input.size());

    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto t = (double) i / rate;
        // A raised cosine with a 1.5 s period: 0 at t = 0, 1 at 0.75 s and 0 again at 1.5 s,
        // giving two swells in the three seconds.
        const auto envelope = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * t / 1.5);
        // Peak amplitude is 1.2, so the input goes past full scale at the top of each swell.
        input[i] = (float) (1.2 * envelope * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
        // tanh keeps the output below 0.8: at the peak, tanh(2.4) × 0.8 ≈ 0.787, so the output
        // lane looks flattened next to the input.
        output[i] = (float) std::tanh (2.0 * input[i]) * 0.8f;
    }

    // Blocks of 1600 samples (1/30 s at 48 kHz); 144000 / 1600 = 90 exactly, so the last block
    // ends at the end of the buffers.
    for (size_t done = 0; done < input.size(); done += 1600)
        view.pushSamples (input.data() + done, 1600, output.data() + done, 1600);

    // Painted at the view's own 712 by 80 bounds, on the canvas colour instead of a cream sheet.
    const auto picture = look::paintComponent (view);
    look::writeSnapshot (picture, "waveform.png");
}
