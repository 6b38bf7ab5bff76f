# The review of a take (its analysis over a stream, summary, picture geometry and CSV), shared by
# the offline tool and the apps. Plain C++ without JUCE, so its tests build in seconds.
add_library(corvane_review STATIC
    source/review/AudioFileHeader.cpp
    source/review/CsvOutput.cpp
    source/review/NonFiniteSamples.cpp
    source/review/NoteEvents.cpp
    source/review/NotesToPractise.cpp
    source/review/ChunkedAnalyser.cpp
    source/review/PeriodCandidates.cpp
    source/review/PitchTrack.cpp
    source/review/ReviewThreads.cpp
    source/review/ReviewTracker.cpp
    source/review/StreamAnalyser.cpp
    source/review/TakeLayout.cpp
    source/review/TakeSettings.cpp
    source/review/TakeSummary.cpp
    source/review/TrackGeometry.cpp
    source/review/TrackPath.cpp
    source/review/UnpitchedAudio.cpp)
add_library(corvane::review ALIAS corvane_review)
# The review track's difference function is computed through FFTW's double-precision transforms.
pkg_check_modules(CORVANE_FFTW REQUIRED IMPORTED_TARGET fftw3)
find_package(Threads REQUIRED)
target_link_libraries(corvane_review PUBLIC corvane_core Threads::Threads PRIVATE PkgConfig::CORVANE_FFTW)
target_compile_options(corvane_review PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

# The include directories and definitions a JUCE module's headers need, gathered over the
# modules it depends on, without the module's sources: linking the module itself would compile
# JUCE into this target too, and a second time into every program that already has it.
function(corvane_juce_module_usage module out_includes out_definitions)
    set(pending ${module})
    set(seen "")
    set(includes "")
    set(definitions "")
    while(pending)
        list(POP_FRONT pending target)
        if(NOT TARGET ${target})
            continue()
        endif()
        get_target_property(real ${target} ALIASED_TARGET)
        if(real)
            set(target ${real})
        endif()
        if(target IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${target})
        list(APPEND includes "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
        list(APPEND definitions "$<TARGET_PROPERTY:${target},INTERFACE_COMPILE_DEFINITIONS>")
        get_target_property(dependencies ${target} INTERFACE_LINK_LIBRARIES)
        if(dependencies)
            list(APPEND pending ${dependencies})
        endif()
    endwhile()
    set(${out_includes} "${includes}" PARENT_SCOPE)
    set(${out_definitions} "${definitions}" PARENT_SCOPE)
endfunction()

# The pictures painted in software: the plot's still layer, the picture of a take and the PNG
# file they are written to. Compiled once, against juce_graphics's headers only; the objects go
# into the plug-in's shared code and into corvane-analyze, each of which compiles the JUCE
# modules once for itself. Both are built with the same JUCE configuration where it shapes
# juce_graphics's classes (the build type's debug switches, from juce_core's definitions), and
# with hidden symbols as the plug-in is.
corvane_juce_module_usage(juce::juce_graphics _graphics_includes _graphics_definitions)
set(CORVANE_PICTURE_SOURCES
    source/plot/PlotImagePainter.cpp
    source/plot/TakePlot.cpp
    source/plot/PngFile.cpp)
add_library(corvane_picture OBJECT ${CORVANE_PICTURE_SOURCES})
target_include_directories(corvane_picture PUBLIC ${_graphics_includes})
target_compile_definitions(corvane_picture PUBLIC ${_graphics_definitions})
target_compile_options(corvane_picture PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_picture PUBLIC corvane_review juce::juce_recommended_config_flags)
set_target_properties(corvane_picture PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Opening a take's audio file and reading it through the analysis, with progress and a way to
# stop: the offline tool and the app review files the same way. Compiled once, against
# juce_audio_formats's headers only (no GUI), like the pictures above.
corvane_juce_module_usage(juce::juce_audio_formats _audio_formats_includes _audio_formats_definitions)
add_library(corvane_take_file STATIC source/review/TakeFile.cpp source/review/PatchedInputStream.h)
target_include_directories(corvane_take_file PUBLIC ${_audio_formats_includes})
target_compile_definitions(corvane_take_file PUBLIC ${_audio_formats_definitions})
target_compile_options(corvane_take_file PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_take_file PUBLIC corvane_review juce::juce_recommended_config_flags)
set_target_properties(corvane_take_file PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
