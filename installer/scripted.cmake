# Stowmaster's command line: silent installs, the install log, verify and repair.
target_sources(stowkit_installengine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/installlog.h
  ${CMAKE_CURRENT_LIST_DIR}/installlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packagesource.h
  ${CMAKE_CURRENT_LIST_DIR}/packagesource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/librarycomparison.h
  ${CMAKE_CURRENT_LIST_DIR}/librarycomparison.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packagewalk.h
  ${CMAKE_CURRENT_LIST_DIR}/packagewalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/silenthost.h
  ${CMAKE_CURRENT_LIST_DIR}/silenthost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stowmastercommandline.h
  ${CMAKE_CURRENT_LIST_DIR}/stowmastercommandline.cpp
)
# These register the destination through the content-folder manager.
target_sources(stowkit_installer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/destinationcheck.h
  ${CMAKE_CURRENT_LIST_DIR}/destinationcheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installregistration.h
  ${CMAKE_CURRENT_LIST_DIR}/installregistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/silentinstaller.h
  ${CMAKE_CURRENT_LIST_DIR}/silentinstaller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/libraryverifier.h
  ${CMAKE_CURRENT_LIST_DIR}/libraryverifier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stowmastercommand.h
  ${CMAKE_CURRENT_LIST_DIR}/stowmastercommand.cpp
)
