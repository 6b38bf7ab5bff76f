# GoogleTest suites, registered with CTest. The pure code's tests link only corvane_core.
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(corvane_theory_tests
    tests/theory/NoteNamesTest.cpp
    tests/theory/ScalesTest.cpp
    tests/theory/TuningTest.cpp
    tests/theory/ChoiceIndexTest.cpp)
target_link_libraries(corvane_theory_tests PRIVATE corvane_core GTest::gtest_main)
target_compile_options(corvane_theory_tests PRIVATE ${CORVANE_WARNING_FLAGS})
gtest_discover_tests(corvane_theory_tests DISCOVERY_MODE PRE_TEST)

# Suites that need the plug-in's own classes link its shared code, which already holds the
# compiled JUCE modules; they take JUCE's include paths and definitions from it rather than
# compiling the modules a second time.
function(corvane_add_plugin_test name)
    add_executable(${name} ${ARGN} tests/JuceTestMain.cpp)
    target_include_directories(${name} PRIVATE
        "${CMAKE_CURRENT_SOURCE_DIR}/source"
        "${CMAKE_CURRENT_SOURCE_DIR}/tests"
        $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE ${CORVANE_WARNING_FLAGS})
    target_link_libraries(${name} PRIVATE Corvane GTest::gtest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

corvane_add_plugin_test(corvane_processor_tests
    tests/processor/ProcessorBasicsTest.cpp
    tests/processor/RootNoteTest.cpp
    tests/processor/CaptureTest.cpp)

# Replaces the C library's allocator and lock entry points to watch the audio thread, so it
# gets an executable of its own.
corvane_add_plugin_test(corvane_realtime_tests
    tests/realtime/RealtimeWatch.cpp
    tests/realtime/AudioThreadTest.cpp)
target_link_libraries(corvane_realtime_tests PRIVATE ${CMAKE_DL_LIBS})

add_executable(corvane_analysis_tests
    tests/analysis/PitchDetectorTest.cpp)
target_link_libraries(corvane_analysis_tests PRIVATE corvane_core GTest::gtest_main)
target_compile_options(corvane_analysis_tests PRIVATE ${CORVANE_WARNING_FLAGS})
gtest_discover_tests(corvane_analysis_tests DISCOVERY_MODE PRE_TEST)
