# CORVANE_SANITIZE builds everything, JUCE included, with the named sanitizers, e.g.
# "address,undefined" or "thread". make test-asan and make test-tsan use separate build trees.
set(CORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")

if(CORVANE_SANITIZE)
    add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${CORVANE_SANITIZE})
    if(CORVANE_SANITIZE MATCHES "undefined")
        # Report and fail rather than print and carry on.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# CORVANE_FUZZ builds the libFuzzer targets (clang only). Everything, JUCE included, is built
# with the fuzzer's coverage instrumentation so that it can steer into JUCE's parsers too.
option(CORVANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(CORVANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CORVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
