# Judging a take against a written melody: matching its notes to the melody's and the verdict on
# each, plain C++ on top of the review; and reading the melody from a Standard MIDI File,
# compiled against juce_audio_basics's headers only, as the take file is against its module's.
add_library(corvane_melody STATIC
    source/melody/MelodyAlignment.cpp
    source/melody/MelodyCsv.cpp
    source/melody/MelodyTone.cpp
    source/melody/MelodyVerdicts.cpp
    source/melody/WrittenMelody.cpp)
add_library(corvane::melody ALIAS corvane_melody)
target_link_libraries(corvane_melody PUBLIC corvane_review)
target_compile_options(corvane_melody PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

corvane_juce_module_usage(juce::juce_audio_basics _audio_basics_includes _audio_basics_definitions)
add_library(corvane_melody_file STATIC source/melody/MelodyFile.cpp)
target_include_directories(corvane_melody_file PUBLIC ${_audio_basics_includes})
target_compile_definitions(corvane_melody_file PUBLIC ${_audio_basics_definitions})
target_compile_options(corvane_melody_file PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_melody_file PUBLIC corvane_melody juce::juce_recommended_config_flags)
set_target_properties(corvane_melody_file PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
