# zorvaplex_add_test_host(name): a static library holding a second, separate copy of JUCE with VST3
# hosting switched on and only the modules that juce_audio_processors and juce_dsp (whose oversampler
# the tests use as a reference) need, for the test programs
# that load the built Zorvaplex.vst3 the way a DAW does. The plug-in must never contain hosting
# code, and linking this library together with the plug-in's shared code (which holds the first
# copy of JUCE) would define every JUCE symbol twice, so only the host test programs link it.
function(zorvaplex_add_test_host name)
    add_library(${name} STATIC)

    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_processors
            juce::juce_dsp
        PUBLIC
            juce::juce_recommended_config_flags
            zorvaplex_codecs)

    target_compile_definitions(${name} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_PLUGINHOST_VST3=1
        # The host tests wait for the plug-in's asynchronous latency report with a dispatch loop.
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STANDALONE_APPLICATION=0
        ${ZORVAPLEX_JUCE_SETTINGS})
    zorvaplex_accept_mingw_text_rendering(${name})

    # The JUCE modules are linked privately so their sources are compiled into this library only;
    # the test programs get their include paths and module definitions through these two lines.
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()
