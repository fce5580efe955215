// The plug-in component's own VST3 interfaces, for what JUCE's host does not pass on. The SDK is
// the copy inside JUCE's modules; its headers are not held to our warnings.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <stdexcept>
#include <string>

namespace HostTest
{
    // The plug-in's component under JUCE's host, which keeps it for as long as the plug-in lives.
    inline Steinberg::Vst::IComponent& componentOf (juce::AudioPluginInstance& plugin)
    {
        struct ComponentFinder : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        };

        ComponentFinder finder;
        plugin.getExtensions (finder);

        if (finder.component == nullptr)
            throw std::runtime_error ("the plug-in has no VST3 component");

        return *finder.component;
    }

    // Another interface of the plug-in's component, asked for by its identifier and counted as one
    // more reference, as the SDK does; an exception naming it when the component offers none.
    template <typename Interface>
    Interface* queryComponentInterface (juce::AudioPluginInstance& plugin, const char* name)
    {
        void* found = nullptr;

        if (componentOf (plugin).queryInterface (Interface::iid, &found) != Steinberg::kResultOk)
            throw std::runtime_error (std::string ("the component offers no ") + name);

        return static_cast<Interface*> (found);
    }
} // namespace HostTest
