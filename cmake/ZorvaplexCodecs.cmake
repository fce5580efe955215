# The image and compression libraries that JUCE's image loaders and streams use (Debian's JUCE
# carries no copies of its own), as the target zorvaplex_codecs, for every copy of JUCE in the build.
add_library(zorvaplex_codecs INTERFACE)

if(WIN32)
    # Static Windows builds: zlib from the mingw-w64 sysroot, libpng and libjpeg from the prefix
    # that scripts/build-windows.sh fills. Nothing here reads audio files, and Debian has no
    # Windows builds of FLAC or Ogg Vorbis, so JUCE's readers for them are left out.
    foreach(library IN ITEMS png16 jpeg z)
        find_library(ZORVAPLEX_WINDOWS_LIB_${library} NAMES lib${library}.a REQUIRED)
        target_link_libraries(zorvaplex_codecs INTERFACE "${ZORVAPLEX_WINDOWS_LIB_${library}}")
    endforeach()

    find_path(ZORVAPLEX_WINDOWS_CODEC_INCLUDE_DIR png.h REQUIRED)

    # JUCE includes <jpeglib.h> inside a namespace and uses the library's `boolean` there;
    # libjpeg's Windows configuration leaves that typedef to <windows.h>, whose copy is outside
    # the namespace. The wrapper in mingw-include declares it where JUCE looks.
    target_include_directories(zorvaplex_codecs INTERFACE
        "${CMAKE_CURRENT_LIST_DIR}/mingw-include"
        "${ZORVAPLEX_WINDOWS_CODEC_INCLUDE_DIR}")

    list(APPEND ZORVAPLEX_JUCE_SETTINGS JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZORVAPLEX_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
        flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
    target_link_libraries(zorvaplex_codecs INTERFACE PkgConfig::ZORVAPLEX_SYSTEM_CODECS)
endif()
