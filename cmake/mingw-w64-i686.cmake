# Toolchain for the 32-bit Windows build of Tublo (tublo.exe for x86), with MinGW-w64.
# cmake -S . -B build-windows-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(TUBLO_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
