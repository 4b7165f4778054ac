# Writes a scratch copy of game/monsters.cpp with one rule changed: a chasing monster walks 3
# pixels a tick, not 2 (either way). The demo tests' runner is built with it. The rule must be
# found, or the copy would change nothing and the test would prove nothing.
#   cmake -DIN=game/monsters.cpp -DOUT=monsters_scratch.cpp -P scratch_rule.cmake
file(READ ${IN} source)
foreach(step "m->x += " "m->x -= ")
  string(REPLACE "${step}2;" "${step}3;" changed "${source}")
  if(changed STREQUAL source)
    message(FATAL_ERROR "${IN} no longer holds the rule '${step}2;' the scratch copy changes")
  endif()
  set(source "${changed}")
endforeach()
file(WRITE ${OUT} "${source}")
