# Fails when a source file includes a header of a layer above its own or of one beside it, or when a
# library of the program links one above or beside it. Layers, lowest first: platform, core, widgets,
# users, addresses, archive, activities, invoicing, letters and mail (side by side), windows, app; the
# date gadgets stand on platform alone. tests/<folder>/ stands at its folder's layer (tests/webview at
# platform's), tests/support, which every test program links, at platform's, and the fuzz targets and
# the speed programs of tests/bench, which may use every layer, at app's. Every include is read, "..."
# and <...>, whatever characters its name has.
# A test's own header is included by its bare name (beside the file or in tests/support) or as
# "tests/<folder>/<name>.h", and then checked at that folder's layer; a path that starts with a layer's
# folder names a header of the program, which must exist there. The program never includes a test
# header. A private header (*_internal.h) is included only inside its top folder, by that folder's
# tests and by the fuzz targets.
# The program hands work on for later only through the GUI layer's call (gui::HandOn), which carries the
# user's input: outside platform/gui/ no zero timer, queued connection or QMetaObject::invokeMethod. The
# tests may: their user threads post across threads. Read from the symbols of the program's libraries
# too: none outside platform/gui/ calls Qt's timers, startTimer, invokeMethod, postEvent or a future's
# continuation, however the call is spelt (a zero named as a constant, a call split over lines).
# Run: cmake -DSOURCE_DIR=<repo> [-DLINK_GRAPH=<file>] [-DLIBRARY_DIR=<folder of liborvane_*.a> -DNM=<nm>]
#      -P tools/check_layers.cmake
set(_order platform core widgets users addresses archive activities invoicing "letters mail" windows app)
set(_rank 0)
foreach(_step ${_order})
  string(REPLACE " " ";" _step "${_step}")
  foreach(_layer ${_step})
    set(_rank_${_layer} ${_rank})
  endforeach()
  math(EXPR _rank "${_rank} + 1")
endforeach()
set(_rank_dategadgets 1)

