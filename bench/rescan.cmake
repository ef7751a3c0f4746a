# Rescan of a content tree of 100,000 files against a minimal scanner in plain
# C++: build with -DCMAKE_BUILD_TYPE=Release and run
# bench/bench_rescan [folder] [folders] [files-per-folder].
add_executable(bench_rescan ${CMAKE_CURRENT_LIST_DIR}/bench_rescan.cpp)
target_include_directories(bench_rescan PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(bench_rescan PRIVATE stowkit_contentdirs)
