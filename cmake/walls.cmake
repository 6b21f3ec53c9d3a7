# Walls between the floors (docs/ARCHITECTURE.md). A floor's include path holds only its own
# folder and the floors it may use; two more things make that hold:
#   - the headers of the libraries a floor may not use sit in the system folders every compile
#     sees, so each walled floor gets, first on its include path, a folder of stand-ins with the
#     same names, each of which stops the compile with an #error naming the wall;
#   - every compile of a floor runs through cmake/include_wall, which fails it when a file of the
#     project was reached by climbing out of a folder ("../") or from outside the include path.
# tests/layering/ proves each wall with a file the compiler must refuse.

# The libraries a floor may be walled off from: name, then its headers as a file names them
# (patterns, matched in the compiler's own include folders).
set(moonlit_wall_libraries
  "SDL2|SDL2/*.h"
  "SQLite|sqlite3.h;sqlite3ext.h"
  "tinyxml2|tinyxml2.h"
  "libpng|png.h;pngconf.h;pnglibconf.h"
  "libdeflate|libdeflate.h"
  "libwebp|webp/*.h"
  "Dear ImGui|imgui/*.h")

# The headers of one library as a floor would name them, from the folders every compile searches.
function(moonlit_wall_headers out patterns)
  set(headers)
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    foreach(pattern IN LISTS patterns)
      file(GLOB names RELATIVE ${dir} ${dir}/${pattern})
      list(APPEND headers ${names})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# moonlit_floor(TARGET NAME "the game core" MAY "the engine API" [USES LIBRARY...])
# Walls TARGET's compiles off every library of the table above but those it USES.
function(moonlit_floor target)
  cmake_parse_arguments(F "" "NAME;MAY" "USES" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/walls/${target})
  set(wall "${F_NAME} (${target})")
  set(made)
  foreach(row IN LISTS moonlit_wall_libraries)
    string(REPLACE "|" ";" fields "${row}")
    list(POP_FRONT fields library)
    if(library IN_LIST F_USES)
      continue()
    endif()
    moonlit_wall_headers(headers "${fields}")
    foreach(header IN LISTS headers)
      file(CONFIGURE OUTPUT ${dir}/${header} CONTENT
"// A stand-in made by cmake/walls.cmake: ${F_NAME} does not use ${library}.
#error \"wall: ${wall} may include ${F_MAY}; ${header} is ${library}'s (docs/ARCHITECTURE.md, the floors)\"
")
      list(APPEND made ${dir}/${header})
    endforeach()
  endforeach()
  # Stand-ins of a library the floor has come to use since would wall it off still.
  file(GLOB_RECURSE stale ${dir}/*)
  if(made)
    list(REMOVE_ITEM stale ${made})
  endif()
  if(stale)
    file(REMOVE ${stale})
  endif()
  set_target_properties(${target} PROPERTIES MOONLIT_WALL_DIR ${dir} MOONLIT_WALL "${wall}")
  moonlit_walls_as(${target} ${target})
endfunction()

# Compiles TARGET behind the walls of the floor FLOOR (the floor itself, or a test file that
# must be refused as if it were one of the floor's).
function(moonlit_walls_as target floor)
  get_target_property(dir ${floor} MOONLIT_WALL_DIR)
  get_target_property(wall ${floor} MOONLIT_WALL)
  target_include_directories(${target} BEFORE PRIVATE ${dir})
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    ${PROJECT_SOURCE_DIR}/cmake/include_wall ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} "${wall}" --
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endfunction()
