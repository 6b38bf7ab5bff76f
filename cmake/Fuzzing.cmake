# libFuzzer targets, built only with CORVANE_FUZZ (make fuzz), always together with
# AddressSanitizer and UndefinedBehaviorSanitizer.
function(corvane_add_fuzzer name source)
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${name} PRIVATE ${CORVANE_WARNING_FLAGS})
endfunction()

# The detector (against the plain reference) and the tracker, on any frame and sample rate.
corvane_add_fuzzer(corvane_fuzz_analysis tests/fuzz/AnalysisFuzzer.cpp)
target_link_libraries(corvane_fuzz_analysis PRIVATE corvane_core)

# The offline tool's command line.
corvane_add_fuzzer(corvane_fuzz_arguments tests/fuzz/ArgumentsFuzzer.cpp)
target_link_libraries(corvane_fuzz_arguments PRIVATE corvane_analyze_lib)

# The Scala tuning reader, on any bytes.
corvane_add_fuzzer(corvane_fuzz_scala tests/fuzz/ScalaFuzzer.cpp)
target_link_libraries(corvane_fuzz_scala PRIVATE corvane_core)

# setStateInformation with anything a host could pass.
corvane_add_fuzzer(corvane_fuzz_state tests/fuzz/StateFuzzer.cpp)
target_link_libraries(corvane_fuzz_state PRIVATE corvane::plugin)
