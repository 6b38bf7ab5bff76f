# The LV2 build, proven in a host: a small LV2 host of our own on Debian's lilv loads the built
# bundle, runs audio through it and saves and restores its state through lilv's state API
# (lilv-utils' lv2apply cannot drive a plug-in with atom ports).
pkg_check_modules(CORVANE_LILV REQUIRED IMPORTED_TARGET lilv-0)

add_executable(corvane_lv2_host_tests tests/lv2/Lv2HostTest.cpp)
target_link_libraries(corvane_lv2_host_tests PRIVATE PkgConfig::CORVANE_LILV GTest::gtest_main)
target_compile_options(corvane_lv2_host_tests PRIVATE ${CORVANE_WARNING_FLAGS})
target_compile_definitions(corvane_lv2_host_tests PRIVATE CORVANE_LV2_BUNDLE="$<TARGET_FILE_DIR:Corvane_LV2>")
add_dependencies(corvane_lv2_host_tests Corvane_LV2)
gtest_discover_tests(corvane_lv2_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
