#include "ZorvaplexAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
    // A processor with its window open, the window holding 2.5 s of audio, as after playing.
    struct OpenWindow
    {
        OpenWindow()
        {
            std::vector<float> input (120000), output (input.size());

            for (size_t i = 0; i < input.size(); ++i)
            {
                input[i] = (float) std::sin (0.0288 * (double) i) * 0.8f;
                output[i] = (float) std::tanh (2.0 * input[i]);
            }

            editor.waveformView.sampleRate = 48000.0;
            editor.waveformView.pushSamples (input.data(), (int) input.size(), output.data(), (int) output.size());
            editor.smoothedColourMeter = 0.6f;
            editor.stopTimer();
        }

        juce::ScopedJuceInitialiser_GUI gui;
        ZorvaplexAudioProcessor processor;
        ZorvaplexAudioProcessorEditor editor { processor };
    };

    // Writes `count` samples into a FIFO, as processBlock does.
    void feed (juce::AbstractFifo& fifo, float* storage, int count)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (count, start1, size1, start2, size2);

        for (int j = 0; j < size1; ++j)
            storage[start1 + j] = 0.25f;

        for (int j = 0; j < size2; ++j)
            storage[start2 + j] = -0.25f;

        fifo.finishedWrite (size1 + size2);
    }

    // The whole window with all its children into an image of its size, software renderer: what
    // each of the 30 repaints a second costs.
    void editorRepaint (benchmark::State& state)
    {
        OpenWindow window;
        juce::Image image (juce::Image::ARGB, 760, 600, true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            window.editor.paintEntireComponent (g, false);
            benchmark::ClobberMemory();
        }
    }

    // One tick of the window's timer with 4800 samples waiting in each FIFO (the most it takes);
    // refilling the FIFOs is outside the timing.
    void editorTimerTick (benchmark::State& state)
    {
        OpenWindow window;
        auto& processor = window.processor;

        for (auto _ : state)
        {
            state.PauseTiming();
            feed (processor.inputFifo, processor.inputFifoBuffer.data(), 4800);
            feed (processor.outputFifo, processor.outputFifoBuffer.data(), 4800);
            state.ResumeTiming();

            window.editor.timerCallback();
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK (editorRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (editorTimerTick)->Unit (benchmark::kMicrosecond);
