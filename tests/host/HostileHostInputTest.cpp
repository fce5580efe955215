// Host input that must not take the host down, through the built Zorvaplex.vst3: saved states
// with binary attributes or with a JUCE private-data trailer whose length lies, and audio that a
// host sends before it has activated the plug-in.
#include "PluginBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "AllocationCounter.h"
#include "ComponentInterface.h"
#include "ComponentState.h"
#include "HostTestSupport.h"
#include "HostileStates.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace HostTest;

namespace
{
    // Restoring a state of a few hundred bytes needs nothing near this much memory at once.
    constexpr size_t largeAllocation = 16 * 1024 * 1024;

    // A state that takes seconds to read would stall the host's message thread.
    constexpr double stallSeconds = 1.0;

    struct Restoring
    {
        double seconds;
        size_t largestAllocation;
    };

    // Restores the component state, failing the test if anything is thrown at the host.
    Restoring restoreMeasured (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
    {
        ScopedAllocationCount count;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NO_THROW (restoreChunk (plugin, chunk));
        return { std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), count.largestAllocation() };
    }

    void expectQuickAndSmall (const Restoring& restoring)
    {
        EXPECT_LT (restoring.seconds, stallSeconds);
        EXPECT_LT (restoring.largestAllocation, largeAllocation);
    }

    void expectEveryValueFiniteAndInRange (juce::AudioPluginInstance& plugin)
    {
        for (auto* parameter : plugin.getParameters())
        {
            const auto value = parameter->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (100) << " = " << value;
        }
    }

    // After whatever went before, the plug-in still colours audio.
    void expectColoursAudio (juce::AudioPluginInstance& plugin)
    {
        plugin.releaseResources();
        plugin.prepareToPlay (48000.0, 512);
        const auto input = makeSignal (2, 8192, 48000.0, 17);
        auto output = input;
        runInBlocks (plugin, output, { 512 });
        EXPECT_EQ (countBadSamples (output), 0);
        EXPECT_GT (rmsDifference (input, output), 0.01);
    }

    juce::MemoryBlock stateWithDrive (const char* drive)
    {
        return hostile_states::frame ("<ZorvaplexParams><PARAM id=\"drive\" value=\"" + std::string (drive) + "\"/></ZorvaplexParams>");
    }

    // JUCE's private data as its VST3 client writes it: the host bypass in a value tree.
    juce::MemoryBlock privateDataWithBypass (bool bypass)
    {
        juce::ValueTree privateData ("JUCEPrivateData");
        privateData.setProperty ("Bypass", bypass, nullptr);
        juce::MemoryOutputStream out;
        privateData.writeToStream (out);
        return out.getMemoryBlock();
    }

    // Private data whose counts JUCE's ValueTree::readFromStream would size memory by.
    juce::MemoryBlock privateDataWithABillionChildren()
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (0);          // properties
        out.writeCompressedInt (1000000000); // children, of which one follows
        out.writeString ("c");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock privateDataWithATwoGigabyteProperty()
    {
        juce::MemoryOutputStream out;
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
        out.writeCompressedInt (0x7fffffff); // the property's size in bytes
        out.writeByte (8);                   // binary data
        out.writeInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock withTrailerAround (const juce::MemoryBlock& state, const juce::MemoryBlock& privateData)
    {
        return hostile_states::withPrivateDataTrailer (state, privateData, privateData.getSize());
    }

    juce::MemoryBlock withTrueTrailer (const juce::MemoryBlock& state, bool bypass)
    {
        const auto privateData = privateDataWithBypass (bypass);
        return hostile_states::withPrivateDataTrailer (state, privateData, privateData.getSize());
    }

    // A state of the given size (23 bytes or more) that ends in a private data length and the text
    // "JUCEPrivateData", as a trailer does; what comes before them is filler.
    juce::MemoryBlock stateEndingLikeATrailer (juce::uint64 size, juce::uint64 claimedLength)
    {
        juce::MemoryOutputStream out;
        for (juce::uint64 i = 23; i < size; ++i)
            out.writeByte (static_cast<char> (0x5a));
        out.writeInt64 (static_cast<juce::int64> (claimedLength));
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    }

    // The plug-in's own IAudioProcessor, held for as long as the object lives, for a host that goes
    // through the VST3 set-up in order (buses, then processing) but leaves out setActive.
    class AudioProcessorInterface
    {
    public:
        AudioProcessorInterface (juce::AudioPluginInstance& plugin, double sampleRate, int maximumBlockSize)
        {
            processor = queryComponentInterface<Steinberg::Vst::IAudioProcessor> (plugin, "IAudioProcessor");

            // JUCE's host activates the audio buses only in prepareToPlay, together with the
            // component; without them JUCE's client leaves the host's output untouched.
            for (const auto direction : { Steinberg::Vst::kInput, Steinberg::Vst::kOutput })
                if (componentOf (plugin).activateBus (Steinberg::Vst::kAudio, direction, 0, true) != Steinberg::kResultOk)
                    throw std::runtime_error ("the component refused to activate its main buses");

            Steinberg::Vst::ProcessSetup setup { Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, maximumBlockSize, sampleRate };

            if (processor->setupProcessing (setup) != Steinberg::kResultOk)
                throw std::runtime_error ("the component refused the processing set-up");
        }

        ~AudioProcessorInterface() { processor->release(); }

        AudioProcessorInterface (const AudioProcessorInterface&) = delete;
        AudioProcessorInterface& operator= (const AudioProcessorInterface&) = delete;

        Steinberg::Vst::IAudioProcessor& operator*() const { return *processor; }

    private:
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
    };

    // One block for IAudioProcessor::process: the signal on the input bus, and an output bus that
    // starts out full of a value the plug-in never writes, so that silence shows as written.
    struct DirectBlock
    {
        explicit DirectBlock (const juce::AudioBuffer<float>& signal)
            : input (signal), output (signal.getNumChannels(), signal.getNumSamples())
        {
            for (int ch = 0; ch < output.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), 0.75f, output.getNumSamples());

            for (int ch = 0; ch < signal.getNumChannels(); ++ch)
            {
                inputChannels[(size_t) ch] = input.getWritePointer (ch);
                outputChannels[(size_t) ch] = output.getWritePointer (ch);
            }

            inputBus.numChannels = input.getNumChannels();
            inputBus.channelBuffers32 = inputChannels.data();
            outputBus.numChannels = output.getNumChannels();
            outputBus.channelBuffers32 = outputChannels.data();

            data.processMode = Steinberg::Vst::kRealtime;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = signal.getNumSamples();
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
        }

        juce::AudioBuffer<float> input, output;
        std::array<float*, 2> inputChannels {}, outputChannels {};
        Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
        Steinberg::Vst::ProcessData data;
    };

