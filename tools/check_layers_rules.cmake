# Breaks every rule of tools/check_layers.cmake once, in a small tree of its own, and fails unless the
# check names each fault: a rule that the check stops seeing would otherwise pass unnoticed.
# Run: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P tools/check_layers_rules.cmake
set(_tree ${WORK_DIR}/layer_rules)
file(REMOVE_RECURSE ${_tree})

# file, its text; the fault the check must report for it.
set(_files
  "widgets/db2list.h|"
  "core/x_internal.h|"
  "core/a.h|#include \"widgets/db2list.h\""
  "mail/m.h|"
  "letters/l.cpp|#include \"mail/m.h\""
  "dategadgets/date64.h|#include \"core/a.h\""
  "users/u.cpp|#include \"core/x_internal.h\""
  "tests/core/test_c.cpp|#include \"widgets/db2list.h\""
  "tests/support/s.h|#include <core/a.h>"
  "tests/bench/bench_b.cpp|#include \"core/x_internal.h\""
  "tests/users/user_database.h|"
  "tests/activities/test_a.cpp|#include \"users/user_database.h\""
  "app/main.cpp|#include \"tests/users/user_database.h\""
  "tests/app/app_fixture.h|"
  "tests/addresses/test_ad.cpp|#include \"tests/app/app_fixture.h\""
  "tests/extra/test_e.cpp|"
  "app/later.cpp|QTimer::singleShot ( 0, qApp, work)"
  "core/later.cpp|QObject::connect(a, &A::done, b, &B::go, Qt::BlockingQueuedConnection)"
  "widgets/later.cpp|QMetaObject::invokeMethod(qApp, work)"
  "users/timer.cpp|QTimer::singleShot(10, qApp, work)"
  "platform/gui/gui_later.cpp|QMetaObject::invokeMethod(qApp, work, Qt::QueuedConnection)"
  "tests/core/test_later.cpp|QTimer::singleShot(0, qApp, work)"
  "CMakeLists.txt|target_link_libraries(x \"$<LINK_GROUP:RESCAN,a,b>\")")
foreach(_entry ${_files})
  string(REGEX REPLACE "\\|.*" "" _name "${_entry}")
  string(REGEX REPLACE "^[^|]*\\|" "" _text "${_entry}")
  file(WRITE ${_tree}/${_name} "${_text}\n")
endforeach()
file(WRITE ${_tree}/link_graph.txt "widgets core\ncore users\ndategadgets core\n")

# Libraries whose objects call Qt's ways of running work later, as the linker sees them (the calls
# named by their symbols, as a spelling the source check misses would compile to): the app's, a
# platform object outside the GUI layer, and the GUI layer's own, which may.
set(_timer "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE")
set(_post "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi")
set(_objects "app|later.cc|${_timer}" "platform|imap.cpp|${_post}" "platform|gui_later.cpp|${_timer}")
file(MAKE_DIRECTORY ${_tree}/lib)
foreach(_entry ${_objects})
  string(REPLACE "|" ";" _entry "${_entry}")
  list(GET _entry 0 _library)
  list(GET _entry 1 _source)
  list(GET _entry 2 _symbol)
  file(WRITE ${_tree}/lib/${_source} "extern \"C\" void ${_symbol}();\nvoid Later() { ${_symbol}(); }\n")
  execute_process(COMMAND ${CXX} -c ${_tree}/lib/${_source} -o ${_tree}/lib/${_source}.o RESULT_VARIABLE _built)
  execute_process(COMMAND ${AR} q ${_tree}/lib/liborvane_${_library}.a ${_tree}/lib/${_source}.o RESULT_VARIABLE _archived)
  if(NOT _built EQUAL 0 OR NOT _archived EQUAL 0)
    message(FATAL_ERROR "The library for ${_source} could not be made")
  endif()
endforeach()

set(_expected
  "core/a.h: #include \"widgets/db2list.h\""
  "letters/l.cpp: #include \"mail/m.h\""
  "dategadgets/date64.h: #include \"core/a.h\" (dategadgets uses platform only)"
  "users/u.cpp: #include \"core/x_internal.h\" (a private header of core/)"
  "tests/core/test_c.cpp: #include \"widgets/db2list.h\""
  "tests/support/s.h: #include <core/a.h>"
  "tests/bench/bench_b.cpp: #include \"core/x_internal.h\" (a private header of core/)"
  "tests/activities/test_a.cpp: #include \"users/user_database.h\" (a test header under a program path"
  "app/main.cpp: #include \"tests/users/user_database.h\" (the program includes a test header)"
  "tests/addresses/test_ad.cpp: #include \"tests/app/app_fixture.h\""
  "tests/extra/: a test folder at no layer"
  "library core links users"
  "library dategadgets links core (platform only)"
  "CMakeLists.txt links a group"
  "app/later.cpp: QTimer::singleShot ( 0, qApp, work) (work handed on past the GUI layer"
  "core/later.cpp: QObject::connect(a, &A::done, b, &B::go, Qt::BlockingQueuedConnection) (work handed on past"
  "widgets/later.cpp: QMetaObject::invokeMethod(qApp, work) (work handed on past"
  "liborvane_app.a(later.cc): calls QTimer::singleShotImpl(int, Qt::TimerType, QObject const*, QtPrivate::QSlotObjectBase*) (work handed on past"
  "liborvane_platform.a(imap.cpp): calls QCoreApplication::postEvent(QObject*, QEvent*, int) (work handed on past")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${_tree} -DLINK_GRAPH=${_tree}/link_graph.txt
                        -DLIBRARY_DIR=${_tree}/lib -DNM=${NM} -P ${SOURCE_DIR}/tools/check_layers.cmake
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
set(_missed "")
foreach(_fault ${_expected})
  string(FIND "${_out}" "${_fault}" _at)
  if(_at EQUAL -1)
    string(APPEND _missed "  ${_fault}\n")
  endif()
endforeach()
# What no rule forbids stays unreported: a header's own folder, a lower layer, a test header by its path,
# a timer that waits, the GUI layer's own queued call, a test's.
foreach(_allowed "widgets/db2list.h:" "library widgets links core" "tests/users/user_database.h:" "users/timer.cpp:"
                 "platform/gui/gui_later.cpp:" "tests/core/test_later.cpp:" "(gui_later.cpp)")
  string(FIND "${_out}" "${_allowed}" _at)
  if(NOT _at EQUAL -1)
    string(APPEND _missed "  reported although allowed: ${_allowed}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${_tree})
if(_result EQUAL 0 OR _missed)
  message(FATAL_ERROR "The layer check misses broken rules:\n${_missed}\nIts output:\n${_out}")
endif()
message(STATUS "The layer check names every broken rule.")
