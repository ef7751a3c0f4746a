# Install throughput against the stock FLAC decoder: build with
# -DCMAKE_BUILD_TYPE=Release and run bench/bench_install [--size MiB] [--runs N].
add_executable(bench_install ${CMAKE_CURRENT_LIST_DIR}/bench_install.cpp)
target_include_directories(bench_install PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
target_link_libraries(bench_install PRIVATE stowkit_installengine stowpack_core stowkit_packfile ZLIB::ZLIB Qt5::Core)
