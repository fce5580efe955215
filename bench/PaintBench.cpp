/*
 * Times the software rendering of two parts of the editor: the waveform view holding a full 2.5 s
 * window, and one rotary knob drawn by the look-and-feel. Both benchmarks first call paintSetup,
 * which on first use starts JUCE's GUI environment and installs the look-and-feel as the default,
 * and later calls reuse it. Each then paints repeatedly into a fixed-size software ARGB image, and
 * ClobberMemory stops the drawing from being dropped as unused.
 */
#include "Palette.h"
#include "ZorvaLookAndFeel.h"
#include "ZorvaWaveformView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
    // JUCE's message manager and the pixel font as the default typeface, as in the editor.
    struct PaintSetup
    {
        PaintSetup()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            // Cleared after the look-and-feel is installed, so that later font lookups go through
            // it rather than through typefaces cached earlier.
            juce::Typeface::clearTypefaceCache();
        }

        // The default is reset before the lookAndFeel member is destroyed, so JUCE never keeps a
        // pointer to a destroyed object.
        ~PaintSetup() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

        juce::ScopedJuceInitialiser_GUI gui;
        ZorvaLookAndFeel lookAndFeel;
    };

    PaintSetup& paintSetup()
    {
        // A function-local static is built on the first call and lives until exit, so both
        // benchmarks share one GUI environment.
        static PaintSetup setup;
        return setup;
    }

    // One repaint of the editor's 712 x 80 view holding 2.5 s of a full window at 48 kHz.
    void waveformViewPaint (benchmark::State& state)
    {
        paintSetup();
        ZorvaWaveformView view;
        view.setBounds (0, 0, 712, 80);
        view.sampleRate = 48000.0;

        // 120000 samples at 48 kHz is 2.5 s; 0.0288 rad per sample gives about 220 Hz, and the
        // output is a tanh-saturated copy.
        std::vector<float> input (120000), output (input.size());

        for (size_t i = 0; i < input.size(); ++i)
        {
            input[i] = (float) std::sin (0.0288 * (double) i) * 0.8f;
            output[i] = (float) std::tanh (2.0 * input[i]);
        }

        view.pushSamples (input.data(), (int) input.size(), output.data(), (int) output.size());

        juce::Image image (juce::Image::ARGB, 712, 80, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            // A new Graphics is made on each pass, but it draws onto the same image, which is not
            // cleared between passes.
            juce::Graphics g (image);
            view.paint (g);
            benchmark::ClobberMemory();
        }
    }

    // One knob: artwork, 40 dots, pointer and hub.
    void knobPaint (benchmark::State& state)
    {
        auto& setup = paintSetup();
        juce::Slider knob;
        knob.setName ("1");
        knob.setColour (juce::Slider::rotarySliderFillColourId, Palette::knobFillColours[1]);

        juce::Image image (juce::Image::ARGB, 116, 122, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            // Slider position 0.62 within a 270-degree sweep from 1.25π to 2.75π.
            setup.lookAndFeel.drawRotarySlider (g, 0, 0, 116, 122, 0.62f,
                                                1.25f * juce::MathConstants<float>::pi,
                                                2.75f * juce::MathConstants<float>::pi, knob);
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK (waveformViewPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (knobPaint)->Unit (benchmark::kMicrosecond);
