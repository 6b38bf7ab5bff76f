# The plug-in: VST3 and LV2 bundles and the standalone app, all built on one static
# library of shared code (the target "Corvane") that the tests link as well.
juce_add_plugin(Corvane
    PRODUCT_NAME "Corvane"
    PLUGIN_NAME "Corvane"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Corvane"
    COMPANY_COPYRIGHT "Copyright 2026 Corvane"
    PLUGIN_MANUFACTURER_CODE Cvne
    PLUGIN_CODE Cvn1
    FORMATS VST3 LV2 Standalone
    LV2URI "urn:corvane:corvane"
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

set(CORVANE_PLUGIN_SOURCES
    source/PluginProcessor.cpp
    source/PluginEditor.cpp
    source/CorvaneLookAndFeel.cpp
    source/RadioButtons.cpp
    source/ChoiceButtons.cpp
    source/DisplayRangeIcon.cpp
    source/RootStepIcon.cpp
    source/NoteSpellingToggle.cpp
    source/InputLevelLed.cpp
    source/OpenGLComponent.cpp
    source/ScreenshotRun.cpp
    source/processor/AnalysisPipeline.cpp
    source/processor/StateBlock.cpp
    source/processor/YardstickState.cpp
    source/controls/NoteReadout.cpp
    source/controls/ReferencePitchSlider.cpp
    source/controls/WrappedMessage.cpp
    source/controls/YardstickPanel.cpp
    source/plot/PlotImageMaker.cpp
    source/plot/FrameCapture.cpp
    source/devtools/DeveloperSwitches.cpp
)
target_sources(Corvane PRIVATE ${CORVANE_PLUGIN_SOURCES})
corvane_warn_sources(${CORVANE_PLUGIN_SOURCES})

# The window system as the plug-in reaches it beside the framework (the display, the window
# manager's atoms, a host's top-level window), through Xlib loaded at run time as the framework
# loads it; compiled once for the plug-in and the tests that host it. Position-independent: it
# goes into the plug-ins' shared objects.
add_library(corvane_platform STATIC
    source/platform/WindowManagerAtoms.cpp
    source/platform/XDisplayConnection.cpp
    source/platform/TopLevelWindow.cpp)
target_include_directories(corvane_platform PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_link_libraries(corvane_platform PUBLIC ${CMAKE_DL_LIBS})
target_compile_options(corvane_platform PRIVATE ${CORVANE_WARNING_FLAGS})
set_target_properties(corvane_platform PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                                  VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(Corvane PRIVATE corvane_platform)

target_compile_definitions(Corvane PUBLIC
    # Nothing in Corvane needs the network or a browser.
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # The standalone app can run on a JACK server (also the dummy one the tests start).
    JUCE_JACK=1
    JUCE_ALSA=1
    # The app reviews takes sent from a phone, which often come as MP3: JUCE's own decoder.
    JUCE_USE_MP3AUDIOFORMAT=1
    # Debian's JUCE falls back to the plug-in name as the LV2 URI before reading ours, so
    # ours is given up front.
    "JucePlugin_LV2URI=\"urn:corvane:corvane\"")

# JUCE's modules are compiled once, into the shared code; linking them publicly would
# compile them again into every format's wrapper.
target_link_libraries(Corvane
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_opengl
        corvane_picture
    PUBLIC
        corvane_core
        PkgConfig::CORVANE_SYSTEM_CODECS
        juce::juce_recommended_config_flags)

# JUCE writes the LV2 bundle's metadata from the settings above. Corvane publishes no web page
# or e-mail address and has no programs, so what JUCE writes for them (empty author links that
# hosts show as links to the bundle's own dsp.ttl, and an unnamed preset that selects nothing)
# is taken out again, right after JUCE's own step.
add_custom_command(TARGET Corvane_LV2 POST_BUILD
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/tidy-lv2-bundle.sh" "$<TARGET_FILE_DIR:Corvane_LV2>"
    VERBATIM)

# The standalone app is our own application class around the framework's standalone window;
# only the app's executable compiles it.
set(CORVANE_STANDALONE_SOURCES
    source/standalone/StandaloneApp.cpp
    source/standalone/StandaloneWindow.cpp
    source/standalone/StandaloneHolder.cpp
    source/standalone/PracticeControls.cpp)
target_sources(Corvane_Standalone PRIVATE ${CORVANE_STANDALONE_SOURCES})
# The app's own main() reads the command line before the framework starts anything.
target_compile_definitions(Corvane_Standalone PRIVATE
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
corvane_warn_sources(${CORVANE_STANDALONE_SOURCES})

# The app's own sound (recording, playback, the drone) and where its takes go, in a library of
# its own on the plug-in's shared code, so that its tests and the real-time suite link it
# without the app.
set(CORVANE_PRACTICE_AUDIO_SOURCES
    source/standalone/TakesFolder.cpp
    source/standalone/Drone.cpp
    source/standalone/TakeRecorder.cpp
    source/standalone/TakePlayer.cpp
    source/standalone/PracticeAudio.cpp)
add_library(corvane_practice_audio STATIC ${CORVANE_PRACTICE_AUDIO_SOURCES})
add_library(corvane::practice_audio ALIAS corvane_practice_audio)
target_compile_options(corvane_practice_audio PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_practice_audio PRIVATE corvane_plugin)
target_link_libraries(Corvane_Standalone PRIVATE corvane_practice_audio)

# The app's command line, without the framework, so that its tests build in seconds.
add_library(corvane_app_command_line STATIC source/standalone/AppCommandLine.cpp)
target_include_directories(corvane_app_command_line PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_link_libraries(corvane_app_command_line PRIVATE CLI11::CLI11)
target_compile_options(corvane_app_command_line PRIVATE ${CORVANE_PURE_WARNING_FLAGS})
target_link_libraries(Corvane_Standalone PRIVATE corvane_app_command_line)

# One app per user and display (a second start hands its file to the first), without the
# framework, so that its tests need no display.
find_package(Threads REQUIRED)
add_library(corvane_single_instance STATIC source/standalone/SingleInstance.cpp)
target_include_directories(corvane_single_instance PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_link_libraries(corvane_single_instance PUBLIC Threads::Threads)
target_compile_options(corvane_single_instance PRIVATE ${CORVANE_PURE_WARNING_FLAGS})
target_link_libraries(Corvane_Standalone PRIVATE corvane_single_instance)

# What a program needs to use the plug-in's shared code (tests, benchmarks, fuzzers): the code
# itself with the include paths and definitions it was compiled with, so that they see the
# framework's modules exactly as the plug-in does without compiling them again.
add_library(corvane_plugin INTERFACE)
add_library(corvane::plugin ALIAS corvane_plugin)
target_include_directories(corvane_plugin INTERFACE
    "${CMAKE_CURRENT_SOURCE_DIR}/source"
    $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
target_compile_definitions(corvane_plugin INTERFACE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
target_link_libraries(corvane_plugin INTERFACE Corvane)

# The practice app's window parts (the record row, the review of a take, the takes list): only
# the standalone app shows them, so only it and their tests link them; built against the shared
# code's framework, which already holds the compiled JUCE modules.
set(CORVANE_PRACTICE_UI_SOURCES
    source/practice/RecordRow.cpp
    source/practice/ReviewView.cpp
    source/practice/TakePictureView.cpp
    source/practice/TakeReviewer.cpp
    source/practice/TakesCatalogue.cpp)
add_library(corvane_practice_ui STATIC ${CORVANE_PRACTICE_UI_SOURCES})
target_compile_options(corvane_practice_ui PRIVATE ${CORVANE_WARNING_FLAGS})
# The shared code privately: its definitions are for its own compilation, and the app has its own.
target_link_libraries(corvane_practice_ui PUBLIC corvane_take_file corvane_melody_file PRIVATE corvane_plugin)
target_link_libraries(Corvane_Standalone PRIVATE corvane_practice_ui)
