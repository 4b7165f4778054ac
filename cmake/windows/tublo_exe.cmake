# The Windows build's one target, tublo.exe: game/ compiled against MinGW-w64's headers,
# the resources through windres (the shared tublo.rc, and windows.rc.in with the version
# information and the manifest), the system's DirectDraw, DirectSound and multimedia
# libraries, and the C and C++ runtimes linked in statically so no MinGW DLL is needed;
# stripped unless it is a Debug build. Included by the top-level CMakeLists.txt on Windows.
enable_language(RC)

# The version resource takes project()'s version as four numbers (0.1 is 0,1,0,0).
set(_version_numbers ${PROJECT_VERSION_MAJOR})
foreach(_part MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${_part}}" STREQUAL "")
    string(APPEND _version_numbers ",0")
  else()
    string(APPEND _version_numbers ",${PROJECT_VERSION_${_part}}")
  endif()
endforeach()
set(TUBLO_VERSION_COMMAS ${_version_numbers})
set(WINDOWS_RC ${CMAKE_CURRENT_BINARY_DIR}/windows.rc)
configure_file(${CMAKE_SOURCE_DIR}/resources/windows.rc.in ${WINDOWS_RC} @ONLY)

file(GLOB WINDOWS_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_executable(tublo WIN32 ${WINDOWS_GAME_SOURCES} ${CMAKE_SOURCE_DIR}/resources/tublo.rc ${WINDOWS_RC}
                           ${CMAKE_CURRENT_LIST_DIR}/api_names_check.cpp)
target_include_directories(tublo PRIVATE ${CMAKE_SOURCE_DIR}/game)
# windres finds the bitmaps and the icon the script names beside the script.
file(GLOB WINDOWS_RESOURCE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.bmp
     ${CMAKE_SOURCE_DIR}/resources/*.ico)
set_source_files_properties(${CMAKE_SOURCE_DIR}/resources/tublo.rc PROPERTIES
                            INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/resources
                            OBJECT_DEPENDS "${WINDOWS_RESOURCE_FILES}")
set_source_files_properties(${WINDOWS_RC} PROPERTIES INCLUDE_DIRECTORIES ${CMAKE_SOURCE_DIR}/resources
                            OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/resources/tublo.manifest)

target_compile_options(tublo PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
if(TUBLO_WERROR)
  target_compile_options(tublo PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Werror>)
endif()
target_link_libraries(tublo PRIVATE ddraw dsound winmm dxguid gdi32 user32)
target_link_options(tublo PRIVATE -static -static-libgcc -static-libstdc++ $<$<NOT:$<CONFIG:Debug>>:-s>)
