# Copies what the Windows programs need at run time beside them:
#   cmake -DDEST=folder -DQT=qt-prefix -DTRIPLET=i686-w64-mingw32 -P windows-deploy.cmake
# Qt's DLLs, the windows and offscreen platform plugins, and the DLLs of the
# mingw-w64 runtime that Qt and the programs link to (found in the toolchain).
foreach(v DEST QT TRIPLET)
  if(NOT ${v})
    message(FATAL_ERROR "windows-deploy: ${v} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY ${DEST}/platforms)
foreach(module Core Gui Widgets)
  file(COPY ${QT}/bin/Qt5${module}.dll DESTINATION ${DEST})
endforeach()
if(WITH_TEST)
  file(COPY ${QT}/bin/Qt5Test.dll DESTINATION ${DEST})
endif()
foreach(plugin qwindows qoffscreen)
  file(COPY ${QT}/plugins/platforms/${plugin}.dll DESTINATION ${DEST}/platforms)
endforeach()

if(TRIPLET MATCHES "^i686")
  set(gcc_dll libgcc_s_dw2-1.dll)
else()
  set(gcc_dll libgcc_s_seh-1.dll)
endif()
foreach(dll ${gcc_dll} libstdc++-6.dll libwinpthread-1.dll)
  file(GLOB found /usr/lib/gcc/${TRIPLET}/*-posix/${dll} /usr/${TRIPLET}/lib/${dll})
  if(NOT found)
    message(FATAL_ERROR "windows-deploy: ${dll} of ${TRIPLET} not found")
  endif()
  list(GET found 0 first)
  file(COPY ${first} DESTINATION ${DEST})
endforeach()
