# Destination selection and multi-folder installs, part of the installer library.
target_sources(stowkit_installer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dirselectdialog.h
  ${CMAKE_CURRENT_LIST_DIR}/dirselectdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dirselectdialog.ui
  ${CMAKE_CURRENT_LIST_DIR}/multifolderentries.h
  ${CMAKE_CURRENT_LIST_DIR}/multifolderentries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/multiinstall.h
  ${CMAKE_CURRENT_LIST_DIR}/multiinstall.cpp
)
