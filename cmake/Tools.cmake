# corvane-analyze: the plug-in's analysis chain over audio files, for musicians, teachers and
# our own tests on real recordings. Its option parsing and stream analysis are plain C++ in a
# library of their own, so tests and fuzzers can reach them without JUCE.
add_library(corvane_analyze_lib STATIC
    tools/corvane-analyze/AnalyzeOptions.cpp
    tools/corvane-analyze/StreamAnalyser.cpp)
target_include_directories(corvane_analyze_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/corvane-analyze")
target_link_libraries(corvane_analyze_lib PUBLIC corvane_core)
target_compile_options(corvane_analyze_lib PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

juce_add_console_app(corvane-analyze PRODUCT_NAME "corvane-analyze")
target_sources(corvane-analyze PRIVATE tools/corvane-analyze/main.cpp)
corvane_warn_sources(tools/corvane-analyze/main.cpp)
target_compile_definitions(corvane-analyze PRIVATE JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
target_link_libraries(corvane-analyze PRIVATE
    corvane_analyze_lib
    juce::juce_audio_formats
    PkgConfig::CORVANE_SYSTEM_CODECS
    juce::juce_recommended_config_flags)
# Put the program where a user expects it: build/corvane-analyze.
set_target_properties(corvane-analyze PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
