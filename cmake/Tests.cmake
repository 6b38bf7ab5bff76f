# GoogleTest suites, registered with CTest.
enable_testing()
find_package(GTest REQUIRED)
find_package(X11 REQUIRED)
include(GoogleTest)

# What a host does to Xlib before it loads plug-ins, shared by every program that runs JUCE's
# windows as a host would: the JUCE test runner and the benchmarks.
add_library(corvane_host_like_xlib STATIC tests/HostLikeXlib.cpp)
target_include_directories(corvane_host_like_xlib PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_options(corvane_host_like_xlib PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_host_like_xlib PRIVATE X11::X11)

# The pure code's suites: plain GoogleTest programs over JUCE-free libraries, no X server.
function(corvane_add_pure_test name)
    cmake_parse_arguments(PARSE_ARGV 1 TEST "" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${TEST_SOURCES})
    target_link_libraries(${name} PRIVATE ${TEST_LIBRARIES} GTest::gtest_main)
    target_compile_options(${name} PRIVATE ${CORVANE_WARNING_FLAGS})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

corvane_add_pure_test(corvane_theory_tests
    SOURCES
        tests/theory/NoteNamesTest.cpp
        tests/theory/ScalesTest.cpp
        tests/theory/TuningTest.cpp
        tests/theory/ChoiceIndexTest.cpp
        tests/theory/TemperamentTest.cpp
        tests/theory/ScalaFileTest.cpp
        tests/theory/YardstickTest.cpp
        tests/theory/NoteNamingTest.cpp
        tests/theory/YardstickChoiceTest.cpp
    LIBRARIES corvane_core)

corvane_add_pure_test(corvane_analysis_tests
    SOURCES
        tests/analysis/PitchDetectorTest.cpp
        tests/analysis/DifferenceFunctionTest.cpp
        tests/analysis/HighestNoteTest.cpp
    LIBRARIES corvane_core)

corvane_add_pure_test(corvane_tracking_tests
    SOURCES
        tests/analysis/PitchTrackerTest.cpp
        tests/analysis/FrameAnalyserTest.cpp
        tests/analysis/SequencedRecordTest.cpp
        tests/analysis/ChannelChoiceTest.cpp
    LIBRARIES corvane_core Threads::Threads)

corvane_add_pure_test(corvane_presentation_tests
    SOURCES tests/presentation/LayoutTest.cpp tests/presentation/NoteReadoutTextTest.cpp
            tests/presentation/WindowPlacementTest.cpp tests/presentation/HistoryWashTest.cpp
    LIBRARIES corvane_core)

# The processor's parts that need no framework: the root latch.
corvane_add_pure_test(corvane_processor_unit_tests
    SOURCES tests/processor/RootNoteLatchTest.cpp
    LIBRARIES corvane_core)

# The review of a take without audio or pictures: summary, picture geometry, file headers, CSV.
corvane_add_pure_test(corvane_review_tests
    SOURCES tests/review/TakeReviewTest.cpp tests/review/CsvOutputTest.cpp tests/review/NoteEventsTest.cpp
        tests/review/NotesToPractiseTest.cpp tests/review/YardstickReviewTest.cpp tests/review/TakeSettingsTest.cpp
        tests/review/UnpitchedAudioTest.cpp tests/review/ChunkedAnalyserTest.cpp tests/review/PeriodCandidatesTest.cpp
    LIBRARIES corvane_review)

# A take judged against a written melody.
corvane_add_pure_test(corvane_melody_tests
    SOURCES tests/melody/MelodyJudgementTest.cpp
    LIBRARIES corvane_melody)

# The standalone app's command line.
corvane_add_pure_test(corvane_app_command_line_tests
    SOURCES tests/app/launch/AppCommandLineTest.cpp
    LIBRARIES corvane_app_launch)

# One app per user and display: the place, its lock and the hand-over.
corvane_add_pure_test(corvane_single_instance_tests
    SOURCES tests/app/launch/SingleInstanceTest.cpp
    LIBRARIES corvane_app_launch)

# The offline tool's option parsing, without the tool's JUCE audio reading.
corvane_add_pure_test(corvane_analyze_options_tests
    SOURCES tests/tools/AnalyzeOptionsTest.cpp tests/tools/DiagnosticsTest.cpp
    LIBRARIES corvane_analyze_lib)

# Suites that need the plug-in's own classes link its shared code, which already holds the
# compiled JUCE modules; they take JUCE's include paths and definitions from it rather than
# compiling the modules a second time.
# Suites that open windows share the test's one X server; they take turns on it, since JUCE's
# X11 layer has been seen to crash when two processes create and destroy GL windows on one
# server at the same moment.
# Suites marked OPENGL render with OpenGL and carry the ctest label "opengl".
function(corvane_add_plugin_test name)
    cmake_parse_arguments(PARSE_ARGV 1 TEST "OPENGL" "" "")
    set(labels "")
    if(TEST_OPENGL)
        set(labels opengl)
    endif()
    add_executable(${name} ${TEST_UNPARSED_ARGUMENTS} tests/JuceTestMain.cpp)
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    target_compile_options(${name} PRIVATE ${CORVANE_WARNING_FLAGS})
    target_link_libraries(${name} PRIVATE corvane::plugin corvane::version GTest::gtest corvane_host_like_xlib)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES RESOURCE_LOCK x_server LABELS "${labels}")
