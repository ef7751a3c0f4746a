# CMake toolchain file: Windows on i686 with mingw-w64.
set(STOWKIT_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
