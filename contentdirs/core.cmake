# Settings, volume recognition and presets of the content-folder manager.
target_sources(stowkit_contentdirs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/contentsettings.h
  ${CMAKE_CURRENT_LIST_DIR}/contentsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/volumeheader.h
  ${CMAKE_CURRENT_LIST_DIR}/volumeheader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presetwidget.h
  ${CMAKE_CURRENT_LIST_DIR}/presetwidget.cpp
)