endfunction()

corvane_add_plugin_test(corvane_processor_tests
    tests/processor/AnalysisPipelineTest.cpp
    tests/processor/StateBlockTest.cpp
    tests/processor/ProcessorBasicsTest.cpp
    tests/processor/RootNoteTest.cpp
    tests/processor/CaptureTest.cpp
    tests/processor/StateTest.cpp
    tests/processor/YardstickStateTest.cpp
    tests/processor/DeveloperSwitchesTest.cpp
    tests/processor/AppProcessorTest.cpp)

# Replaces the C library's allocator and lock entry points to watch the audio thread, so it
# gets an executable of its own. The sanitizers own those entry points themselves, so this
# suite runs in the plain build only.
if(NOT CORVANE_SANITIZE)
    corvane_add_plugin_test(corvane_realtime_tests
        tests/realtime/RealtimeWatch.cpp
        tests/realtime/AudioThreadTest.cpp
        tests/realtime/EditorRefreshTest.cpp
        tests/realtime/PracticeAudioThreadTest.cpp)
    target_link_libraries(corvane_realtime_tests PRIVATE ${CMAKE_DL_LIBS} corvane_practice_audio)
endif()

# Loads the built VST3 bundle through JUCE's own VST3 hosting, as a DAW would. Hosting needs
# JUCE compiled with the VST3 host switched on, so this test builds the modules it uses itself.
juce_add_console_app(corvane_host_tests PRODUCT_NAME "Corvane host tests")
target_sources(corvane_host_tests PRIVATE
    tests/host/HostedPluginTest.cpp
    tests/host/HostValidationTest.cpp
    tests/JuceTestMain.cpp
    tests/XSession.cpp)
