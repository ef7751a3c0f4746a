# Shared part of the mingw-w64 toolchain files. The including file sets
# STOWKIT_MINGW_TRIPLET. The -posix compilers are used: the win32-threads
# variant has no std::mutex/std::thread, which QtTest and Qt itself need.
set(CMAKE_SYSTEM_NAME Windows)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${STOWKIT_MINGW_TRIPLET}")
set(CMAKE_C_COMPILER ${STOWKIT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${STOWKIT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${STOWKIT_MINGW_TRIPLET}-windres)

# The cross-built dependencies (zlib, FLAC, Qt) live in a prefix outside the
# clone; scripts/windows-deps prints it. The environment carries it into
# try_compile projects, where cache variables do not reach.
if(STOWKIT_WINDOWS_DEPS)
  set(ENV{STOWKIT_WINDOWS_DEPS} "${STOWKIT_WINDOWS_DEPS}")
elseif(DEFINED ENV{STOWKIT_WINDOWS_DEPS})
  set(STOWKIT_WINDOWS_DEPS "$ENV{STOWKIT_WINDOWS_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${STOWKIT_MINGW_TRIPLET})
if(STOWKIT_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${STOWKIT_WINDOWS_DEPS}" "${STOWKIT_WINDOWS_DEPS}/qt")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (FLAC) looks only into the cross-built prefix.
if(STOWKIT_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${STOWKIT_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
