# One target that every library, program, test and benchmark links: the
# language level, the warnings and Qt's strict defines live here and nowhere
# else.
add_library(nookwell_settings INTERFACE)
add_library(nookwell::settings ALIAS nookwell_settings)

# The language level, here and nowhere else: plain C++20, no GNU dialect.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_features(nookwell_settings INTERFACE cxx_std_20)

option(NOOKWELL_WERROR "Treat compiler warnings as errors (CI builds so)" OFF)
set(NOOKWELL_SANITIZE "" CACHE STRING
    "Build with these sanitizers, e.g. address,undefined (the sanitized test run)")

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(nookwell_settings INTERFACE
        -Wall -Wextra -Wpedantic
        -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor -Wcast-qual -Wshadow)
    if(NOOKWELL_WERROR)
        target_compile_options(nookwell_settings INTERFACE -Werror)
    endif()
    if(NOOKWELL_SANITIZE)
        # Any finding ends the test, so a sanitizer report is a failure.
        set(sanitize -fsanitize=${NOOKWELL_SANITIZE} -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
        target_compile_options(nookwell_settings INTERFACE ${sanitize})
        target_link_options(nookwell_settings INTERFACE ${sanitize})
    endif()
endif()

target_compile_definitions(nookwell_settings INTERFACE
    # Text is never converted to or from bytes behind our back.
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    # A connection to a lambda names the object whose life bounds it.
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
)

# A library of ours: sources listed by the caller, so a new file is a
# visible change. LINKS are public (the library exposes them in its
# headers), PRIVATE_LINKS are only used inside.
function(nookwell_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
    add_library(nookwell_${name} STATIC ${ARG_SOURCES})
    add_library(nookwell::${name} ALIAS nookwell_${name})
    target_include_directories(nookwell_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(nookwell_${name}
        PUBLIC nookwell::settings ${ARG_LINKS}
        PRIVATE ${ARG_PRIVATE_LINKS})
endfunction()
