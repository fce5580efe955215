// Loads the Windows build of Zorvaplex.vst3 through JUCE's VST3PluginFormat (under Wine, in CI)
// and checks that a host sees the same plug-in as on Linux: the same description and parameters,
// the same latency, a Linux-saved state restored, the same output for the same input as the
// Linux build's reference rendering, and an editor that opens and closes.
#include "HostTestSupport.h"
#include "ReferenceRendering.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace HostTest;

juce::File HostTest::findBundle()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("ZORVAPLEX_VST3_BUNDLE", {}));
}

namespace
{
    // The two builds run the same double-precision arithmetic through different compilers and
    // maths libraries; their output may differ by rounding, and by no more than this.
    constexpr float tolerance = 1.0e-5f;

    const std::optional<ReferenceRendering>& linuxReference()
    {
        static const auto reference = readReference (
            juce::File (juce::SystemStats::getEnvironmentVariable ("ZORVAPLEX_HOST_REFERENCE", {})));
        return reference;
    }
} // namespace

TEST_F (HostedPlugin, DescribesItselfAsOnLinux)
{
    const auto plugin = load();
    expectZorvaplexIdentity (*descriptions[0], *plugin);
    EXPECT_EQ (juce::File (descriptions[0]->fileOrIdentifier), pluginFileToScan());
}

TEST_F (HostedPlugin, ListsTheSameParametersAsOnLinux)
{
    const auto plugin = load();
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), numPluginParameters + 1);

    for (int i = 0; i < numPluginParameters; ++i)
        EXPECT_EQ (dynamic_cast<const juce::HostedAudioProcessorParameter&> (*parameters[i]).getParameterID(),
                   vst3NumberFor (expectedParameters[i].id)) << expectedParameters[i].id;

    // Names, labels, steps and value texts as the Linux build shows them, which brings in the
    // platform's number formatting and string conversions.
    const auto& reference = linuxReference();
    ASSERT_TRUE (reference.has_value()) << "no Linux reference rendering; run the Linux host test first";
    const auto facts = describeParameters (*plugin);
    ASSERT_EQ (facts.size(), reference->parameterFacts.size());

    for (int i = 0; i < facts.size(); ++i)
        EXPECT_EQ (facts[i], reference->parameterFacts[i]);

    EXPECT_FLOAT_EQ (parameterNamed (*plugin, "Output").getValueForText ("-6.0 dB"), 0.25f);
}

TEST_F (HostedPlugin, ReportsTheLinuxBuildsLatency)
{
    const auto& reference = linuxReference();
    ASSERT_TRUE (reference.has_value()) << "no Linux reference rendering; run the Linux host test first";

    const auto plugin = load();
    plugin->prepareToPlay (referenceSampleRate, referenceBlockSize);
    EXPECT_EQ (latencyAfterMessages (*plugin, reference->latencySamples), reference->latencySamples);
}

TEST_F (HostedPlugin, ProducesTheLinuxBuildsOutputInBothModes)
{
    const auto& reference = linuxReference();
    ASSERT_TRUE (reference.has_value()) << "no Linux reference rendering; run the Linux host test first";

    for (size_t i = 0; i < referenceCases().size(); ++i)
    {
        const auto& c = referenceCases()[i];
        SCOPED_TRACE (c.name);

        const auto plugin = load();
        applySettings (*plugin, c.settings);
        const auto output = renderReferenceInput (*plugin, reference->input);

        EXPECT_LE (largestDifference (output, reference->outputs[i]), tolerance);
        EXPECT_GT (rmsDifference (reference->input, output), 0.01) << "the plug-in passed the signal through";
    }
}

TEST_F (HostedPlugin, RestoresAStateSavedByTheLinuxBuild)
{
    const auto& reference = linuxReference();
    ASSERT_TRUE (reference.has_value()) << "no Linux reference rendering; run the Linux host test first";

    const auto& lastCase = referenceCases().back();
    const auto plugin = load();
    plugin->setStateInformation (reference->lastCaseState.getData(), static_cast<int> (reference->lastCaseState.getSize()));

    for (const auto& setting : lastCase.settings)
        EXPECT_NEAR (parameterNamed (*plugin, setting.name).getValue(), setting.normalisedValue, 1.0e-3) << setting.name;

    const auto output = renderReferenceInput (*plugin, reference->input);
    EXPECT_LE (largestDifference (output, reference->outputs.back()), tolerance);

    // And this build's own state is read back the same way.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto restored = load();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (int i = 0; i < numPluginParameters; ++i)
        EXPECT_EQ (restored->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue()) << expectedParameters[i].id;
}

TEST_F (HostedPlugin, OpensAndClosesItsEditorInAWindow)
{
    auto plugin = load();
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        juce::DocumentWindow window ("Zorvaplex", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_NE (window.getPeer(), nullptr);
        EXPECT_EQ (editor->getWidth(), 760);
        EXPECT_EQ (editor->getHeight(), 600);
        EXPECT_FALSE (editor->isResizable());

        window.clearContentComponent();
    }

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    // The plug-in carries on after its editor has gone, and a second editor opens again.
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> again (plugin->createEditorIfNeeded());
    EXPECT_NE (again, nullptr);
    again.reset();

    const auto output = renderReferenceInput (*plugin, makeSignal (2, 4096, referenceSampleRate, 9));
    EXPECT_EQ (countBadSamples (output), 0);
}
