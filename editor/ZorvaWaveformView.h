#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Scrolling two-lane picture of the last 2.5 seconds of audio: the input envelope above, the
// output envelope below, oldest at the left and faint, newest at the right by the now-bar.
//
// The view is passive. The editor pushes (input, output) sample pairs into its history, sets
// the sample rate and the accent colour, and repaints it; clicks pass through to the editor.
class ZorvaWaveformView : public juce::Component
{
public:
    static constexpr int ringSize = 1 << 18;

    ZorvaWaveformView();
    ~ZorvaWaveformView() override;

    // Appends min (numInput, numOutput) pairs, each sample clamped to -1..1; once the rings are
    // full every pair overwrites the oldest. Does not repaint.
    void pushSamples (const float* input, int numInput, const float* output, int numOutput);

    void paint (juce::Graphics&) override;

    std::vector<float> inputRing;
    std::vector<float> outputRing; // element j pairs with inputRing[j]
    int writePos = 0;              // where the next pair goes
    int filled = 0;                // valid pairs, at most ringSize
    double sampleRate = 48000.0;   // of the pairs; sets how many make 2.5 seconds
    juce::Colour accent { 0xffe53935 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaWaveformView)
};
