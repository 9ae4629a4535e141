# Only runtime/platform/ talks to the operating system, SDL, EGL or the browser (Emscripten): a
# program source elsewhere that includes one of their headers fails this test, with the file
# and the header named.
# Run as: cmake -DROOT=<source tree> -P SystemHeaders.cmake
set(system_header
    "unistd\\.h|fcntl\\.h|signal\\.h|csignal|spawn\\.h|poll\\.h|dirent\\.h|termios\\.h"
    "|pthread\\.h|dlfcn\\.h|sched\\.h|malloc\\.h|pwd\\.h|execinfo\\.h|sys/[^>]+|SDL[^>]*|EGL/[^>]+"
    "|emscripten[^>]*")
string(JOIN "" system_header ${system_header})
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${ROOT}/runtime/*.cpp ${ROOT}/runtime/*.h ${ROOT}/host/*.cpp ${ROOT}/host/*.h
     ${ROOT}/effects/*.cpp ${ROOT}/effects/*.h ${ROOT}/geometry/*.cpp ${ROOT}/geometry/*.h)
list(FILTER sources EXCLUDE REGEX "/runtime/platform/")
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${system_header})[>\"]")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${ROOT} ${source})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "system headers outside runtime/platform/:${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} program sources include no system header")
