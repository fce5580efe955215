# zorvaplex_use_patched_vst3_client(): builds the VST3 plug-in from a copy of JUCE's VST3 client
# with two checks added to the code that restores the component state.
#
# JUCE 7.0.5's client appends a trailer to the component state it hands the host: a zero uint64,
# JUCE's private data (the host bypass, in a value tree), the private data's length as a uint64 and
# the text "JUCEPrivateData". On restoring:
#
# - it takes the length from the state and subtracts it from the state's size without checking it,
#   so a state that ends in that text with a length larger than what precedes the trailer makes the
#   client read memory before the start of the state (a segmentation fault in the host for a length
#   of 2^30) and pass a wrapped-around size on. The copy treats such a length as no trailer at all
#   and hands the whole state to the processor, like a state from before JUCE wrote trailers; the
#   processor reads only its own binary XML from it and ignores what follows.
# - it reads the private data with ValueTree::readFromData, which sizes memory by the counts in the
#   data (a billion children, a 2 GB binary property, an array of 2^31 elements). The copy takes the
#   private data only when it is byte for byte what the client itself writes (bypass on or off);
#   anything else counts as bypass off, as a tree without the property did before.
#
# The copy is made at configure time, into the build tree. If JUCE's text no longer reads as
# expected, the configure stops: the checks must then be redone by hand against the new source.
function(zorvaplex_use_patched_vst3_client)
    set(client_target juce_audio_plugin_client_VST3)
    set(wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(patched "${CMAKE_CURRENT_BINARY_DIR}/patched-vst3-client/juce_VST3_Wrapper.cpp")

    if(NOT EXISTS "${wrapper}")
        message(FATAL_ERROR "${wrapper} does not exist: this JUCE keeps its VST3 client elsewhere. Find "
                            "the code that restores the component state and update "
                            "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()

    # Debian's copy has CRLF line ends; the texts below are matched with plain LF ones.
    file(READ "${wrapper}" source)
    string(REPLACE "\r\n" "\n" source "${source}")

    set(unchecked_length [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]])
    set(checked_length [[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // A length that does not fit before the trailer means that there is no trailer.
                if (size < jucePrivDataIdentifierSize + 2 * sizeof (uint64)
                    || privateDataSize > size - jucePrivDataIdentifierSize - 2 * sizeof (uint64))
                    return pluginInstance->setStateInformation (data, sizeAsInt);

                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
]])
    set(any_private_data [[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
]])
    set(written_private_data [[
                // Only private data as writeJucePrivateStateInformation writes it is taken:
                // ValueTree::readFromData sizes memory by the counts it finds in the data.
                bool bypassed = false;

                for (const auto candidate : { false, true })
                {
                    MemoryOutputStream written;
                    ValueTree (kJucePrivateDataIdentifier).setProperty ("Bypass", var (candidate), nullptr).writeToStream (written);

                    if (written.getDataSize() == static_cast<size_t> (sizeInBytes)
                        && std::memcmp (written.getData(), data, written.getDataSize()) == 0)
                        bypassed = candidate;
                }

                setBypassed (bypassed);
]])

    foreach(pair IN ITEMS "unchecked_length;checked_length" "any_private_data;written_private_data")
        list(GET pair 0 from)
        list(GET pair 1 to)
        string(FIND "${source}" "${${from}}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${wrapper}: JuceVST3Component's state reading no longer looks as this "
                                "build expects (${from} not found). Check the new code for an unchecked "
                                "private data length and for private data read with ValueTree::readFromData, "
                                "then update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
        endif()
        string(REPLACE "${${from}}" "${${to}}" source "${source}")
    endforeach()

    # Rewritten only when it changes, so that a new configure does not rebuild the plug-in.
    set(previous "")
    if(EXISTS "${patched}")
        file(READ "${patched}" previous)
    endif()
    if(NOT previous STREQUAL source)
        file(WRITE "${patched}" "${source}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper}")

    # JUCE's VST3 client target lists the module's client sources; its VST3 source only includes
    # the wrapper, so the patched wrapper takes its place. The wrapper's own relative includes
    # ("../utility/...") are found from its folder in the module.
    get_target_property(sources ${client_target} INTERFACE_SOURCES)
    list(FILTER sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
    get_target_property(all_sources ${client_target} INTERFACE_SOURCES)
    list(LENGTH sources kept)
    list(LENGTH all_sources listed)
    math(EXPR removed "${listed} - ${kept}")
    if(NOT removed EQUAL 1)
        message(FATAL_ERROR "${client_target} no longer lists juce_audio_plugin_client_VST3.cpp once "
                            "(${removed} times); update ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    endif()
    set_property(TARGET ${client_target} PROPERTY INTERFACE_SOURCES ${sources} "${patched}")
    set_source_files_properties("${patched}" PROPERTIES
        INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
endfunction()
