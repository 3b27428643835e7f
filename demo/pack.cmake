# Packs demo.kes from the entry list the generator wrote: one PATH@FLAGS per
# line, in the order the project's entry names count them.
file(STRINGS ${ENTRY_LIST} entries)
execute_process(COMMAND ${KESTOOL} pack ${OUTPUT} ${entries} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kestool pack failed: ${result}")
endif()
