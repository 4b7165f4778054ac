# Run by cpack on the staged install before it makes the Debian package: Debian keeps
# games' programs in /usr/games, so the program moves there from /usr/bin (the data stays
# in /usr/share/tublo, still ../share/tublo from the program).
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
if(NOT EXISTS ${stage}/usr/bin/tublo)
  message(FATAL_ERROR "no usr/bin/tublo in ${stage}")
endif()
file(MAKE_DIRECTORY ${stage}/usr/games)
file(RENAME ${stage}/usr/bin/tublo ${stage}/usr/games/tublo)
file(REMOVE_RECURSE ${stage}/usr/bin)
