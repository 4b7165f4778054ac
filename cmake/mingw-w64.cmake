# Cross-compiling for Windows with MinGW-w64, against its own Win32 and DirectX headers
# and libraries. Included by mingw-w64-x86_64.cmake and mingw-w64-i686.cmake, which set
# TUBLO_MINGW_ARCH; use one of those with -DCMAKE_TOOLCHAIN_FILE.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TUBLO_MINGW_ARCH})
set(_triple ${TUBLO_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_triple}-g++)
set(CMAKE_RC_COMPILER ${_triple}-windres)
# Headers and libraries come from the cross tree only; programs (cmake's own) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
