# corvane-analyze: the plug-in's analysis chain over audio files, for musicians, teachers and
# our own tests on real recordings. The tool itself is its command line: option parsing (by
# CLI11), the progress line and its messages, in a JUCE-free library of their own so that tests
# and fuzzers reach them; the review of a take, the reading of its file and its picture come from
# corvane_review, corvane_take_file and corvane_picture.
add_library(corvane_analyze_lib STATIC
    tools/corvane-analyze/AnalyzeOptions.cpp
    tools/corvane-analyze/OptionTexts.cpp
    tools/corvane-analyze/Usage.cpp
    tools/corvane-analyze/Diagnostics.cpp
    tools/corvane-analyze/PicturePlan.cpp
    tools/corvane-analyze/ProgressLine.cpp)
target_include_directories(corvane_analyze_lib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tools/corvane-analyze")
target_link_libraries(corvane_analyze_lib PUBLIC corvane_review Threads::Threads PRIVATE CLI11::CLI11)
target_compile_options(corvane_analyze_lib PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

set(CORVANE_ANALYZE_SOURCES tools/corvane-analyze/main.cpp)
juce_add_console_app(corvane-analyze PRODUCT_NAME "corvane-analyze")
target_sources(corvane-analyze PRIVATE ${CORVANE_ANALYZE_SOURCES})
corvane_warn_sources(${CORVANE_ANALYZE_SOURCES})
target_compile_definitions(corvane-analyze PRIVATE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    # Phone recordings often come as MP3: JUCE's own decoder reads them.
    JUCE_USE_MP3AUDIOFORMAT=1)
target_link_libraries(corvane-analyze PRIVATE
    corvane_analyze_lib
    corvane_melody_file
    corvane_picture
    corvane_take_file
    corvane::version
    juce::juce_audio_formats
    juce::juce_graphics
    PkgConfig::CORVANE_SYSTEM_CODECS
    juce::juce_recommended_config_flags)
# Put the program where a user expects it: build/corvane-analyze.
set_target_properties(corvane-analyze PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
