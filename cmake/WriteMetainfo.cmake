# Writes the app's AppStream metainfo from its template, taking each part from the one file
# that already says it: the id from the build (APP_ID), the summary from the desktop entry's Comment, the description from the
# package's, the release's version and date from the package's changelog (as dpkg reads it).
#   cmake -DTEMPLATE=... -DAPP_ID=... -DDESKTOP=... -DDESCRIPTION=... -DCHANGELOG=... -DOUTPUT=... -P WriteMetainfo.cmake
foreach(input TEMPLATE APP_ID DESKTOP DESCRIPTION CHANGELOG OUTPUT)
    if(NOT DEFINED ${input})
        message(FATAL_ERROR "WriteMetainfo.cmake needs -D${input}=")
    endif()
endforeach()

function(escape_xml text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(changelog_field field out)
    execute_process(COMMAND dpkg-parsechangelog -l "${CHANGELOG}" -S "${field}"
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

changelog_field(Version VERSION)
changelog_field(Timestamp _timestamp)
set(ENV{SOURCE_DATE_EPOCH} "${_timestamp}")
string(TIMESTAMP DATE "%Y-%m-%d" UTC)

file(STRINGS "${DESKTOP}" _comment REGEX "^Comment=" LIMIT_COUNT 1)
string(REGEX REPLACE "^Comment=" "" _comment "${_comment}")
if(_comment STREQUAL "")
    message(FATAL_ERROR "${DESKTOP} has no Comment")
endif()
escape_xml("${_comment}" SUMMARY)

# The description's paragraphs, separated by blank lines, each as one <p>.
file(READ "${DESCRIPTION}" _text)
string(REGEX REPLACE "\n[ \t]+\n" "\n\n" _text "${_text}")
set(DESCRIPTION "")
while(NOT _text STREQUAL "")
    string(FIND "${_text}" "\n\n" _end)
    if(_end EQUAL -1)
        set(_paragraph "${_text}")
        set(_text "")
    else()
        string(SUBSTRING "${_text}" 0 ${_end} _paragraph)
        math(EXPR _next "${_end} + 2")
        string(SUBSTRING "${_text}" ${_next} -1 _text)
    endif()
    string(REPLACE "\n" " " _paragraph "${_paragraph}")
    string(STRIP "${_paragraph}" _paragraph)
    if(_paragraph STREQUAL "")
        continue()
    endif()
    escape_xml("${_paragraph}" _paragraph)
    if(NOT DESCRIPTION STREQUAL "")
        string(APPEND DESCRIPTION "\n")
    endif()
    string(APPEND DESCRIPTION "    <p>${_paragraph}</p>")
endwhile()

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
