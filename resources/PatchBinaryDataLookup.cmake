# Run after juceaide has written the BinaryData sources (cmake -DFILE=<BinaryData1.cpp> -P ...).
# JUCE 7.0.5's getNamedResourceOriginalFilename passes a null name straight to strcmp, and its
# getNamedResource hash reads bytes as plain char, which is unsigned on some targets. Both
# lookups must answer null for a null name and hash bytes as signed chars everywhere.
file(READ "${FILE}" source)

set(unguarded "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(guarded "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(plain_char_hash "hash = 31 * hash + (unsigned int) *resourceNameUTF8++;")
set(signed_char_hash "hash = 31 * hash + (unsigned int) (signed char) *resourceNameUTF8++;")

foreach(pair IN ITEMS "unguarded;guarded" "plain_char_hash;signed_char_hash")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(FIND "${source}" "${${to}}" already)
    if(already EQUAL -1)
        string(FIND "${source}" "${${from}}" found)
        if(found EQUAL -1)
            message(FATAL_ERROR "${FILE}: generated BinaryData lookup no longer looks as expected")
        endif()
        string(REPLACE "${${from}}" "${${to}}" source "${source}")
    endif()
endforeach()

file(WRITE "${FILE}" "${source}")