# to sits above from, or beside it in another folder.
function(_looks_up from to result)
  if(_rank_${to} GREATER _rank_${from} OR (_rank_${to} EQUAL _rank_${from} AND NOT to STREQUAL from))
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The layer at which a test folder's headers stand ("" for one that is none of the checked ones).
function(_test_layer _dir result)
  if(_dir MATCHES "^(webview|support)$")
    set(${result} platform PARENT_SCOPE)
  elseif(_dir MATCHES "^(fuzz|bench)$")
    set(${result} app PARENT_SCOPE)
  elseif(DEFINED _rank_${_dir})
    set(${result} ${_dir} PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

set(_faults "")

# Checks the includes of one file that stands at layer _layer (dategadgets: platform only).
# _owner: the top folder whose private headers the file may include ("" for none); _test: whether the
# file is one of the tests'.
function(_check_file _file _layer _owner _test)
  file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
  foreach(_line ${_includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" _path "${_line}")
    if(_path MATCHES "_internal\\.h$")
      string(REGEX REPLACE "^([^/]+)/.*" "\\1" _top "${_path}")
      if(NOT _path MATCHES "/" OR NOT _top STREQUAL _owner)
        string(APPEND _faults "  ${_rel}: ${_line} (a private header of ${_top}/)\n")
      endif()
    endif()
    if(NOT _path MATCHES "/")
      # A test's own header beside it is checked with its folder; one of tests/support stands at
      # platform's layer, which every layer may include.
      continue()
    endif()
    string(REGEX REPLACE "^([^/]+)/.*" "\\1" _target "${_path}")
    if(_target STREQUAL "tests")
      string(REGEX REPLACE "^tests/([^/]+)/.*" "\\1" _dir "${_path}")
      _test_layer("${_dir}" _target)
      if(NOT _test)
        string(APPEND _faults "  ${_rel}: ${_line} (the program includes a test header)\n")
        continue()
      elseif(NOT EXISTS ${SOURCE_DIR}/${_path} OR NOT _target)
        string(APPEND _faults "  ${_rel}: ${_line} (no such test header)\n")
        continue()
      endif()
    elseif(NOT DEFINED _rank_${_target})
      continue()
    elseif(NOT EXISTS ${SOURCE_DIR}/${_path})
      if(EXISTS ${SOURCE_DIR}/tests/${_path})
        string(APPEND _faults "  ${_rel}: ${_line} (a test header under a program path: \"tests/${_path}\")\n")
      else()
        string(APPEND _faults "  ${_rel}: ${_line} (no such header of the program)\n")
      endif()
      continue()
    endif()
    if(_layer STREQUAL "dategadgets" AND NOT _target MATCHES "^(platform|dategadgets)$")
      string(APPEND _faults "  ${_rel}: ${_line} (dategadgets uses platform only)\n")
      continue()
    endif()
    _looks_up(${_layer} ${_target} _up)
    if(_up)
      string(APPEND _faults "  ${_rel}: ${_line}\n")
    endif()
  endforeach()
  set(_faults "${_faults}" PARENT_SCOPE)
endfunction()

# Work that one of the program's files hands on to Qt for later, past gui::HandOn (lines of comment aside).
function(_check_handing_on _file)
  file(RELATIVE_PATH _rel ${SOURCE_DIR} ${_file})
  if(_rel MATCHES "^platform/gui/")
    return()
  endif()
  file(STRINGS ${_file} _lines REGEX
       "QTimer::singleShot[ \t]*\\([ \t]*0([^0-9]|$)|Qt::(Blocking)?QueuedConnection|QMetaObject::invokeMethod")
  foreach(_line ${_lines})
    string(STRIP "${_line}" _line)
    if(NOT _line MATCHES "^//")
      string(APPEND _faults "  ${_rel}: ${_line} (work handed on past the GUI layer: gui::HandOn carries the user's input)\n")
    endif()
  endforeach()
  set(_faults "${_faults}" PARENT_SCOPE)
endfunction()

foreach(_folder platform core widgets users addresses archive activities invoicing letters mail dategadgets windows app)
  file(GLOB_RECURSE _files ${SOURCE_DIR}/${_folder}/*.h ${SOURCE_DIR}/${_folder}/*.hpp ${SOURCE_DIR}/${_folder}/*.cpp
                           ${SOURCE_DIR}/${_folder}/*.cc ${SOURCE_DIR}/${_folder}/*.cxx)
  foreach(_file ${_files})
    _check_file(${_file} ${_folder} ${_folder} FALSE)
    _check_handing_on(${_file})
  endforeach()
endforeach()
# Every test folder, each at its layer; a folder that stands at none fails, so that no new one goes
# unchecked.
file(GLOB _test_dirs LIST_DIRECTORIES true ${SOURCE_DIR}/tests/*)
foreach(_dir ${_test_dirs})
  if(NOT IS_DIRECTORY ${_dir})
    continue()
  endif()
  get_filename_component(_name ${_dir} NAME)
  _test_layer(${_name} _layer)
  file(GLOB_RECURSE _files ${_dir}/*.h ${_dir}/*.hpp ${_dir}/*.cpp ${_dir}/*.cc ${_dir}/*.cxx)
  if(NOT _layer)
    if(_files)
      string(APPEND _faults "  tests/${_name}/: a test folder at no layer\n")
    endif()
    continue()
  endif()
  set(_owner ${_name})
  if(_name MATCHES "^(fuzz|webview)$")
    set(_owner platform)
  elseif(_name MATCHES "^(support|bench)$")
    set(_owner "-")
  endif()
  foreach(_file ${_files})
    _check_file(${_file} ${_layer} ${_owner} TRUE)
  endforeach()
endforeach()

# The link graph written at configure time: lines "library dependency".
if(DEFINED LINK_GRAPH AND EXISTS ${LINK_GRAPH})
  file(STRINGS ${LINK_GRAPH} _edges)
  foreach(_edge ${_edges})
    string(REPLACE " " ";" _pair "${_edge}")
    list(GET _pair 0 _from)
    list(GET _pair 1 _to)
    if(_from STREQUAL "dategadgets" AND NOT _to STREQUAL "platform")
      string(APPEND _faults "  library dategadgets links ${_to} (platform only)\n")
    endif()
    _looks_up(${_from} ${_to} _up)
    if(_up)
      string(APPEND _faults "  library ${_from} links ${_to}\n")
    endif()
  endforeach()
endif()

# The calls the linker sees: an object of a program library that needs one of Qt's ways of running work
# later, unless it was compiled from platform/gui/.
if(DEFINED LIBRARY_DIR)
  file(GLOB _gui_sources RELATIVE ${SOURCE_DIR}/platform/gui ${SOURCE_DIR}/platform/gui/*.cpp)
  file(GLOB _libraries ${LIBRARY_DIR}/liborvane_*.a)
  if(NOT _libraries)
    string(APPEND _faults "  ${LIBRARY_DIR}: no library of the program to read the symbols of\n")
  endif()
  foreach(_library ${_libraries})
    get_filename_component(_library_name ${_library} NAME)
    execute_process(COMMAND ${NM} -C -A --undefined-only ${_library} RESULT_VARIABLE _result OUTPUT_VARIABLE _symbols
                    ERROR_VARIABLE _error)
    if(NOT _result EQUAL 0)
      string(APPEND _faults "  ${_library_name}: its symbols could not be read: ${_error}\n")
      continue()
    endif()
    string(REGEX MATCHALL
           "[^\n]*( U (QTimer::|QObject::startTimer|QMetaObject::invokeMethod|QCoreApplication::postEvent|QFutureInterfaceBase::setContinuation))[^\n]*"
           _calls "${_symbols}")
    foreach(_call ${_calls})
      string(REGEX REPLACE "^[^:]*:([^:]*)\\.o:.* U (.*)$" "\\1;\\2" _parts "${_call}")
      list(GET _parts 0 _object)
      list(GET _parts 1 _symbol)
      list(FIND _gui_sources "${_object}" _gui_at)
      if(_library_name STREQUAL "liborvane_platform.a" AND NOT _gui_at EQUAL -1)
        continue()
      endif()
      string(APPEND _faults "  ${_library_name}(${_object}): calls ${_symbol} (work handed on past the GUI layer: gui::HandOn carries the user's input)\n")
    endforeach()
  endforeach()
endif()

# One order leaves nothing for the linker to rescan: a link group would hide a cycle.
file(STRINGS ${SOURCE_DIR}/CMakeLists.txt _groups REGEX "LINK_GROUP")
if(_groups)
  string(APPEND _faults "  CMakeLists.txt links a group: ${_groups}\n")
endif()

if(_faults)
  message(FATAL_ERROR "Layers must only look down, and work goes on later only through the GUI layer:\n${_faults}")
endif()
message(STATUS "Layers look only down.")
