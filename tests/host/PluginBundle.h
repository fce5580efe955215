#pragma once

#include <juce_core/juce_core.h>

namespace host_testing
{
    // The Zorvaplex.vst3 bundle under test: ZORVAPLEX_VST3_BUNDLE from the environment (to test an
    // installed copy, for example), else the one this build made. JUCE puts the module binary in
    // Zorvaplex.vst3/Contents/<architecture>-linux, two folders below the bundle.
    inline juce::File findBundle()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("ZORVAPLEX_VST3_BUNDLE", {});

        if (fromEnvironment.isNotEmpty())
            return juce::File (fromEnvironment);

        return juce::File (ZORVAPLEX_BUILT_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    }
}
