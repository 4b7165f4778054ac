# Run by cpack on the staged install before it makes the Debian package: Debian keeps
# games' programs in /usr/games, so the programs move there from /usr/bin (the data stays
# in /usr/share/tublo, still ../share/tublo from the game; tublo-level finds tublo beside it).
set(stage ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
file(MAKE_DIRECTORY ${stage}/usr/games)
foreach(program tublo tublo-level)
  if(NOT EXISTS ${stage}/usr/bin/${program})
    message(FATAL_ERROR "no usr/bin/${program} in ${stage}")
  endif()
  file(RENAME ${stage}/usr/bin/${program} ${stage}/usr/games/${program})
endforeach()
file(REMOVE_RECURSE ${stage}/usr/bin)