    bool isSilent (const juce::AudioBuffer<float>& audio)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (audio.getSample (ch, i) != 0.0f)
                    return false;

        return true;
    }
} // namespace

// JUCE's ValueTree::fromXml sizes the memory for a "base64:..." attribute by the number the text
// gives: -1 threw std::bad_alloc through the host, 2,000,000,000 took seconds and gigabytes. Such
// a state is refused before anything allocates for it, and the plug-in carries on.
TEST_F (HostedPlugin, StatesWithBinaryAttributesAreIgnoredBeforeAnythingIsAllocatedForThem)
{
    const auto plugin = load();
    auto& drive = parameterNamed (*plugin, "Drive");

    for (const auto& c : hostile_states::binaryAttributeStates)
    {
        SCOPED_TRACE (c.name);
        restoreChunk (*plugin, stateWithDrive ("20.0"));
        ASSERT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);

        expectQuickAndSmall (restoreMeasured (*plugin, hostile_states::frame (c.text)));
        EXPECT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);
        expectEveryValueFiniteAndInRange (*plugin);
    }

    expectColoursAudio (*plugin);
}

// JUCE 7.0.5's VST3 client subtracted the trailer's length from the state's size unchecked and read
// the "private data" from before the start of the state: 2^30 crashed the host. A length that does
// not fit before the trailer means there is no trailer, and the whole state reaches the processor,
// which reads its own XML from it. A trailer whose length fits is still JUCE's.
TEST_F (HostedPlugin, APrivateDataLengthThatDoesNotFitIsNoTrailer)
{
    const auto plugin = load();
    auto& drive = parameterNamed (*plugin, "Drive");
    const auto state = stateWithDrive ("3.0");
    const auto stateSize = static_cast<juce::uint64> (state.getSize());

    struct Case
    {
        const char* name;
        juce::uint64 claimedLength;
        bool stateApplied;
    };

    const Case cases[] = {
        { "empty private data, as JUCE writes it", 0, true },
        // Everything before the trailer but its zero uint64 counts as private data: no state left.
        { "as long as what precedes it", stateSize, false },
        { "one byte longer than what precedes it", stateSize + 1, true },
        { "2^20", juce::uint64 (1) << 20, true },
        { "2^30", juce::uint64 (1) << 30, true },
        { "2^63", juce::uint64 (1) << 63, true },
        // Added to the trailer's 23 bytes, this wraps around to zero.
        { "2^64 - 23", std::numeric_limits<juce::uint64>::max() - 22, true },
        { "2^64 - 1", std::numeric_limits<juce::uint64>::max(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreChunk (*plugin, stateWithDrive ("20.0"));
        ASSERT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);

        expectQuickAndSmall (restoreMeasured (*plugin, hostile_states::withPrivateDataTrailer (state, {}, c.claimedLength)));
        EXPECT_NEAR (drive.getValue(), (c.stateApplied ? 3.0f : 20.0f) / 24.0f, 1.0e-6);
        expectEveryValueFiniteAndInRange (*plugin);
    }

    // A true trailer still carries the host's bypass, and the state before it still applies.
    auto& hostBypass = *plugin->getBypassParameter();

    // Private data that is not what JUCE writes, whose counts its value tree reader would take at
    // their word, counts as bypass off.
    for (const auto& privateData : { privateDataWithABillionChildren(), privateDataWithATwoGigabyteProperty() })
    {
        restoreChunk (*plugin, withTrueTrailer (stateWithDrive ("20.0"), true));
        ASSERT_EQ (hostBypass.getValue(), 1.0f);

        expectQuickAndSmall (restoreMeasured (*plugin, withTrailerAround (state, privateData)));
        EXPECT_EQ (hostBypass.getValue(), 0.0f);
        EXPECT_NEAR (drive.getValue(), 3.0f / 24.0f, 1.0e-6);
    }

    for (const auto bypass : { true, false })
    {
        SCOPED_TRACE (bypass ? "host bypass on" : "host bypass off");
        expectQuickAndSmall (restoreMeasured (*plugin, withTrueTrailer (stateWithDrive (bypass ? "6.0" : "9.0"), bypass)));
        EXPECT_EQ (hostBypass.getValue(), bypass ? 1.0f : 0.0f);
        EXPECT_NEAR (drive.getValue(), (bypass ? 6.0f : 9.0f) / 24.0f, 1.0e-6);
    }

    // A trailer takes at least 31 bytes: the zero uint64, the length and the text. A state of 23 to
    // 30 bytes that ends in the length and the text has no room for one and goes to the processor
    // whole (which finds no state of its own in it), whatever length it claims, and the host bypass
    // stays as it was. Taken as a trailer, the private data would be read from just before the
    // length (from before the start of the state where the claimed length is longer than what
    // precedes the length) and, not being what JUCE writes, turn the host bypass off.
    for (juce::uint64 shortSize = 23; shortSize <= 30; ++shortSize)
        for (juce::uint64 claimedLength = 0; claimedLength <= 8; ++claimedLength)
        {
            SCOPED_TRACE (::testing::Message() << "a state of " << shortSize << " bytes claiming " << claimedLength
                                               << " bytes of private data");
            restoreChunk (*plugin, withTrueTrailer (stateWithDrive ("20.0"), true));
            ASSERT_EQ (hostBypass.getValue(), 1.0f);

            expectQuickAndSmall (restoreMeasured (*plugin, stateEndingLikeATrailer (shortSize, claimedLength)));
            EXPECT_EQ (hostBypass.getValue(), 1.0f);
            EXPECT_NEAR (drive.getValue(), 20.0f / 24.0f, 1.0e-6);
        }

    expectColoursAudio (*plugin);
}

// A VST3 host may call process() on a component it never activated (JUCE's own host does not). The
// processor has sized nothing yet: the block comes out silent, in the effect and in the host's
// bypass alike, and the plug-in allocates nothing for it. (JUCE 7.0.5's VST3 client itself makes a
// small allocation in every process() call, active or not, so the count is held against what the
// same call costs on the prepared, active instance, where the processor allocates nothing.) Once
// active, the plug-in colours audio as usual, and after deactivation (which keeps everything
// sized) process() still works.
TEST_F (HostedPlugin, AudioBeforeActivationComesOutSilentWithoutAllocating)
{
    const auto plugin = load (48000.0, 512);
    const AudioProcessorInterface processor (*plugin, 48000.0, 512);
    auto signal = makeSignal (2, 512, 48000.0, 23);
    std::vector<size_t> unpreparedAllocations;

    for (const auto hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass ? "host bypass" : "effect");
        restoreChunk (*plugin, withTrueTrailer (stateWithDrive ("12.0"), hostBypass));
        ASSERT_EQ (plugin->getBypassParameter()->getValue(), hostBypass ? 1.0f : 0.0f);

        for (const auto size : { 512, 1, 300 })
        {
            SCOPED_TRACE (size);
            DirectBlock block (juce::AudioBuffer<float> (signal.getArrayOfWritePointers(), 2, size));
            {
                ScopedAllocationCount count;
                (*processor).process (block.data);
                unpreparedAllocations.push_back (count.allocations());
            }
            EXPECT_TRUE (isSilent (block.output));
        }
    }

    restoreChunk (*plugin, withTrueTrailer (stateWithDrive ("12.0"), false));
    expectColoursAudio (*plugin);

    DirectBlock active (signal);
    size_t clientAllocations = 0;
    {
        ScopedAllocationCount count;
        (*processor).process (active.data);
        clientAllocations = count.allocations();
    }

    for (const auto allocations : unpreparedAllocations)
        EXPECT_LE (allocations, clientAllocations);

    // Deactivated, then processed directly: the prepared chain carries on colouring.
    plugin->releaseResources();
    DirectBlock afterRelease (signal);
    (*processor).process (afterRelease.data);
    EXPECT_EQ (countBadSamples (afterRelease.output), 0);
    EXPECT_GT (rmsDifference (signal, afterRelease.output), 0.01);

    expectColoursAudio (*plugin);
}
