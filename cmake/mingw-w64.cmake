# Cross-compiles for Windows with Debian's mingw-w64 (posix thread model):
#   cmake -S . -B build/mingw64 --toolchain cmake/mingw-w64.cmake -DMINGW_ARCH=x86_64
# MINGW_ARCH is x86_64 (the default) or i686. Everything is linked with -static, so the
# DLLs and test programs need no libgcc, libstdc++ or winpthread DLL beside them.
set(MINGW_ARCH x86_64 CACHE STRING "Target processor: x86_64 or i686")
set_property(CACHE MINGW_ARCH PROPERTY STRINGS x86_64 i686)
if(NOT MINGW_ARCH MATCHES "^(x86_64|i686)$")
    message(FATAL_ERROR "MINGW_ARCH must be x86_64 or i686, not '${MINGW_ARCH}'")
endif()
# try_compile projects read this file again and need the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${MINGW_ARCH})
set(_mingw_triple ${MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
