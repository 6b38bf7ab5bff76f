# A first build compiles all of JUCE's modules; ccache makes every later configure of a
# fresh clone on the same machine nearly free.
find_program(CORVANE_CCACHE ccache)
if(CORVANE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${CORVANE_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CORVANE_CCACHE}")
endif()
