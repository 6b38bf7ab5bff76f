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
    source/DeveloperSwitches.cpp
    source/CorvaneLookAndFeel.cpp
    source/RadioButtons.cpp
    source/ChoiceButtons.cpp
    source/DisplayRangeIcon.cpp
    source/RootStepIcon.cpp
    source/NoteSpellingToggle.cpp
    source/InputLevelLed.cpp
    source/NoteReadout.cpp
    source/WindowManagerAtoms.cpp
    source/OpenGLComponent.cpp
    source/PlotImageMaker.cpp
    source/FrameCapture.cpp
    source/ScreenshotRun.cpp
)
target_sources(Corvane PRIVATE ${CORVANE_PLUGIN_SOURCES})
corvane_warn_sources(${CORVANE_PLUGIN_SOURCES})

target_compile_definitions(Corvane PUBLIC
    # Nothing in Corvane needs the network or a browser.
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # The standalone app can run on a JACK server (also the dummy one the tests start).
    JUCE_JACK=1
    JUCE_ALSA=1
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
    source/StandaloneApp.cpp
    source/StandaloneWindow.cpp
    source/StandaloneHolder.cpp)
target_sources(Corvane_Standalone PRIVATE ${CORVANE_STANDALONE_SOURCES})
target_compile_definitions(Corvane_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
corvane_warn_sources(${CORVANE_STANDALONE_SOURCES})
