# Warnings for our own code only. JUCE's module sources compile inside the plug-in target,
# so the flags go onto our source files, never onto that whole target.
set(CORVANE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual -Wimplicit-fallthrough -Wcast-align)

# GCC still accepts -Wunreachable-code but has ignored it since 4.5; only Clang (the fuzz build's
# compiler) reports unreachable code, so only Clang is given the flag.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND CORVANE_WARNING_FLAGS -Wunreachable-code)
endif()

# The pure code includes no JUCE header, so it can also take the strictest numeric checks.
set(CORVANE_PURE_WARNING_FLAGS ${CORVANE_WARNING_FLAGS} -Wconversion -Wdouble-promotion)

function(corvane_warn_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${CORVANE_WARNING_FLAGS}")
endfunction()
