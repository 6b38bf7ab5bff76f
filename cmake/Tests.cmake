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
