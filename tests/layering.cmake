# Each library includes only the libraries below it: a feature never reaches
# into the frame or into another feature, the kit never into either, and
# the data layer and the feature stores include nothing from Qt Gui or
# Qt Widgets. Only the backend files name a backend.
# Run: cmake -DSRC=<src folder> -DQT_HEADERS=<Qt's include folder> -P layering.cmake
cmake_minimum_required(VERSION 3.24)

# A library is named by its folder below src/.
set(base data)
set(allowed_data ${base})
set(allowed_images images)
set(allowed_rtf rtf images)
set(allowed_desktop ${base} desktop)
set(allowed_controls ${allowed_desktop} images rtf controls)
set(allowed_login ${allowed_desktop} login)
set(allowed_kit ${allowed_controls} kit)
set(features reminders diaries organizers safe tools)
set(stores reminders/store diaries/store organizers/store safe/store)
foreach(feature ${features})
    set(allowed_${feature} ${allowed_kit} ${feature})
    if(feature STREQUAL "tools")
        continue()
    endif()
    set(allowed_${feature}/store ${base} ${feature}/store)
    list(APPEND allowed_${feature} ${feature}/store)
endforeach()
# The diaries as a book: pages laid out with Qt Gui, for a window or the
# command line, never with widgets.
set(allowed_diaries/export ${base} images rtf diaries/store diaries/export)
list(APPEND allowed_diaries diaries/export)
# Calendars, contacts, the vault and other diaries in the desktop's
# formats: on the stores, for the feature windows and the command line.
set(allowed_exchange ${base} images rtf ${stores} exchange)
foreach(feature reminders diaries organizers safe)
    list(APPEND allowed_${feature} exchange)
endforeach()
set(allowed_shell ${allowed_kit} shell)
set(libraries data images rtf desktop controls login kit ${stores} diaries/export exchange ${features}
    shell)
# Folders whose code must run without a display.
set(widget_free data ${stores})
# Folders that may draw (Qt Gui) but hold no widgets.
set(gui_only rtf images diaries/export exchange)

file(GLOB gui_headers RELATIVE "${QT_HEADERS}/QtGui" "${QT_HEADERS}/QtGui/Q*")
file(GLOB widget_headers RELATIVE "${QT_HEADERS}/QtWidgets" "${QT_HEADERS}/QtWidgets/Q*")
if(NOT gui_headers OR NOT widget_headers)
    message(FATAL_ERROR "No Qt Gui or Widgets headers under '${QT_HEADERS}'")
endif()

# The two backends behind the data layer's Database: only these files name
# a backend's class or include its header; everything else asks the
# Database (or what it makes) and never which backend it is.
set(backend_files
    data/Database.cpp data/SqliteDatabase.h data/SqliteBackup.cpp data/SqliteSchema.cpp
    data/SqliteSearch.cpp
    data/PgDatabase.cpp data/PgDatabase.h data/PgBackup.cpp data/PgSchema.cpp
    data/PgSearch.cpp)
foreach(file ${backend_files})
    if(NOT EXISTS "${SRC}/${file}")
        message(FATAL_ERROR "The backend file '${file}' is gone; update the list")
    endif()
endforeach()

set(faults "")
file(GLOB_RECURSE everything RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
if(NOT everything)
    message(FATAL_ERROR "No sources under '${SRC}'")
endif()
foreach(source ${everything})
    get_filename_component(lib "${source}" DIRECTORY)
    if(NOT source IN_LIST backend_files)
        file(STRINGS "${SRC}/${source}" named REGEX "PgDatabase|SqliteDatabase|Backend::")
        foreach(line ${named})
            string(STRIP "${line}" line)
            list(APPEND faults "${source}: ${line} (only the backend files name a backend)")
        endforeach()
    endif()
    if(lib STREQUAL "app")
        continue()
    endif()
    if(NOT lib IN_LIST libraries)
        list(APPEND faults "${source}: a folder without a place in the layers")
        continue()
    endif()
    file(STRINGS "${SRC}/${source}" includes REGEX "^#include [\"<]")
    foreach(line ${includes})
        if(line MATCHES "^#include \"(.+)/[^/]+\"")
            set(used "${CMAKE_MATCH_1}")
            if(NOT used IN_LIST allowed_${lib})
                list(APPEND faults "${source}: ${line}")
            endif()
        elseif(lib IN_LIST widget_free AND line MATCHES "^#include <(Qt(Gui|Widgets)/)?([A-Za-z]+)>")
            set(header "${CMAKE_MATCH_3}")
            if(CMAKE_MATCH_1 OR header IN_LIST gui_headers OR header IN_LIST widget_headers)
                list(APPEND faults "${source}: ${line} (no Gui or Widgets here)")
            endif()
        elseif(lib IN_LIST gui_only AND line MATCHES "^#include <(QtWidgets/)?([A-Za-z]+)>")
            if(CMAKE_MATCH_1 OR CMAKE_MATCH_2 IN_LIST widget_headers)
                list(APPEND faults "${source}: ${line} (no Widgets here)")
            endif()
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Includes across the layers, or a backend named outside its own "
                        "files:\n${text}")
endif()
