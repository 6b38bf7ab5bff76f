# corvane-analyze: the plug-in's analysis chain over audio files, for musicians, teachers and
# our own tests on real recordings. Its option parsing, stream analysis, summary and picture
# geometry are plain C++ in a library of their own, so tests and fuzzers can reach them
# without JUCE.
add_library(corvane_analyze_lib STATIC
    tools/corvane-analyze/AnalyzeOptions.cpp
    tools/corvane-analyze/AudioFileHeader.cpp
    tools/corvane-analyze/StreamAnalyser.cpp
    tools/corvane-analyze/TakeLayout.cpp
    tools/corvane-analyze/TakeSummary.cpp
    tools/corvane-analyze/ProgressLine.cpp)
target_include_directories(corvane_analyze_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/corvane-analyze")
target_link_libraries(corvane_analyze_lib PUBLIC corvane_core Threads::Threads)
target_compile_options(corvane_analyze_lib PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

# The pictures are painted by the plug-in's own painter, compiled here a second time against
# the tool's (GUI-free) JUCE modules.
set(CORVANE_ANALYZE_SOURCES
    tools/corvane-analyze/main.cpp
    tools/corvane-analyze/TakePlot.cpp
    source/plot/PlotImagePainter.cpp)
juce_add_console_app(corvane-analyze PRODUCT_NAME "corvane-analyze")
target_sources(corvane-analyze PRIVATE ${CORVANE_ANALYZE_SOURCES})
corvane_warn_sources(${CORVANE_ANALYZE_SOURCES})
target_include_directories(corvane-analyze PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_definitions(corvane-analyze PRIVATE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    # Phone recordings often come as MP3: JUCE's own decoder reads them.
    JUCE_USE_MP3AUDIOFORMAT=1
    CORVANE_VERSION="${PROJECT_VERSION}")
target_link_libraries(corvane-analyze PRIVATE
    corvane_analyze_lib
    juce::juce_audio_formats
    juce::juce_graphics
    PkgConfig::CORVANE_SYSTEM_CODECS
    juce::juce_recommended_config_flags)
# Put the program where a user expects it: build/corvane-analyze.
set_target_properties(corvane-analyze PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
