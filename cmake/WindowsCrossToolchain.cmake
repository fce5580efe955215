# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers (POSIX thread model, which
# the C++ runtime's std::thread and std::mutex need).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsCrossToolchain.cmake
#
# Libraries and headers come from the mingw-w64 sysroot and from ZORVAPLEX_WINDOWS_PREFIX (where
# scripts/build-windows.sh installs the static codec libraries). Packages are also looked up on the
# host, because JUCE's CMake package (a set of scripts and the host-side helper juceaide) is only
# installed there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(ZORVAPLEX_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORVAPLEX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVAPLEX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVAPLEX_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZORVAPLEX_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ZORVAPLEX_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Archive indexer")

set(ZORVAPLEX_WINDOWS_PREFIX "" CACHE PATH "Prefix holding the static Windows builds of libpng and libjpeg")

set(CMAKE_FIND_ROOT_PATH /usr/${ZORVAPLEX_MINGW_TRIPLET})
if(ZORVAPLEX_WINDOWS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${ZORVAPLEX_WINDOWS_PREFIX}")
    list(APPEND CMAKE_PREFIX_PATH "${ZORVAPLEX_WINDOWS_PREFIX}")
endif()

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The C and C++ runtimes and winpthreads linked in statically, so that the program and the plug-in
# module need no DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The static runtime libraries bring their debugging sections along; a Release build leaves them out.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_MODULE_LINKER_FLAGS_RELEASE_INIT "-s")

# JUCE's CMake package lives in the host's multiarch library folder, which a Windows target does
# not search by itself.
if(NOT JUCE_DIR)
    file(GLOB zorvaplex_host_juce_dirs LIST_DIRECTORIES TRUE /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-*)
    if(zorvaplex_host_juce_dirs)
        list(GET zorvaplex_host_juce_dirs 0 zorvaplex_host_juce_dir)
        set(JUCE_DIR "${zorvaplex_host_juce_dir}" CACHE PATH "JUCE's CMake package on the build machine")
    endif()
endif()
