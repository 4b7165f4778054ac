# Regenerates the game's sound files: runs tublo-sfx into WORK, packs the effects with
# tublo-aud, then MODE=install copies tublo.aud, tublo.wav and TUBLO.MID into DATA and
# MODE=check fails unless they equal the files already in DATA byte for byte.
# cmake -DSFX=... -DAUD=... -DWORK=... -DDATA=... -DMODE=install|check -P make_sounds.cmake
foreach(var SFX AUD WORK DATA MODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_sounds.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${SFX} ${WORK} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tublo-sfx failed (${rc})")
endif()
# The pack's entry order is the order the game's loader walks: ow, gun, sgun.
execute_process(COMMAND ${AUD} build ${WORK}/tublo.aud ${WORK}/ow.wav ${WORK}/gun.wav ${WORK}/sgun.wav
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tublo-aud build failed (${rc})")
endif()

foreach(f tublo.aud tublo.wav TUBLO.MID)
  if(MODE STREQUAL "install")
    file(COPY_FILE ${WORK}/${f} ${DATA}/${f})
    message(STATUS "wrote ${DATA}/${f}")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${f} ${DATA}/${f} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${DATA}/${f} differs from what tublo-sfx makes now; run the tublo-sounds target")
    endif()
  endif()
endforeach()
