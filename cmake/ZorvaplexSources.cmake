# JUCE settings that every copy of JUCE in this build is compiled with.
set(ZORVAPLEX_JUCE_SETTINGS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCER_ENABLE_GPL_MODE=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Adds the project's own source files to a target and compiles them with strict warnings.
# JUCE's module sources in the same target keep JUCE's own flags, so only our code is held
# to the warning set.
set(ZORVAPLEX_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wsign-compare
    -Wuninitialized -Wunused-parameter -Wunreachable-code -Wcast-align -Wswitch-enum
    -Wredundant-decls -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant
    -Wno-implicit-fallthrough -Wno-maybe-uninitialized -Wno-ignored-qualifiers
    -Wno-strict-overflow)

function(zorvaplex_add_sources target)
    set(absolute_sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(absolute "${source}" ABSOLUTE)
        list(APPEND absolute_sources "${absolute}")
    endforeach()
    target_sources(${target} PRIVATE ${absolute_sources})
    set_source_files_properties(${absolute_sources} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "${ZORVAPLEX_WARNING_FLAGS}")
endfunction()

# For test and benchmark executables, whose every source is the project's own.
function(zorvaplex_use_warnings target)
    target_compile_options(${target} PRIVATE ${ZORVAPLEX_WARNING_FLAGS})
endfunction()

# JUCE's graphics module announces with a #warning that it draws text without DirectWrite when
# built by MinGW. That is known and accepted for the Windows build, so the notice is silenced for
# that one source file of JUCE, in the given target.
function(zorvaplex_accept_mingw_text_rendering target)
    if(MINGW)
        set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -Wno-cpp)
    endif()
endfunction()
