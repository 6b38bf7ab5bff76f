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

# What a program that uses the shared code compiles against (tests, benchmarks, fuzzers, the
# app's libraries), published by the shared code itself, so that they link it and nothing more:
# its own headers, and the framework's module headers as it sees them. The modules' sources are
# not part of that usage: they are compiled once, into the shared code (linked publicly, they
# would be compiled again into every program that links it). What the framework declares for
# the shared code's own compilation stays its own: which formats are built (JucePlugin_Build_*,
# all of them here, each format's wrapper saying its own) and JUCE_SHARED_CODE.
set(_shared_code_includes "")
set(_shared_code_definitions "")
foreach(module IN ITEMS juce::juce_audio_utils juce::juce_audio_formats juce::juce_opengl)
    corvane_juce_module_usage(${module} _module_includes _module_definitions)
    list(APPEND _shared_code_includes ${_module_includes})
    list(APPEND _shared_code_definitions ${_module_definitions})
endforeach()
list(REMOVE_DUPLICATES _shared_code_includes)
list(REMOVE_DUPLICATES _shared_code_definitions)
target_include_directories(Corvane PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source" INTERFACE ${_shared_code_includes})
target_compile_definitions(Corvane INTERFACE ${_shared_code_definitions})
add_library(corvane::plugin ALIAS Corvane)
