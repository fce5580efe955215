// The window's shape: size, children, their order and bounds, the knobs' set-up, and the
// look-and-feel it installs as the default while it lives.
#include "EditorTestSupport.h"
#include "LookTestSupport.h"
#include "Palette.h"

#include <vector>

using editor_testing::EditorTest;

namespace
{
    // One expected child: a name for failure messages, the component, and its bounds within the
    // editor.
    struct ExpectedChild
    {
        const char* what;
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };

    // Every child of the window, bottom of the z-order first, with its bounds.
    std::vector<ExpectedChild> expectedChildren (ZorvaplexAudioProcessorEditor& e)
    {
        // The list follows the editor's z-order exactly, because expectLaidOut compares it index
        // by index.
        std::vector<ExpectedChild> children {
            { "meter caption", &e.meterCaption, { 24, 122, 140, 20 } },
            { "meter value", &e.meterValue, { 636, 122, 100, 20 } },
            { "hint", &e.hintLabel, { 24, 168, 712, 16 } },
        };

        // Flavour buttons are 140 wide on a 148 pitch; the fifth, i = 4, spans x 616 to 756 in the
        // 760-wide window.
        for (int i = 0; i < 5; ++i)
            children.push_back ({ "flavour button", &e.flavourButtons[(size_t) i], { 24 + 148 * i, 88, 140, 28 } });

        // Taste buttons sit at the top right at x 452, 552 and 652, each 92 wide.
        for (int i = 0; i < 3; ++i)
            children.push_back ({ "taste button", &e.tasteButtons[(size_t) i], { 452 + 100 * i, 14, 92, 28 } });

        children.push_back ({ "band caption", &e.bandCaption, { 24, 272, 36, 24 } });

        // Band buttons start at x 60 and are 60 apart, so the third ends at 236 and the multiband
        // button follows at 244.
        for (int i = 0; i < 3; ++i)
            children.push_back ({ "band button", &e.bandButtons[(size_t) i], { 60 + 60 * i, 272, 56, 24 } });

        // The crossover controls are listed even while hidden, since hidden children still count
        // and keep their bounds.
        const std::vector<ExpectedChild> rest {
            { "multiband button", &e.multibandButton, { 244, 272, 96, 24 } },
            { "low crossover caption", &e.xoverLowCaption, { 348, 272, 32, 24 } },
            { "high crossover caption", &e.xoverHighCaption, { 532, 272, 32, 24 } },
            { "low crossover value", &e.xoverLowValue, { 472, 272, 52, 24 } },
            { "high crossover value", &e.xoverHighValue, { 656, 272, 52, 24 } },
            { "low crossover slider", &e.xoverLowSlider, { 380, 272, 92, 24 } },
            { "high crossover slider", &e.xoverHighSlider, { 564, 272, 92, 24 } },
            { "circuit caption", &e.circuitCaption, { 24, 504, 64, 32 } },
            { "circuit box", &e.circuitBox, { 92, 504, 140, 32 } },
            { "mix caption", &e.mixCaption, { 252, 504, 80, 32 } },
            { "mix value", &e.mixValue, { 496, 504, 56, 32 } },
            { "input gain caption", &e.inputGainCaption, { 24, 556, 64, 24 } },
            { "input gain value", &e.inputGainValue, { 316, 556, 60, 24 } },
            { "output gain caption", &e.outputGainCaption, { 400, 556, 64, 24 } },
            { "output gain value", &e.outputGainValue, { 672, 556, 64, 24 } },
            { "mix slider", &e.mixSlider, { 336, 504, 156, 32 } },
            { "input gain slider", &e.inputGainSlider, { 92, 556, 220, 24 } },
            { "output gain slider", &e.outputGainSlider, { 468, 556, 200, 24 } },
            { "bypass button", &e.bypassButton, { 640, 504, 96, 32 } },
            { "waveform view", &e.waveformView, { 24, 188, 712, 80 } },
        };

        children.insert (children.end(), rest.begin(), rest.end());

        // Knobs and their captions alternate in the z-order. Each caption sits 4 pixels below its
        // knob (300 + 140 = 440, caption at 444), and the 122 pitch puts knob 5's right edge at
        // 750.
        for (int k = 0; k < 6; ++k)
        {
            children.push_back ({ "knob", &e.knobs[(size_t) k], { 24 + 122 * k, 300, 116, 140 } });
            children.push_back ({ "knob caption", &e.knobLabels[(size_t) k], { 24 + 122 * k, 444, 116, 22 } });
        }

        return children;
    }

