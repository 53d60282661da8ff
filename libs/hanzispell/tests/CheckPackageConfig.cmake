# Installs the HanziSpell component into a scratch prefix, then configures, builds and runs a
# client that finds the library with find_package.
# Variables: BUILD_DIR, CONSUMER_DIR, WORK_DIR, GENERATOR, CXX_COMPILER, SANITIZE.

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --component HanziSpell --prefix ${prefix})

# A sanitized library needs a sanitized client.
set(flags "")
if(SANITIZE)
    string(REPLACE ";" "," sanitizers "${SANITIZE}")
    set(flags "-fsanitize=${sanitizers}")
endif()
run("configure" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags})
run("build" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run("the client" ${WORK_DIR}/build/hanzispell_client)
if(NOT output STREQUAL "bei jing ")
    message(FATAL_ERROR "the client spelled '${output}'")
endif()
