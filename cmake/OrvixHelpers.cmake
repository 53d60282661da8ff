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

# Warnings as errors for our own code only. orvix_warnings(<target> [TEST]): product code
# also gets the conversion and cast warnings; tests and benchmarks (TEST) may go without.
function(orvix_warnings target)
    cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                               -Wnon-virtual-dtor -Wcast-align -Wformat=2 -Werror)
        if(NOT ARG_TEST)
            target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion
                                   -Wold-style-cast -Woverloaded-virtual)
        endif()
    endif()
endfunction()

# orvix_add_test(<name> SOURCES ... LIBS ... [QT])
# A GoogleTest binary registered with CTest. Tests are listed when CTest runs,
# not during the build, so a sanitizer build never runs Qt at build time.
function(orvix_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    orvix_warnings(${name} TEST)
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
    orvix_warnings(${name} TEST)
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

# orvix_sources_of(<target> <var>): the target's sources as absolute paths, for build tools
# that compile their own copy of a library.
function(orvix_sources_of target var)
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_absolute)
    foreach(_src IN LISTS _sources)
        if(IS_ABSOLUTE "${_src}")
            list(APPEND _absolute "${_src}")
        else()
            list(APPEND _absolute "${_dir}/${_src}")
        endif()
    endforeach()
    set(${var} ${_absolute} PARENT_SCOPE)
endfunction()

# orvix_build_tool(<target>): a tool that runs during every build, sanitizer builds included:
# built optimised and without sanitizers.
function(orvix_build_tool target)
    foreach(_property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(_options ${target} ${_property})
        if(_options)
            list(FILTER _options EXCLUDE REGEX "sanitize")
            set_target_properties(${target} PROPERTIES ${_property} "${_options}")
        endif()
    endforeach()
    if(NOT MSVC)
        target_compile_options(${target} PRIVATE -O2)
    endif()
endfunction()

# orvix_include_root(<target> <prefix>): `#include "<prefix>/…"` reaches the target's source
# folder, and only in targets that link <target>. The build tree gets include/<target>/<prefix>
# as a link to the folder, and include/<target> becomes the target's include directory.
function(orvix_include_root target prefix)
    set(_root ${PROJECT_BINARY_DIR}/include/${target})
    set(_link ${_root}/${prefix})
    get_filename_component(_parent ${_link} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    if(IS_SYMLINK ${_link})
        file(READ_SYMLINK ${_link} _current)
        if(NOT _current STREQUAL CMAKE_CURRENT_SOURCE_DIR)
            file(REMOVE ${_link})
        endif()
    endif()
    if(NOT IS_SYMLINK ${_link})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_link} SYMBOLIC)
    endif()
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${_root})
    else()
        target_include_directories(${target} PUBLIC ${_root})
    endif()
endfunction()
