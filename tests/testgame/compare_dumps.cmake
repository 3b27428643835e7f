# The test game dumps alike from its game file, its source project and a
# binary project converted from it. Run by CTest with KESTOOL, GAME_DIR and
# SOURCE set.
function(dump file out)
  execute_process(COMMAND ${KESTOOL} dump ${file} OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "kestool dump ${file} failed (${result}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${KESTOOL} convert ${SOURCE} ${GAME_DIR}/testgame-converted.kpx RESULT_VARIABLE result
                ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kestool convert failed (${result}): ${errors}")
endif()
dump(${GAME_DIR}/testgame.kes from_game_file)
dump(${SOURCE} from_source)
dump(${GAME_DIR}/testgame-converted.kpx from_binary)
if(NOT from_game_file MATCHES "Great Hall")
  message(FATAL_ERROR "the dump lacks the test game's texts")
endif()
if(NOT from_game_file STREQUAL from_source)
  message(FATAL_ERROR "the game file and the source project dump differently")
endif()
if(NOT from_binary STREQUAL from_source)
  message(FATAL_ERROR "the converted binary project and the source project dump differently")
endif()
