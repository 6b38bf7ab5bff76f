# The pure code (music theory, analysis, plot geometry) in one static library without any
# JUCE GUI module, so its tests build in seconds.
add_library(corvane_core STATIC
    source/theory/NoteNames.cpp
    source/theory/ChoiceNames.cpp
    source/theory/Scales.cpp
    source/theory/Tuning.cpp
    source/theory/DisplayRange.cpp
    source/theory/NearestNote.cpp
    source/theory/Temperament.cpp
    source/theory/ScalaFile.cpp
    source/theory/Yardstick.cpp
    source/theory/NoteNaming.cpp
    source/theory/YardstickChoice.cpp
    source/analysis/FrameMeasurements.cpp
    source/analysis/PitchDetector.cpp
    source/analysis/HighestNote.cpp
    source/analysis/BlockEnergy.cpp
    source/analysis/DifferenceFunction.cpp
    source/analysis/ChannelChoice.cpp
    source/analysis/PitchTracker.cpp
    source/analysis/FrameAnalyser.cpp
    source/presentation/Layout.cpp
    source/presentation/NoteReadoutText.cpp
    source/presentation/WindowPlacement.cpp
    source/presentation/StagedDemonstration.cpp
    source/presentation/HistoryWash.cpp
    source/presentation/PlotAppearance.cpp
    source/processor/RootNoteLatch.cpp
    source/processor/YardstickSettings.cpp)
target_include_directories(corvane_core PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
add_library(corvane::core ALIAS corvane_core)
target_compile_options(corvane_core PRIVATE ${CORVANE_PURE_WARNING_FLAGS})

# The detector's SIMD kernel must round exactly as the plain loop does: no fused multiply-add.
pkg_check_modules(CORVANE_HWY REQUIRED IMPORTED_TARGET libhwy)
set_source_files_properties(source/analysis/DifferenceFunction.cpp PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
target_link_libraries(corvane_core PUBLIC PkgConfig::CORVANE_HWY)
