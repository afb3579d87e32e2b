# Gives core/numbers/number_check.cpp a gadget and a window whose numbers are taken, each in a copy of
# its table, and fails unless the compilation stops with messages that name both and the number.
# Run: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -DCXX=<compiler> -P tools/check_number_twins.cmake
set(_tree ${WORK_DIR}/number_twins)

# table header, the line that takes a number again, the names and number the message must show.
set(_cases
  "gadgets_rechnung.h|X(GAD_RECHNUNG_NETTO, 241)|X(GAD_RECHNUNG_ZWILLING, 241)|GAD_RECHNUNG_NETTO|GAD_RECHNUNG_ZWILLING|241"
  "windows.h|X(WIN_ADRESSE, 2)|X(WIN_ZWILLING, 2)|WIN_ADRESSE|WIN_ZWILLING|2")
set(_failures "")
foreach(_case ${_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _header)
  list(GET _parts 1 _line)
  list(GET _parts 2 _twin)
  list(GET _parts 3 _first)
  list(GET _parts 4 _second)
  list(GET _parts 5 _number)
  file(REMOVE_RECURSE ${_tree})
  file(READ ${SOURCE_DIR}/core/numbers/${_header} _table)
  string(FIND "${_table}" "${_line}" _at)
  if(_at EQUAL -1)
    list(APPEND _failures "${_header} no longer holds ${_line}: give the check another line")
    continue()
  endif()
  string(REPLACE "${_line}" "${_line} \\\n    ${_twin}" _table "${_table}")
  file(WRITE ${_tree}/core/numbers/${_header} "${_table}")
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${_tree} -I${SOURCE_DIR} ${SOURCE_DIR}/core/numbers/number_check.cpp
    RESULT_VARIABLE _result ERROR_VARIABLE _message OUTPUT_VARIABLE _out)
  if(_result EQUAL 0)
    list(APPEND _failures "${_twin} in ${_header}: number_check.cpp compiled")
  elseif(NOT _message MATCHES "${_first} \\(${_number}\\) shares its number" OR
         NOT _message MATCHES "${_second} \\(${_number}\\) shares its number")
    list(APPEND _failures "${_twin} in ${_header}: the message does not name ${_first}, ${_second} and ${_number}:\n${_message}")
  endif()
endforeach()
file(REMOVE_RECURSE ${_tree})
if(_failures)
  string(REPLACE ";" "\n" _failures "${_failures}")
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "number_check.cpp names both windows and both gadgets that share a number")
