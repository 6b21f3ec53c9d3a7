# SQLite from its amalgamation (sqlite3.c and sqlite3.h, as SQLite's own archive of it holds them;
# scripts/fetch-sources makes one from Debian's full tree).
if(NOT EXISTS "${dir}/sqlite3.c" OR NOT EXISTS "${dir}/sqlite3.h")
  message(FATAL_ERROR "MOONLIT_SQLITE3_SOURCE_DIR: no sqlite3.c and sqlite3.h in ${dir}")
endif()
add_library(moonlit_sqlite3 STATIC "${dir}/sqlite3.c")
target_include_directories(moonlit_sqlite3 SYSTEM PUBLIC "${dir}")
# The store is opened on a thread of its own; nothing loads extensions.
target_compile_definitions(moonlit_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
set_target_properties(moonlit_sqlite3 PROPERTIES C_VISIBILITY_PRESET hidden)
target_link_libraries(moonlit_sqlite3 PUBLIC Threads::Threads)
find_library(MOONLIT_LIBM m)
if(MOONLIT_LIBM)
  target_link_libraries(moonlit_sqlite3 PUBLIC ${MOONLIT_LIBM})
endif()
