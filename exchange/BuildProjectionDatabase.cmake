# Builds the read-only projection database from its SQL script:
#   cmake -DISQL=... -DGFIX=... -DSQL=<script> -DOUT=<database> -P BuildProjectionDatabase.cmake
# The database is made under a temporary name, marked read-only, and only
# then moved into place, so an interrupted build leaves no half-made file.
foreach(var ISQL GFIX SQL OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "BuildProjectionDatabase: ${var} is not set")
  endif()
endforeach()

get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
set(partial "${OUT}.partial")
set(script "${OUT}.sql")
file(REMOVE "${partial}" "${OUT}")

string(REPLACE "'" "''" quoted "${partial}")
file(READ "${SQL}" body)
file(WRITE "${script}" "SET SQL DIALECT 3;\nCREATE DATABASE '${quoted}' USER 'SYSDBA' PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8;\n${body}")

execute_process(COMMAND "${ISQL}" -q -b -i "${script}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${partial}")
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Building the projection database failed (${rc}): ${out}${err}")
endif()
execute_process(COMMAND "${GFIX}" -mode read_only -user SYSDBA "${partial}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${partial}")
  message(FATAL_ERROR "Marking the projection database read-only failed (${rc}): ${out}${err}")
endif()
file(REMOVE "${script}")
file(RENAME "${partial}" "${OUT}")
