# Fails when a source file of the program that holds a "SELECT *" reads a column by its position
# (DB_GetText(db, 3), DB_IsNull(db, 0), DB_QueryIdList(db, sql, 2, ...)): whole rows are read by
# column name through DbRows, so that a column added to a table shifts nothing.
# Run: cmake -DSOURCE_DIR=<repo> -P tools/check_rows_by_name.cmake
set(_faults "")
foreach(_folder platform core widgets users addresses archive activities invoicing letters mail dategadgets windows app)
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file ${_files})
    file(STRINGS ${_file} _whole REGEX "SELECT \\*")
    if(NOT _whole)
      continue()
    endif()
    file(STRINGS ${_file} _by_position
         REGEX "DB_(Get[A-Za-z]+|IsNull)\\([A-Za-z_]+, *[0-9]|DB_QueryIdList\\(.*, *[0-9]+ *,")
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
    foreach(_line ${_by_position})
      string(STRIP "${_line}" _line)
      string(APPEND _faults "  ${_rel}: ${_line}\n")
    endforeach()
  endforeach()
endforeach()
if(_faults)
  message(FATAL_ERROR "Columns read by position in a file that reads whole rows (use DbRows):\n${_faults}")
endif()
message(STATUS "No file that reads whole rows reads a column by position.")
