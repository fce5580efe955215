#pragma once

#include "AudioGate.h"
#include "BandTypes.h"
#include "MultibandEngine.h"
#include "RoundTripFilter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

class ZorvaplexAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int fifoSize = 32768;

    ZorvaplexAudioProcessor();
    ~ZorvaplexAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    // The host's own bypass: the input passes, delayed by the reported latency like every other
    // output, through the same line that gives processBlock its dry signal.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The flavours' names and the taste presets. Every text is static UTF-8, never null; an index
    // out of range gives the fallback name or the empty text.
    static const char* getFlavourNameEnglish (int flavour);
    static const char* getFlavourNameChinese (int flavour);
    static const char* getFlavourDescription (int flavour);
    static const char* getCircuitName (int flavour, int circuit);
    static const char* getTasteName (int flavour, int variant);

    // Writes one taste preset of the flavour into the parameters whose IDs start with the prefix
    // (empty for the global ones, "band1_" for band 1). The flavour itself is never written.
    void applyTaste (int flavour, int variant, const juce::String& prefix);
    void applyGlobalTaste (int flavour, int variant);
    void applyBandTaste (int band, int variant);
    void copyGlobalToBands();
    int getBandFlavour (int band) const;

    // Read by the editor: the meter and the sample rate from the audio thread, and the consumer
    // side of the two sample FIFOs.
    std::atomic<float> colourMeter { 0.0f };
    juce::AudioProcessorValueTreeState apvts;
    juce::AbstractFifo inputFifo { fifoSize };
    std::array<float, fifoSize> inputFifoBuffer {};
    juce::AbstractFifo outputFifo { fifoSize };
    std::array<float, fifoSize> outputFifoBuffer {};
    std::atomic<double> lastSampleRate { 44100.0 };

    // Read-only views of the processing state, for diagnostics and tests.
    const BandProcessor& getSingleBand() const noexcept { return singleBand; }
    const MultibandEngine& getMultibandEngine() const noexcept { return multibandEngine; }

private:
    using Oversampler = juce::dsp::Oversampling<float>;

    // Cached pointers to the atomic raw values that processBlock reads once per block.
    // The eight flavour and knob parameters exist once globally and once per band.
    struct ShapingParameters
    {
        std::atomic<float>* flavour = nullptr;
        std::atomic<float>* circuit = nullptr;
        std::atomic<float>* amount = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* warmth = nullptr;
        std::atomic<float>* brightness = nullptr;
        std::atomic<float>* thickness = nullptr;
        std::atomic<float>* output = nullptr;

        // Looks the eight up by ID, each with the given prefix ("" or "band1_").
        void lookUp (const juce::AudioProcessorValueTreeState& state, const juce::String& prefix);

        // Reads them, in this order, into a block's settings.
        void read (BandSettings& settings) const noexcept;
    };

    struct GlobalParameters
    {
        ShapingParameters shaping;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* inputGain = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* multiband = nullptr;
        std::atomic<float>* xoverLo = nullptr;
        std::atomic<float>* xoverHi = nullptr;
    };

    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    void takeGlobalSnapshot() noexcept;
    double processSingleBand (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    double processMultiband (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    void takeMultibandSnapshot() noexcept;
    void resetSingleBandAfterNonFiniteOutput() noexcept;
    void resetMultibandAfterNonFiniteOutput() noexcept;

    static constexpr auto oversamplingFilter = Oversampler::filterHalfBandPolyphaseIIR;

    BandProcessor singleBand;
    Oversampler oversampler { 2, 4, oversamplingFilter, true, false };
    MultibandEngine multibandEngine;
    std::array<Oversampler, 3> bandOversamplers { Oversampler { 2, 4, oversamplingFilter, true, false },
                                                  Oversampler { 2, 4, oversamplingFilter, true, false },
                                                  Oversampler { 2, 4, oversamplingFilter, true, false } };
    std::array<juce::AudioBuffer<float>, 3> bandBuffers;
    std::array<std::vector<float>, 6> bandSplit;
    std::atomic<int> lastReportedLatency { -1 };
    int preparedBlockSize = 0; // the block size of the last prepareToPlay, at least 1 once prepared
    // prepareToPlay shuts the gate while it sizes and clears what the audio callbacks use; a
    // callback that finds it shut gives silence instead of waiting.
    AudioGate audioGate;
    std::mutex prepareLock;
    // The dry signal of the block: the input through the same oversampler round trip as the
    // coloured audio, so that the two meet in time and in phase when mixed.
    std::array<std::vector<float>, 2> dryCopy;
    // Gives the dry signal and, for bypass, the input delayed by the reported latency. It takes
    // every block, bypassed or not, in either mode, so switching moves nothing in time.
    RoundTripFilter dryFilter;
    // Takes each band's split signal (indexed like bandSplit) to the band's amount step.
    RoundTripFilter bandSplitFilter;
    std::vector<float> monoIn;
    std::vector<float> monoOut;
    GlobalParameters globals;
    std::array<ShapingParameters, 3> bandParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvaplexAudioProcessor)
};
