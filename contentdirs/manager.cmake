# The manager window, its model side (folder list, rescan) and its form.
target_sources(stowkit_contentdirs PRIVATE
  dirlistwidget.h dirlistwidget.cpp
  contentfolders.h contentfolders.cpp
  wscantool.h wscantool.cpp wscantool.ui
)
# WScanTool derives from the generated form class, so users of wscantool.h
# need the generated ui_wscantool.h as well.
target_include_directories(stowkit_contentdirs PUBLIC
  ${CMAKE_CURRENT_BINARY_DIR}/stowkit_contentdirs_autogen/include)
