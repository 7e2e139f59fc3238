# One target that every library, program, test and benchmark links: the
# language level, the warnings and Qt's strict defines live here and nowhere
# else.
add_library(nookwell_settings INTERFACE)
add_library(nookwell::settings ALIAS nookwell_settings)

target_compile_features(nookwell_settings INTERFACE cxx_std_20)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(nookwell_settings INTERFACE -Wall -Wextra -Wpedantic)
endif()

target_compile_definitions(nookwell_settings INTERFACE
    # Text is never converted to or from bytes behind our back.
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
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
