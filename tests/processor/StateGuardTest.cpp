// Saved states that JUCE's own readers would take too far: binary attributes, whose text names the
// size of the memory JUCE gives them, and anything that makes reading a state throw. Neither may
// reach the host, which expects setStateInformation to return.
#include "AllocationCounter.h"
#include "HostileStates.h"
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/lsan_interface.h>
#endif

using namespace testing_helpers;

namespace
{
    std::vector<float> allRawValues (const ZorvaplexAudioProcessor& processor)
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (rawValue (processor, dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()));
        return values;
    }

    bool allValuesFiniteAndInRange (const ZorvaplexAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto value = rawValue (processor, ranged->getParameterID());
            const auto& range = ranged->getNormalisableRange();

            if (! (std::isfinite (value) && value >= range.start && value <= range.end))
                return false;
        }

        return true;
    }
} // namespace

// The plug-in never writes binary properties, so a state with one is refused like a foreign one,
// before JUCE allocates the memory its text names (-1 threw std::bad_alloc, 2,000,000,000 took
// seconds and gigabytes).
TEST (StateBinaryAttributes, AreRefusedBeforeAnythingIsAllocatedForThem)
{
    for (const auto& c : hostile_states::binaryAttributeStates)
    {
        SCOPED_TRACE (c.name);
        ZorvaplexAudioProcessor processor;
        setParameter (processor, "drive", 20.0f);
        const auto before = allRawValues (processor);
        const auto blob = hostile_states::frame (c.text);

        ScopedAllocationCount count;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NO_THROW (processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize())));
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 1.0);
        EXPECT_LT (count.largestAllocation(), 1024u * 1024u);
        EXPECT_EQ (allRawValues (processor), before);
    }
}

// Reading a state allocates, and out of memory any of those allocations throws. Whichever one it is,
// nothing leaves setStateInformation, every parameter stays a number inside its range, and once
// memory is back the same state restores in full. (JUCE's XML parser holds the elements it is
// building by plain pointers, so a failure inside it leaks them: the sanitizer build's leak checker
// is told to overlook what is allocated while failures are injected, and JUCE's own leak detector
// lists the XmlElements at exit in that Debug build.)
TEST (StateExceptions, AnAllocationFailingWhileRestoringNeverReachesTheHost)
{
    ZorvaplexAudioProcessor source;
    int index = 0;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (static_cast<float> ((index++ * 7 + 3) % 11) / 11.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ZorvaplexAudioProcessor processor;
    size_t failing = 0;

    for (;; ++failing)
    {
        SCOPED_TRACE (failing);
        bool struck = false;
        {
           #if defined(__SANITIZE_ADDRESS__)
            const __lsan::ScopedDisabler leaksOfTheParser;
           #endif
            ScopedAllocationFailure failure (failing);
            EXPECT_NO_THROW (processor.setStateInformation (state.getData(), static_cast<int> (state.getSize())));
            struck = failure.struck();
        }

        ASSERT_TRUE (allValuesFiniteAndInRange (processor));

        if (! struck)
            break; // the restore made fewer allocations: every one of them has failed once
    }

    EXPECT_GT (failing, 0u);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (allRawValues (processor), allRawValues (source));
}
