# Package build throughput on one thread and on every core, beside the stock
# flac encoder with the same settings: build with -DCMAKE_BUILD_TYPE=Release
# and run bench/bench_stowpack [--size MiB] [--threads N] [--dir FOLDER].
add_executable(bench_stowpack ${CMAKE_CURRENT_LIST_DIR}/bench_stowpack.cpp)
target_include_directories(bench_stowpack PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(bench_stowpack PRIVATE stowpack_core Qt5::Core)
