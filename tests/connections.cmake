# Every connection to a lambda names the object whose life bounds it: a
# lambda connected bare outlives what it captures. Newer Qt refuses such a
# connect at compile time (QT_NO_CONTEXTLESS_CONNECT); this check does the
# same on the Qt the program is built with.
# Run: cmake -DTREE=<project folder> -P connections.cmake
cmake_minimum_required(VERSION 3.24)

file(GLOB_RECURSE sources "${TREE}/src/*.cpp" "${TREE}/src/*.h"
    "${TREE}/tests/*.cpp" "${TREE}/tests/*.h" "${TREE}/bench/*.cpp")
if(NOT sources)
    message(FATAL_ERROR "No sources under '${TREE}'")
endif()
set(faults "")
foreach(source ${sources})
    file(READ "${source}" text)
    # The signal, then the lambda at once: no receiver between them.
    string(REGEX MATCHALL "connect\\([^;{}]*&[A-Za-z0-9_]+::[A-Za-z0-9_:]+,[ \t\r\n]*\\["
        bare "${text}")
    foreach(hit ${bare})
        string(REGEX REPLACE "[ \t\r\n]+" " " hit "${hit}")
        list(APPEND faults "${source}: ${hit}")
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n" listed)
    message(FATAL_ERROR "Lambdas connected without a receiver:\n${listed}")
endif()
