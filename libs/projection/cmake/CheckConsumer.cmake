# Installs the Projection component of a build tree into a scratch prefix,
# then configures, builds and runs the find_package client against it.
#
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch dir>
#         -DCONSUMER_DIR=<libs/projection/consumer> [-DGENERATOR=Ninja]
#         [-DCXX_COMPILER=...] [-DCXX_FLAGS=...] -P CheckConsumer.cmake
foreach(required BUILD_DIR WORK_DIR CONSUMER_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "CheckConsumer.cmake needs -D${required}=...")
    endif()
endforeach()

function(run_step what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${what} failed (${result})")
    endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(client ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

run_step("Installing Projection"
    ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Projection)

set(configure ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${client} -DCMAKE_PREFIX_PATH=${prefix})
if(GENERATOR)
    list(APPEND configure -G ${GENERATOR})
endif()
if(CXX_COMPILER)
    list(APPEND configure -DCMAKE_CXX_COMPILER=${CXX_COMPILER})
endif()
if(CXX_FLAGS)
    list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
run_step("Configuring the client" ${configure})
run_step("Building the client" ${CMAKE_COMMAND} --build ${client})
run_step("Running the client" ${client}/projection_consumer)
