# The Debian package (make package): what goes where under /usr, the files the build makes
# for it (icons, manual pages, changelog), and CPack's DEB generator with the dependencies
# dpkg-shlibdeps reads from the binaries.
include(GNUInstallDirs)

set(CORVANE_PACKAGE_NAME corvane)
set(CORVANE_PACKAGE_MAINTAINER "Corvane maintainers <maintainers@users.noreply.c-seed-b11435fa.example>"
    CACHE STRING "Maintainer of the Debian package, as Name <address>")
set(CORVANE_PACKAGE_SUMMARY "pitch display for singers and instrumentalists (VST3, LV2, app)")
# The app's id on the desktop, in reverse-DNS form as AppStream wants it: the name of its desktop
# entry and of its metainfo, and the component id inside the metainfo.
set(CORVANE_APP_ID org.corvane.Corvane)

set(_packaging_source "${CMAKE_CURRENT_SOURCE_DIR}/packaging")
set(_packaging_build "${CMAKE_BINARY_DIR}/packaging")
set(_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${CORVANE_PACKAGE_NAME}")
# Where Linux hosts look for plug-ins, whatever the distribution's library directory is.
set(_vst3_dir "lib/vst3")
set(_lv2_dir "lib/lv2")

#------------------------------------------------------------------------------
# Files made by the build

# The icon, drawn by a small program in Corvane's own colours at each size the desktop's icon
# theme asks for.
set(CORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(corvane_icon packaging/CorvaneIcon.cpp)
target_compile_options(corvane_icon PRIVATE ${CORVANE_WARNING_FLAGS})
target_link_libraries(corvane_icon PRIVATE corvane::plugin)

set(_icon_files "")
foreach(size IN LISTS CORVANE_ICON_SIZES)
    list(APPEND _icon_files "${_packaging_build}/icons/${size}x${size}/apps/${CORVANE_PACKAGE_NAME}.png")
endforeach()
add_custom_command(OUTPUT ${_icon_files}
    COMMAND corvane_icon "${_packaging_build}/icons" "${CORVANE_PACKAGE_NAME}" ${CORVANE_ICON_SIZES}
    DEPENDS corvane_icon
    COMMENT "Drawing the icon"
    VERBATIM)

# The date of the changelog entry: the source's last commit, so that the same source gives the
# same package; a tree without git history takes the time of configuring.
execute_process(COMMAND git -C "${CMAKE_CURRENT_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE _source_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _git_result)
if(_git_result EQUAL 0 AND _source_epoch MATCHES "^[0-9]+$" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${_source_epoch}")
    string(TIMESTAMP CORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    unset(ENV{SOURCE_DATE_EPOCH})
else()
    string(TIMESTAMP CORVANE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
configure_file(packaging/changelog.in "${_packaging_build}/changelog" @ONLY)
configure_file(packaging/corvane.1.in "${_packaging_build}/corvane.1" @ONLY)

# The tool's manual page is its --help text, so it never falls behind the program, with the
# sections the help does not hold (the take settings it reads) from a file of help2man's own.
add_custom_command(OUTPUT "${_packaging_build}/corvane-analyze.1"
    COMMAND help2man --no-info --no-discard-stderr
        "--version-string=${PROJECT_VERSION}"
        "--name=analyse the pitch of an audio file as the Corvane plug-in does"
        "--include=${_packaging_source}/corvane-analyze.h2m"
        "--output=${_packaging_build}/corvane-analyze.1"
        $<TARGET_FILE:corvane-analyze>
    DEPENDS corvane-analyze "${_packaging_source}/corvane-analyze.h2m"
    COMMENT "Writing the manual page of corvane-analyze"
    VERBATIM)

# Debian keeps manual pages and changelogs compressed, without a time stamp inside.
set(_compressed_files "")
foreach(file IN ITEMS corvane.1 corvane-analyze.1 changelog)
    add_custom_command(OUTPUT "${_packaging_build}/${file}.gz"
        COMMAND gzip -9 -n -k -f "${_packaging_build}/${file}"
        DEPENDS "${_packaging_build}/${file}"
        VERBATIM)
    list(APPEND _compressed_files "${_packaging_build}/${file}.gz")
endforeach()

# The app's AppStream metainfo, for software centres: its release is the changelog's, read
# from the changelog itself so the two never disagree.
set(_desktop_entry "${_packaging_source}/${CORVANE_APP_ID}.desktop")
set(_metainfo "${_packaging_build}/${CORVANE_APP_ID}.metainfo.xml")
add_custom_command(OUTPUT "${_metainfo}"
    COMMAND "${CMAKE_COMMAND}"
        "-DTEMPLATE=${_packaging_source}/${CORVANE_APP_ID}.metainfo.xml.in"
        "-DAPP_ID=${CORVANE_APP_ID}"
        "-DDESKTOP=${_desktop_entry}"
        "-DDESCRIPTION=${_packaging_source}/description"
        "-DCHANGELOG=${_packaging_build}/changelog"
        "-DOUTPUT=${_metainfo}"
        -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/WriteMetainfo.cmake"
    DEPENDS "${_packaging_source}/${CORVANE_APP_ID}.metainfo.xml.in" "${_desktop_entry}" packaging/description
        "${_packaging_build}/changelog" cmake/WriteMetainfo.cmake
    COMMENT "Writing the AppStream metainfo"
    VERBATIM)

add_custom_target(corvane_package_files ALL DEPENDS ${_icon_files} ${_compressed_files} "${_metainfo}")

#------------------------------------------------------------------------------
# What the package installs (all of it in the component "corvane"; JUCE's own install rules
# stay out of the package)

set(_bundle_vst3 "$<TARGET_GENEX_EVAL:Corvane_VST3,$<TARGET_PROPERTY:Corvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_bundle_lv2 "$<TARGET_GENEX_EVAL:Corvane_LV2,$<TARGET_PROPERTY:Corvane_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(_standalone "$<TARGET_GENEX_EVAL:Corvane_Standalone,$<TARGET_PROPERTY:Corvane_Standalone,JUCE_PLUGIN_ARTEFACT_FILE>>")

install(DIRECTORY "${_bundle_vst3}" DESTINATION "${_vst3_dir}" COMPONENT corvane)
install(DIRECTORY "${_bundle_lv2}" DESTINATION "${_lv2_dir}" COMPONENT corvane)
install(PROGRAMS "${_standalone}" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME corvane COMPONENT corvane)
install(PROGRAMS $<TARGET_FILE:corvane-analyze> DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT corvane)

install(FILES "${_desktop_entry}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/applications" COMPONENT corvane)
install(FILES "${_metainfo}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/metainfo" COMPONENT corvane)
install(DIRECTORY "${_packaging_build}/icons/" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor"
    COMPONENT corvane)
install(FILES "${_packaging_build}/corvane.1.gz" "${_packaging_build}/corvane-analyze.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT corvane)
install(FILES packaging/copyright "${_packaging_build}/changelog.gz" DESTINATION "${_doc_dir}" COMPONENT corvane)

# Stripped as dh_strip does it. The plug-ins sit inside their bundles and the app is renamed,
# so install(TARGETS), which CPack would strip itself, cannot place them.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        file(GLOB_RECURSE plugins \"\${root}/${_vst3_dir}/Corvane.vst3/*.so\" \"\${root}/${_lv2_dir}/Corvane.lv2/*.so\")
        foreach(binary IN LISTS plugins)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                --strip-unneeded \"\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
        foreach(program corvane corvane-analyze)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\${root}/${CMAKE_INSTALL_BINDIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()" COMPONENT corvane)

#------------------------------------------------------------------------------
# The package

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${CORVANE_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};corvane;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ packaging/description _description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CORVANE_PACKAGE_SUMMARY}\n${_description}")

include(CPack)

# The desktop entry as desktop environments read it. Some of the validator's errors do not yet
# change its exit status, so anything it says fails the test; the script also wants the entry to
# pass the file it opens and to offer the app for the audio files it reviews.
add_test(NAME packaging.desktop_entry_is_valid
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-desktop-entry.sh" "${_desktop_entry}")
set_tests_properties(packaging.desktop_entry_is_valid PROPERTIES FAIL_REGULAR_EXPRESSION "error|warning")

# The metainfo as software centres read it: no errors, and no warnings but the accepted ones
# (scripts/check-metainfo.sh says which). It is made by the build, so the test runs on the
# build's copy.
add_test(NAME packaging.metainfo_is_valid
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-metainfo.sh" "${_metainfo}")

# The manual pages as a reader meets them (scripts/check-manual-pages.sh says what it looks for).
add_test(NAME packaging.manual_pages_are_tidy
    COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-manual-pages.sh"
        "${_packaging_build}/corvane.1" "${_packaging_build}/corvane-analyze.1")

# The set-up that every make target runs first (make package among them) waits while another
# program holds the package manager's lock, and gives up after its time in one line; checked
# on a throwaway copy of the lock files, with apt-get stood in for (it needs root, as CI has).
add_test(NAME setup.waits_for_the_package_manager COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-setup-waits.sh")
set_tests_properties(setup.waits_for_the_package_manager PROPERTIES SKIP_RETURN_CODE 77)
