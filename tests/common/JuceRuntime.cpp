// Every wrapper initialises JUCE (its message manager among others) before it creates a processor,
// and the parameter tree starts a timer that needs one. The test programs do the same, so that
// JUCE's assertions (live in the sanitizer build) see the processor as a host would run it.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    class JuceRuntime : public ::testing::Environment
    {
    public:
        void SetUp() override { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { runtime.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
    };

    [[maybe_unused]] auto* const juceRuntime = ::testing::AddGlobalTestEnvironment (new JuceRuntime);
} // namespace
