# Run by ctest before the tests start (see yoha_add_test_exe): lists a test program's suites
# and adds one test per suite, so a process starts once a suite instead of once a test.
# Suites named *Gpu open a GPU context: Mesa keeps allocations of its own until the process
# ends, so leak checking is off for them (and only for them).
#
# Variables: EXE, PREFIX (the test names' prefix), WORKDIR, OUT (the file written and read),
# LABELS (may be empty).
execute_process(
    COMMAND "${EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKDIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    # A test that fails names the program, so a broken program is not silently skipped.
    file(WRITE "${OUT}" "add_test([==[${PREFIX}listing]==] \"${EXE}\" --gtest_list_tests)\n")
    include("${OUT}")
    return()
endif()
set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*\\.)")
        set(suite "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "\\.$" "" name "${suite}")
        set(test "${PREFIX}${name}")
        string(APPEND script "add_test([==[${test}]==] \"${EXE}\" [==[--gtest_filter=${suite}*]==])\n")
        set(props "WORKING_DIRECTORY [==[${WORKDIR}]==] TIMEOUT 900")
        if(name MATCHES "Gpu$")
            string(APPEND props " ENVIRONMENT [==[ASAN_OPTIONS=detect_leaks=0:abort_on_error=0]==]")
        endif()
        if(LABELS)
            string(APPEND props " LABELS [==[${LABELS}]==]")
        endif()
        string(APPEND script "set_tests_properties([==[${test}]==] PROPERTIES ${props})\n")
    endif()
endforeach()
file(WRITE "${OUT}" "${script}")
include("${OUT}")
