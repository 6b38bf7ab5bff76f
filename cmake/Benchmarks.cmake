# Google Benchmark programs, built with everything else and run by `make bench`.
find_package(benchmark REQUIRED)
pkg_check_modules(CORVANE_AUBIO REQUIRED IMPORTED_TARGET aubio)

add_executable(corvane_benchmarks
    benchmarks/BenchmarkMain.cpp
    benchmarks/DetectorBenchmark.cpp
    benchmarks/AnalysisBenchmark.cpp
    benchmarks/ProcessBlockBenchmark.cpp
    benchmarks/RendererBenchmark.cpp
    benchmarks/ReviewBenchmark.cpp
    benchmarks/MelodyBenchmark.cpp
    benchmarks/ToolBenchmark.cpp
    benchmarks/AppCpuBenchmark.cpp
    tests/e2e/JackProbe.cpp)
target_include_directories(corvane_benchmarks PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_definitions(corvane_benchmarks PRIVATE
    CORVANE_ANALYZE_BINARY="$<TARGET_FILE:corvane-analyze>"
    CORVANE_STANDALONE_APP="$<TARGET_GENEX_EVAL:Corvane_Standalone,$<TARGET_PROPERTY:Corvane_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>")
target_compile_options(corvane_benchmarks PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_benchmarks PRIVATE corvane::plugin corvane_melody corvane_practice_ui benchmark::benchmark PkgConfig::CORVANE_AUBIO
    PkgConfig::CORVANE_JACK corvane_host_like_xlib)
add_dependencies(corvane_benchmarks corvane-analyze Corvane_Standalone)
