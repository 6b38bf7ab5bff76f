# The standalone practice app, all of it under source/app/, a folder for each target:
#   shell/     the app's executable: its application class, window, holder and practice controls
#   launch/    how it starts: its command line and the one app per user and display
#   audio/     its own sound: recording, playback, the drone and where takes go
#   practice/  its window's parts: the record row, the review of a take and the takes list

# How the app starts, without the framework, so that its tests build in seconds and need no
# display: the command line, and one app per user and display (a second start hands its file to
# the first).
find_package(Threads REQUIRED)
add_library(corvane_app_launch STATIC
    source/app/launch/AppCommandLine.cpp
    source/app/launch/SingleInstance.cpp)
add_library(corvane::app_launch ALIAS corvane_app_launch)
target_include_directories(corvane_app_launch PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_link_libraries(corvane_app_launch PUBLIC Threads::Threads PRIVATE CLI11::CLI11)
target_compile_options(corvane_app_launch PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

# The app's own sound (recording, playback, the drone) and where its takes go, in a library of
# its own on the plug-in's shared code, so that its tests and the real-time suite link it
# without the app.
set(CORVANE_APP_AUDIO_SOURCES
    source/app/audio/TakesFolder.cpp
    source/app/audio/Drone.cpp
    source/app/audio/TakeRecorder.cpp
    source/app/audio/TakePlayer.cpp
    source/app/audio/PracticeAudio.cpp)
add_library(corvane_practice_audio STATIC ${CORVANE_APP_AUDIO_SOURCES})
add_library(corvane::practice_audio ALIAS corvane_practice_audio)
target_compile_options(corvane_practice_audio PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_practice_audio PUBLIC corvane::plugin)

# The practice app's window parts (the record row, the review of a take, the takes list): only
# the standalone app shows them, so only it and their tests link them; built against the shared
# code's framework, which already holds the compiled JUCE modules.
set(CORVANE_APP_PRACTICE_SOURCES
    source/app/practice/RecordRow.cpp
    source/app/practice/ReviewView.cpp
    source/app/practice/ReviewPlayback.cpp
    source/app/practice/ReviewFormats.cpp
    source/app/practice/ReviewTableStyle.cpp
    source/app/practice/NotesTableModel.cpp
    source/app/practice/SummaryTableModel.cpp
    source/app/practice/MelodyTableModel.cpp
    source/app/practice/TakesListModel.cpp
    source/app/practice/TakePictureView.cpp
    source/app/practice/TakeReviewer.cpp
    source/app/practice/TakesCatalogue.cpp
    source/app/practice/StoredTakeSettings.cpp
    source/app/practice/PracticeKeys.cpp)
add_library(corvane_practice_ui STATIC ${CORVANE_APP_PRACTICE_SOURCES})
add_library(corvane::practice_ui ALIAS corvane_practice_ui)
target_compile_options(corvane_practice_ui PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_practice_ui PUBLIC corvane::plugin corvane_take_file corvane_melody_file)

# The app's executable is our own application class around the framework's standalone window;
# only it compiles the shell.
set(CORVANE_APP_SHELL_SOURCES
    source/app/shell/StandaloneApp.cpp
    source/app/shell/StandaloneWindow.cpp
    source/app/shell/StandaloneHolder.cpp
    source/app/shell/PracticeControls.cpp
    source/app/shell/ReviewScreenshot.cpp)
target_sources(Corvane_Standalone PRIVATE ${CORVANE_APP_SHELL_SOURCES})
# The app's own main() reads the command line before the framework starts anything.
target_compile_definitions(Corvane_Standalone PRIVATE
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
corvane_warn_sources(${CORVANE_APP_SHELL_SOURCES})
target_link_libraries(Corvane_Standalone PRIVATE corvane_app_launch corvane_practice_audio corvane_practice_ui)