target_include_directories(corvane_host_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_compile_definitions(corvane_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    CORVANE_VST3_BUNDLE="$<TARGET_GENEX_EVAL:Corvane_VST3,$<TARGET_PROPERTY:Corvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
target_link_libraries(corvane_host_tests PRIVATE
    corvane_platform
    juce::juce_audio_processors
    PkgConfig::CORVANE_SYSTEM_CODECS
    juce::juce_recommended_config_flags
    GTest::gtest
    corvane::version
    corvane_host_like_xlib
    X11::X11
    X11::Xtst)
add_dependencies(corvane_host_tests Corvane_VST3)
# The test's own getenv must be the one the loaded plug-in calls.
set_target_properties(corvane_host_tests PROPERTIES ENABLE_EXPORTS ON)
# Three of its tests open the plug-in's editor, whose plot renders with OpenGL through Mesa's
# software driver. That driver is not built with ThreadSanitizer, which cannot follow its
# threads, so these three are discovered apart and carry the label "tsan_unsafe": make test-tsan
# leaves them out with the "opengl" suites.
set(host_tests_opening_the_editor
    "HostValidation.EditorOpensAndClosesWhileAudioRuns:HostedPlugin.NeverReadsTheScreenshotSwitch:HostWindow.*")
gtest_discover_tests(corvane_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "-${host_tests_opening_the_editor}"
    PROPERTIES RESOURCE_LOCK x_server)
gtest_discover_tests(corvane_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    TEST_FILTER "${host_tests_opening_the_editor}"
    PROPERTIES RESOURCE_LOCK x_server LABELS tsan_unsafe)

# Writes audio files with JUCE's formats and runs the built program on them.
corvane_add_plugin_test(corvane_analyze_tool_tests tests/tools/AnalyzeToolTest.cpp)
target_compile_definitions(corvane_analyze_tool_tests PRIVATE CORVANE_ANALYZE_BINARY="$<TARGET_FILE:corvane-analyze>")
target_link_libraries(corvane_analyze_tool_tests PRIVATE corvane_take_file)
add_dependencies(corvane_analyze_tool_tests corvane-analyze)

# Reading a melody from a Standard MIDI File.
corvane_add_plugin_test(corvane_melody_file_tests tests/melody/MelodyFileTest.cpp)
target_link_libraries(corvane_melody_file_tests PRIVATE corvane_melody_file)

# Reviewing a take file: the shared reading of the tool and the app.
corvane_add_plugin_test(corvane_take_file_tests tests/review/TakeFileTest.cpp)
target_link_libraries(corvane_take_file_tests PRIVATE corvane_take_file)

# The practice app's window parts as components: review view, takes list, record row.
corvane_add_plugin_test(corvane_practice_ui_tests tests/app/practice/ReviewViewTest.cpp
    tests/app/practice/StoredTakeSettingsTest.cpp tests/app/practice/PracticeKeysTest.cpp
    tests/app/practice/TakePictureViewTest.cpp tests/app/practice/RecordRowTest.cpp)
target_link_libraries(corvane_practice_ui_tests PRIVATE corvane_practice_ui)

# Real OpenGL in a window on the test's X server.
corvane_add_plugin_test(corvane_gl_tests OPENGL tests/gl/OpenGLComponentTest.cpp)

corvane_add_plugin_test(corvane_editor_tests OPENGL
    tests/editor/EditorTest.cpp
    tests/editor/ControlsTest.cpp
    tests/editor/YardstickPanelTest.cpp
    tests/XSession.cpp)
target_link_libraries(corvane_editor_tests PRIVATE X11::Xtst)

# The built standalone app, end to end, on X and JACK servers of the tests' own, driven through
# XTEST with a JACK client for microphone and speakers; also the editor's test on a bare X
# server.
pkg_check_modules(CORVANE_JACK REQUIRED IMPORTED_TARGET jack)
corvane_add_plugin_test(corvane_e2e_tests OPENGL
    tests/e2e/StandaloneScreenshotTest.cpp
    tests/e2e/StandaloneAppTest.cpp
    tests/e2e/JackServerNameTest.cpp
    tests/e2e/JackProbe.cpp
    tests/e2e/LaptopScreenTest.cpp
    tests/XSession.cpp)
target_compile_definitions(corvane_e2e_tests PRIVATE
    CORVANE_STANDALONE_APP="$<TARGET_GENEX_EVAL:Corvane_Standalone,$<TARGET_PROPERTY:Corvane_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>"
    CORVANE_EDITOR_TESTS="$<TARGET_FILE:corvane_editor_tests>"
    CORVANE_HOST_TESTS="$<TARGET_FILE:corvane_host_tests>")
target_link_libraries(corvane_e2e_tests PRIVATE X11::Xtst PkgConfig::CORVANE_JACK)
add_dependencies(corvane_e2e_tests Corvane_Standalone corvane_editor_tests corvane_host_tests)

# The hour-long soak: built with everything else, run only by make soak, never by ctest.
add_executable(corvane_soak tests/soak/SoakTest.cpp tests/JuceTestMain.cpp)
target_include_directories(corvane_soak PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
target_compile_options(corvane_soak PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_soak PRIVATE corvane::plugin GTest::gtest corvane_host_like_xlib)

# Where Mesa's DRI drivers live, for the test runner of the sanitizer builds.
set_source_files_properties(tests/JuceTestMain.cpp PROPERTIES
    COMPILE_DEFINITIONS "CORVANE_DRI_DIR=\"/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri\"")

# The plot's still layer, the picture of a take and the PNG file, painted in software without a
# window; the pictures' code comes with the plug-in's shared code.
corvane_add_plugin_test(corvane_painting_tests tests/painting/PlotImagePainterTest.cpp
    tests/painting/TakePictureTest.cpp tests/painting/PngFileTest.cpp)

# The practice app's own sound: the takes folder, the recorder, the player and the drone, and
# the three together behind the processor's hook.
corvane_add_plugin_test(corvane_practice_audio_tests
    tests/app/audio/TakesFolderTest.cpp
    tests/app/audio/TakeRecorderTest.cpp
    tests/app/audio/TakePlayerTest.cpp
    tests/app/audio/DroneTest.cpp
    tests/app/audio/PracticeAudioTest.cpp)
target_link_libraries(corvane_practice_audio_tests PRIVATE corvane_practice_audio)

# No two units of the source include each other, directly or through others.
add_test(NAME source.units_include_each_other_in_no_cycle
    COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-include-cycles.py" "${CMAKE_CURRENT_SOURCE_DIR}/source")

# Each of the project's own sources is compiled into one target: a second copy would be a second
# place for the same code to go its own way.
add_test(NAME source.each_file_compiled_into_one_target
    COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-sources-compiled-once.py"
        "${CMAKE_BINARY_DIR}/compile_commands.json" "${CMAKE_CURRENT_SOURCE_DIR}/source")

# No target copies what another target is compiled with (its include directories, definitions
# or options): a target that needs another's headers links it and inherits its usage.
add_test(NAME source.no_target_copies_another_targets_build
    COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-no-usage-copied.py" "${CMAKE_CURRENT_SOURCE_DIR}")