    void expectLaidOut (ZorvaplexAudioProcessorEditor& editor)
    {
        const auto expected = expectedChildren (editor);
        // ASSERT stops the helper on a wrong count, because the index-by-index comparison would
        // then report every later child as shifted.
        ASSERT_EQ (editor.getNumChildComponents(), (int) expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
        {
            // The trace names the child and its position in any failure below.
            SCOPED_TRACE (juce::String (expected[i].what) + " at z-position " + juce::String (i));
            EXPECT_EQ (editor.getChildComponent ((int) i), expected[i].child);
            EXPECT_EQ (expected[i].child->getBounds(), expected[i].bounds);
        }
    }
}

TEST_F (EditorTest, IsAFixedSizeWindowWithEveryChildInPlaceAndInOrder)
{
    EXPECT_EQ (editor->getWidth(), 760);
    EXPECT_EQ (editor->getHeight(), 600);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_TRUE (editor->isTimerRunning());
    // 1000 / 30 is integer division: a 33 ms interval, about 30 ticks a second.
    EXPECT_EQ (editor->getTimerInterval(), 1000 / 30);
    expectLaidOut (*editor);

    // Laying out again at any size applies the same constants.
    for (const auto& size : { juce::Point<int> { 400, 300 }, { 1200, 900 }, { 0, 0 }, { 760, 600 } })
    {
        SCOPED_TRACE (size.toString());
        // Smaller, larger and zero sizes all give the same bounds, so the layout uses constants
        // and not the window's size; the last size puts the window back as built.
        editor->setSize (size.x, size.y);
        expectLaidOut (*editor);
    }
}

TEST_F (EditorTest, KnobsAreNamedRotariesWithValueBoxesAndTheSlidersHaveNone)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    const char* const captions[] { u8"染色", u8"驱动", u8"温暖", u8"亮度", u8"厚度", u8"输出" };

    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE (k);
        auto& knob = editor->knobs[(size_t) k];
        // Each knob is named by its index, "0" to "5".
        EXPECT_EQ (knob.getName(), juce::String (k));
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (knob.getTextBoxWidth(), 76);
        EXPECT_EQ (knob.getTextBoxHeight(), 18);
        EXPECT_TRUE (knob.isTextBoxEditable());
        // The sweep runs from 1.25 pi to 2.75 pi, which is 1.5 pi or 270 degrees, clockwise
        // through the top.
        EXPECT_EQ (knob.getRotaryParameters().startAngleRadians, 1.25f * pi);
        EXPECT_EQ (knob.getRotaryParameters().endAngleRadians, 2.75f * pi);
        EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
        // Each knob's fill colour is the palette entry at that knob's index.
        EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), Palette::knobFillColours[(size_t) k]);
        EXPECT_EQ (&knob.getLookAndFeel(), &editor->lookAndFeel);

        auto& caption = editor->knobLabels[(size_t) k];
        EXPECT_EQ (caption.getText(), juce::String::fromUTF8 (captions[k]));
        EXPECT_EQ (caption.getJustificationType(), juce::Justification::centred);
    }

    // A typed value reaches the knob's parameter.
    auto* valueBox = dynamic_cast<juce::Label*> (editor->knobs[1].getChildComponent (0));
    ASSERT_NE (valueBox, nullptr);
    valueBox->showEditor();
    ASSERT_NE (valueBox->getCurrentTextEditor(), nullptr);
    valueBox->getCurrentTextEditor()->setText ("12.5");
    // hideEditor(false) keeps the typed text instead of discarding it, which commits it to the
    // slider.
    valueBox->hideEditor (false);
    // In the default window, knob 1 is tied to the drive parameter.
    EXPECT_FLOAT_EQ (raw ("drive"), 12.5f);

    for (auto* slider : { &editor->mixSlider, &editor->inputGainSlider, &editor->outputGainSlider,
                          &editor->xoverLowSlider, &editor->xoverHighSlider })
    {
        EXPECT_EQ (slider->getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (slider->getTextBoxPosition(), juce::Slider::NoTextBox);
        // With NoTextBox the slider has no child at all, unlike the knobs.
        EXPECT_EQ (slider->getNumChildComponents(), 0);
        EXPECT_EQ (&slider->getLookAndFeel(), &editor->lookAndFeel);
    }

    EXPECT_EQ (&editor->circuitBox.getLookAndFeel(), &editor->lookAndFeel);
}

