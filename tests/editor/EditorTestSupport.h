#pragma once

#include "ProcessorTestHelpers.h"
#include "ZorvaplexAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace editor_testing
{
    // The parameters (by index) that were written while it listened.
    class ParameterWriteRecorder : private juce::AudioProcessorListener
    {
    public:
        explicit ParameterWriteRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~ParameterWriteRecorder() override { processor.removeListener (this); }

        std::set<int> written;

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { written.insert (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
    };

    // A processor with its window open, driven on the message thread as JUCE would drive it,
    // with the timer's ticks called directly.
    class EditorTest : public ::testing::Test
    {
    protected:
        void set (const juce::String& id, float value) { testing_helpers::setParameter (processor, id, value); }
        float raw (const juce::String& id) const { return testing_helpers::rawValue (processor, id); }
        void tick() { editor->timerCallback(); }

        void turnMultibandOn()
        {
            set ("multiband", 1.0f);
            tick();
        }

        ZorvaplexAudioProcessor processor;
        std::unique_ptr<ZorvaplexAudioProcessorEditor> editor = std::make_unique<ZorvaplexAudioProcessorEditor> (processor);
    };
}
