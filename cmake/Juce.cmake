# JUCE comes from the machine-wide cache that scripts/setup.sh fills; it is never part of
# the repository. CORVANE_JUCE_DIR (cache variable or environment) points elsewhere.
if(NOT CORVANE_JUCE_DIR)
    if(DEFINED ENV{CORVANE_JUCE_DIR})
        set(_juce_dir "$ENV{CORVANE_JUCE_DIR}")
    else()
        execute_process(COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/cache-dir.sh"
            OUTPUT_VARIABLE _cache_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
        set(_juce_dir "${_cache_dir}/juce")
    endif()
    set(CORVANE_JUCE_DIR "${_juce_dir}" CACHE PATH "JUCE 8 source tree")
endif()

if(NOT EXISTS "${CORVANE_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE source tree at ${CORVANE_JUCE_DIR}: run scripts/setup.sh first")
endif()

file(STRINGS "${CORVANE_JUCE_DIR}/CMakeLists.txt" _juce_project_line REGEX "^project\\(JUCE VERSION")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" CORVANE_FOUND_JUCE_VERSION "${_juce_project_line}")
if(NOT CORVANE_FOUND_JUCE_VERSION MATCHES "^8\\.")
    message(FATAL_ERROR
        "Corvane needs JUCE 8, found '${CORVANE_FOUND_JUCE_VERSION}' at ${CORVANE_JUCE_DIR}")
endif()

set(JUCE_COPY_PLUGIN_AFTER_BUILD OFF CACHE BOOL "" FORCE)
add_subdirectory("${CORVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
