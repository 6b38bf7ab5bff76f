# Google Benchmark programs, built with everything else and run by `make bench`.
find_package(benchmark REQUIRED)
pkg_check_modules(CORVANE_AUBIO REQUIRED IMPORTED_TARGET aubio)

add_executable(corvane_benchmarks
    benchmarks/BenchmarkMain.cpp
    benchmarks/DetectorBenchmark.cpp
    benchmarks/AnalysisBenchmark.cpp
    benchmarks/ProcessBlockBenchmark.cpp
    benchmarks/RendererBenchmark.cpp
    benchmarks/ToolBenchmark.cpp)
target_include_directories(corvane_benchmarks PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_definitions(corvane_benchmarks PRIVATE CORVANE_ANALYZE_BINARY="$<TARGET_FILE:corvane-analyze>")
target_compile_options(corvane_benchmarks PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_benchmarks PRIVATE corvane::plugin benchmark::benchmark PkgConfig::CORVANE_AUBIO corvane_host_like_xlib)
add_dependencies(corvane_benchmarks corvane-analyze)
