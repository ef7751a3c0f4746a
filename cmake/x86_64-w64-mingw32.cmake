# CMake toolchain file: Windows on x86_64 with mingw-w64.
set(STOWKIT_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