TEST_F (EditorTest, FixedSlidersFollowTheirParametersBothWays)
{
    struct Case
    {
        const char* id;
        juce::Slider* slider;
        float value;
    };

    const Case cases[] {
        { "mix", &editor->mixSlider, 33.3f },
        { "input_gain", &editor->inputGainSlider, -7.5f },
        { "output", &editor->outputGainSlider, 4.2f },
        { "xover_lo", &editor->xoverLowSlider, 400.0f },
        { "xover_hi", &editor->xoverHighSlider, 6000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        set (c.id, c.value);
        // There is no tick here: the slider follows the parameter as soon as it is written.
        EXPECT_NEAR (c.slider->getValue(), c.value, 1.0e-3);

        // Synchronous notification makes the parameter write happen before the next line reads it.
        c.slider->setValue (c.slider->getMinimum(), juce::sendNotificationSync);
        // The tolerance allows for the float round trip through the parameter.
        EXPECT_NEAR (raw (c.id), c.slider->getMinimum(), 1.0e-3);
    }
}

TEST_F (EditorTest, NewWindowStartsAtTheLowBandInMultibandMode)
{
    turnMultibandOn();
    // Band 2 is chosen and band 0's amount is set while the old window is open, so the new window
    // must start at band 0 and not carry the choice over.
    editor->onBandClicked (2);
    set ("band0_amount", 11.0f);
    editor.reset();

    // Only the processor's state is left to reach the new window, since the old editor is already
    // gone.
    editor = std::make_unique<ZorvaplexAudioProcessorEditor> (processor);
    EXPECT_EQ (editor->selectedBand, 0);
    EXPECT_EQ (editor->shownBand, 0);
    EXPECT_TRUE (editor->shownMultiband);

    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE (editor->bandButtons[(size_t) b].isVisible());

    EXPECT_TRUE (editor->xoverLowSlider.isVisible());
    // Band button 0 shows band 0's flavour colour from construction, without a tick.
    EXPECT_EQ (editor->bandButtons[0].findColour (juce::TextButton::buttonColourId), flavourColour (processor.getBandFlavour (0)));
    // Knob 0 shows band 0's amount, 11, so the knobs are bound to the low band from the start.
    EXPECT_FLOAT_EQ ((float) editor->knobs[0].getValue(), 11.0f);
}

// The window's look-and-feel is the process-wide default while it is open; with two windows
// open, each close leaves a look-and-feel of a window still open as the default, and the last
// close gives JUCE its own back.
TEST (EditorDefaultLookAndFeel, FollowsTheWindowsThatAreOpen)
{
    // JUCE's own default is taken before any window opens; the last close must restore it.
    auto& juceDefault = juce::LookAndFeel::getDefaultLookAndFeel();
    auto isDefault = [] (juce::LookAndFeel& lookAndFeel) { return &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel; };

    ZorvaplexAudioProcessor first, second;

    // The earlier window closes first: the later one's stays the default.
    {
        auto earlier = std::make_unique<ZorvaplexAudioProcessorEditor> (first);
        // Opening a window makes its look-and-feel the default at once.
        EXPECT_TRUE (isDefault (earlier->lookAndFeel));
        auto later = std::make_unique<ZorvaplexAudioProcessorEditor> (second);
        EXPECT_TRUE (isDefault (later->lookAndFeel));

        // Closing the earlier of two windows leaves the later window's look-and-feel as the
        // default.
        earlier.reset();
        EXPECT_TRUE (isDefault (later->lookAndFeel));
        later.reset();
        EXPECT_TRUE (isDefault (juceDefault));
    }

    // The later window closes first: the earlier one, still open, becomes the default again,
    // so its own texts keep the pixel font (JUCE's default has no Chinese glyphs).
    {
        auto earlier = std::make_unique<ZorvaplexAudioProcessorEditor> (first);
        // One tick fills in the window's texts, so both paints below show the same state and only
        // a change of look-and-feel could alter them.
        earlier->timerCallback();
        const auto before = look::paintComponent (*earlier);

        auto later = std::make_unique<ZorvaplexAudioProcessorEditor> (second);
        // The later window opens and closes at once; its close must hand the default back to the
        // earlier window, not to JUCE's.
        later.reset();
        EXPECT_TRUE (isDefault (earlier->lookAndFeel));
        // The knob still has the window's look-and-feel set on it, apart from which one is the
        // default.
        EXPECT_EQ (&earlier->knobs[0].getLookAndFeel(), &earlier->lookAndFeel);

        const auto after = look::paintComponent (*earlier);

        // These labels hold fixed text, so any pixel difference inside them comes from the
        // look-and-feel that draws them.
        for (auto* label : { &earlier->circuitCaption, &earlier->hintLabel, &earlier->meterCaption })
        {
            SCOPED_TRACE (label->getText());
            const auto area = label->getBounds();

            // The first differing pixel stops the test and reports its coordinates.
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ASSERT_EQ (look::argb (before, x, y), look::argb (after, x, y)) << x << ", " << y;
        }

        earlier.reset();
        // Closing the last window gives JUCE its own default back.
        EXPECT_TRUE (isDefault (juceDefault));
    }
}
