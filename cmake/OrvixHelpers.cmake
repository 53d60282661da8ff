# Shared build settings for Orvix targets.

# Sanitizers apply to everything built in this tree, tests included.
if(ORVIX_SANITIZE)
    string(REPLACE ";" "," _orvix_sanitizers "${ORVIX_SANITIZE}")
    add_compile_options(-fsanitize=${_orvix_sanitizers} -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${_orvix_sanitizers})
endif()

# In the fuzz build every library is instrumented, so each fuzz target gets
# coverage feedback from all the code it reaches.
if(ORVIX_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings as errors for our own code only.
function(orvix_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                               -Wnon-virtual-dtor -Wcast-align -Wformat=2 -Werror)
    endif()
endfunction()

# orvix_add_test(<name> SOURCES ... LIBS ... [QT])
# A GoogleTest binary registered with CTest. Tests are listed when CTest runs,
# not during the build, so a sanitizer build never runs Qt at build time.
function(orvix_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    orvix_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE orvix_testmain_qt)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# orvix_add_benchmark(<name> SOURCES ... LIBS ...)
function(orvix_add_benchmark name)
    if(NOT ORVIX_BUILD_BENCHMARKS OR NOT TARGET benchmark::benchmark)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    orvix_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# orvix_add_fuzzer(<name> SOURCES ... LIBS ...): libFuzzer target, fuzz preset only.
function(orvix_add_fuzzer name)
    if(NOT ORVIX_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # One target builds them all (scripts/fuzz.sh).
    if(NOT TARGET orvix_fuzzers)
        add_custom_target(orvix_fuzzers)
    endif()
    add_dependencies(orvix_fuzzers ${name})
endfunction()

# orvix_add_module(<dir>): add_subdirectory unless the folder is listed in
# ORVIX_SKIP_MODULES, so one module can be built while another is half-written.
set(ORVIX_SKIP_MODULES "" CACHE STRING "Module folders to leave out, e.g. libs/hanzispell")
function(orvix_add_module dir)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(NOT _rel IN_LIST ORVIX_SKIP_MODULES)
        add_subdirectory(${dir})
    endif()
endfunction()
