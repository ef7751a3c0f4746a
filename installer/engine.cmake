# The install engine: QtCore plus the dialog seam, so it runs without a wizard in tests.
add_library(stowkit_installengine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/installengine.h
  ${CMAKE_CURRENT_LIST_DIR}/installengine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installrollback.h
  ${CMAKE_CURRENT_LIST_DIR}/installrollback.cpp
)
target_include_directories(stowkit_installengine PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(stowkit_installengine PUBLIC stowkit_packfile stowkit_platform Qt5::Core Qt5::Widgets)
