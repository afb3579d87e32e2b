# Fails when a source file of the program picks a dialog's owner by a rule of its own, "the active
# window, else the main window", instead of DialogOwnerWindow(): the rule is kept in core/helpers.cpp
# alone, so that a change to it reaches every dialog.
# Run: cmake -DSOURCE_DIR=<repo> -P tools/check_owner_rule.cmake
set(_faults "")
foreach(_folder core widgets users addresses archive activities invoicing letters mail dategadgets windows app)
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.cpp)
  foreach(_file ${_files})
    file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
    if(_rel STREQUAL "core/helpers.cpp")
      continue()
    endif()
    file(READ ${_file} _text)
    # Statements end at "`" here: a ";" would split the list of matches.
    string(REPLACE ";" "`" _text "${_text}")
    # The active window, then the main window within the same or the next statement.
    string(REGEX MATCHALL "GetActiveWindow\\(\\)[^`]*`?[^`]*WIN_MAIN[^`]*`" _copies "${_text}")
    foreach(_copy ${_copies})
      string(REGEX REPLACE "[ \n]+" " " _copy "${_copy}")
      string(REPLACE "`" ";" _copy "${_copy}")
      string(APPEND _faults "  ${_rel}: ${_copy}\n")
    endforeach()
  endforeach()
endforeach()
if(_faults)
  message(FATAL_ERROR "A dialog's owner chosen by a rule of its own (use DialogOwnerWindow()):\n${_faults}")
endif()
message(STATUS "Every dialog takes its owner from DialogOwnerWindow().")
