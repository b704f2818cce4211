# Cross build of the Windows executable with Debian's mingw-w64 (POSIX thread
# model, so that std::thread and std::mutex work). Everything is linked
# statically: skelbo2.exe and the test executables need no DLL beside them.
#
#   cmake --preset windows     (build-win; CMakePresets.json names this file)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SKELBO2_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${SKELBO2_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKELBO2_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SKELBO2_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SKELBO2_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static C and C++ runtimes and winpthread; Unicode entry points for the Win32 API.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# Test executables are run under Wine (gtest_discover_tests runs them to list
# their tests).
find_program(SKELBO2_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(SKELBO2_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SKELBO2_WINE64})
endif()
