# QFlakedFile read throughput against the stock FLAC decoder: build with
# -DCMAKE_BUILD_TYPE=Release and run bench/bench_flakedfile [payload MiB] [work folder].
add_executable(bench_flakedfile ${CMAKE_CURRENT_LIST_DIR}/bench_flakedfile.cpp)
target_include_directories(bench_flakedfile PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(bench_flakedfile PRIVATE stowkit_packfile Qt5::Core)
