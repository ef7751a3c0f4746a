# The install engine: QtCore plus the dialog seam's types, so it runs without a wizard in tests
# and links no widgets; its host shows the prompts.
add_library(stowkit_installengine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/installengine.h
  ${CMAKE_CURRENT_LIST_DIR}/installengine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/installrollback.h
  ${CMAKE_CURRENT_LIST_DIR}/installrollback.cpp
)
target_include_directories(stowkit_installengine PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(stowkit_installengine PUBLIC stowkit_packfile stowkit_dialogtypes Qt5::Core)
