# The libraries the engine and its SDL backend link, each under one name (moonlit::sdl2,
# moonlit::sdl2_image, moonlit::sdl2_ttf, moonlit::sdl2_mixer, moonlit::png, moonlit::deflate,
# moonlit::sqlite3, moonlit::tinyxml2, and moonlit::webp where there is one), wherever it comes
# from. In this order:
#
#   1. a source tree named by MOONLIT_<NAME>_SOURCE_DIR, built here as part of this project (a
#      phone's build makes SDL2 and its libraries from their sources, as SDL's phone project does;
#      scripts/fetch-sources fetches Debian's trees and writes the cache entries for them);
#   2. a target a parent project made already (a phone project whose own CMakeLists added the
#      trees before this one);
#   3. pkg-config (SQLite: CMake's own module), as on a desktop.
#
# Trees built here are shared libraries where MOONLIT_DEPS_SHARED is on (the phone's activity
# loads SDL2, SDL2_image, SDL2_mixer and SDL2_ttf by name), static ones otherwise.
find_package(PkgConfig)
option(MOONLIT_DEPS_SHARED "Build the libraries made from source trees as shared libraries" ON)

# moonlit_dependency(NAME [PKG module...] [TARGETS target...] [SCRIPT file] [FIND package target])
#   PKG      pkg-config modules, all of them needed
#   TARGETS  the targets a tree (or a parent project) makes, the first that exists wins
#   SCRIPT   for a tree without a CMake build of its own: a file here that makes one of TARGETS
#            from MOONLIT_<NAME>_SOURCE_DIR
#   FIND     a CMake find module to use instead of pkg-config, and the target it makes
function(moonlit_dependency name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCRIPT" "PKG;TARGETS;FIND")
  string(TOUPPER "${name}" upper)
  set(source_var MOONLIT_${upper}_SOURCE_DIR)
  set(${source_var} "" CACHE PATH "Source tree of ${name} to build here (empty: the system's)")
  set(dir "${${source_var}}")
  if(dir)
    if(NOT EXISTS "${dir}")
      message(FATAL_ERROR "${source_var}: no source tree at ${dir}")
    endif()
    if(arg_SCRIPT)
      include("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${arg_SCRIPT}")
    else()
      add_subdirectory("${dir}" "${CMAKE_BINARY_DIR}/deps/${name}" EXCLUDE_FROM_ALL)
    endif()
  endif()
  set(found "")
  foreach(t IN LISTS arg_TARGETS)
    if(TARGET ${t})
      set(found ${t})
      break()
    endif()
  endforeach()
  if(dir AND NOT found)
    message(FATAL_ERROR "${source_var}: the tree at ${dir} made none of ${arg_TARGETS}")
  endif()
  if(NOT found AND arg_FIND)
    list(GET arg_FIND 0 package)
    list(GET arg_FIND 1 found)
    find_package(${package} REQUIRED)
  elseif(NOT found)
    if(NOT PKG_CONFIG_FOUND)
      message(FATAL_ERROR "${name}: no pkg-config here; name its source tree with ${source_var}")
    endif()
    pkg_check_modules(MOONLIT_PKG_${upper} REQUIRED IMPORTED_TARGET GLOBAL ${arg_PKG})
    set(found PkgConfig::MOONLIT_PKG_${upper})
  endif()
  add_library(moonlit::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(moonlit::${name} INTERFACE ${found})
  # A tree whose target names no headers (libpng's) is used from its folder and its build's,
  # where its generated configuration header lands; never the system's headers of another release.
  if(dir)
    get_target_property(headers ${found} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT headers)
      target_include_directories(moonlit::${name} SYSTEM INTERFACE "${dir}" "${CMAKE_BINARY_DIR}/deps/${name}")
    endif()
  endif()
  if(dir)
    message(STATUS "${name}: ${found}, built from ${dir}")
  endif()
endfunction()

function(moonlit_find_dependencies)
  # What the trees build when they are built here: the library only (no tests, samples, tools or
  # installs), and no formats or codecs the game does not use (PNG pictures, MP3 and WAVE sounds,
  # one TrueType font), so none of their optional libraries is needed.
  set(moonlit_tree_settings
    # SDL2
    SDL_TEST=OFF SDL_TESTS=OFF SDL2_DISABLE_INSTALL=ON SDL2_DISABLE_UNINSTALL=ON
    # SDL2_image: PNG through its own stb_image; it needs no libpng of its own
    SDL2IMAGE_INSTALL=OFF SDL2IMAGE_SAMPLES=OFF SDL2IMAGE_TESTS=OFF SDL2IMAGE_DEPS_SHARED=OFF
    SDL2IMAGE_BACKEND_STB=ON SDL2IMAGE_AVIF=OFF SDL2IMAGE_BMP=OFF SDL2IMAGE_GIF=OFF SDL2IMAGE_JPG=OFF
    SDL2IMAGE_JXL=OFF SDL2IMAGE_LBM=OFF SDL2IMAGE_PCX=OFF SDL2IMAGE_PNG=ON SDL2IMAGE_PNM=OFF
    SDL2IMAGE_QOI=OFF SDL2IMAGE_SVG=OFF SDL2IMAGE_TGA=OFF SDL2IMAGE_TIF=OFF SDL2IMAGE_WEBP=OFF
    SDL2IMAGE_XCF=OFF SDL2IMAGE_XPM=OFF SDL2IMAGE_XV=OFF
    # SDL2_ttf: FreeType from the tree's external/freetype, as its release archives carry it
    SDL2TTF_INSTALL=OFF SDL2TTF_SAMPLES=OFF SDL2TTF_VENDORED=ON SDL2TTF_HARFBUZZ=OFF
    # SDL2_mixer: MP3 through its own dr_mp3, WAVE built in
    SDL2MIXER_INSTALL=OFF SDL2MIXER_SAMPLES=OFF SDL2MIXER_DEPS_SHARED=OFF SDL2MIXER_CMD=OFF
    SDL2MIXER_FLAC=OFF SDL2MIXER_MOD=OFF SDL2MIXER_MIDI=OFF SDL2MIXER_OPUS=OFF SDL2MIXER_VORBIS=
    SDL2MIXER_MP3=ON SDL2MIXER_MP3_DRMP3=ON SDL2MIXER_MP3_MPG123=OFF SDL2MIXER_WAVE=ON
    # libpng against the system's zlib (the phone kit has one)
    PNG_TESTS=OFF PNG_EXECUTABLES=OFF PNG_FRAMEWORK=OFF
    # tinyxml2
    tinyxml2_BUILD_TESTING=OFF)
  if(MOONLIT_DEPS_SHARED)
    list(APPEND moonlit_tree_settings SDL_SHARED=ON SDL_STATIC=OFF)
  else()
    list(APPEND moonlit_tree_settings SDL_SHARED=OFF SDL_STATIC=ON)
  endif()
  # libpng goes into the engine, and so into our own library, wherever it is built here.
  list(APPEND moonlit_tree_settings PNG_SHARED=OFF PNG_STATIC=ON)
  # Plain variables of this function, so only the trees see them; a cache entry of the caller's
  # (-D) wins. The trees' option() and set(CACHE) calls keep a plain variable as it is.
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(CMAKE_POLICY_DEFAULT_CMP0126 NEW)
  foreach(setting IN LISTS moonlit_tree_settings)
    string(FIND "${setting}" "=" at)
    string(SUBSTRING "${setting}" 0 ${at} key)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${setting}" ${at} -1 value)
    if(NOT DEFINED CACHE{${key}})
      set(${key} "${value}")
    endif()
  endforeach()

  # The trees' own option() calls read BUILD_SHARED_LIBS too.
  set(BUILD_SHARED_LIBS ${MOONLIT_DEPS_SHARED})
  moonlit_dependency(sdl2 PKG sdl2 TARGETS SDL2::SDL2 SDL2::SDL2-static)
  moonlit_dependency(sdl2_image PKG SDL2_image TARGETS SDL2_image::SDL2_image SDL2_image::SDL2_image-static)
  moonlit_dependency(sdl2_ttf PKG SDL2_ttf TARGETS SDL2_ttf::SDL2_ttf SDL2_ttf::SDL2_ttf-static)
  moonlit_dependency(sdl2_mixer PKG SDL2_mixer TARGETS SDL2_mixer::SDL2_mixer SDL2_mixer::SDL2_mixer-static)
  # Linked into our own libraries, so static wherever they are built here.
  set(BUILD_SHARED_LIBS OFF)
  moonlit_dependency(png PKG libpng TARGETS png_static png)
  moonlit_dependency(deflate PKG libdeflate TARGETS libdeflate::libdeflate_static moonlit_deflate
                     SCRIPT sources/libdeflate.cmake)
  moonlit_dependency(sqlite3 TARGETS moonlit_sqlite3 SCRIPT sources/sqlite3.cmake
                     FIND SQLite3 SQLite::SQLite3)
  moonlit_dependency(tinyxml2 PKG tinyxml2 TARGETS tinyxml2::tinyxml2 tinyxml2)
  # libwebp's decoder (the browser build's own, or Debian's libwebp): the browser's packages carry
  # their pictures as lossless WebP, so that build needs it. Elsewhere it is used where it is
  # installed, so the desktop's tests read WebP too; a phone build has no use for it.
  if(PKG_CONFIG_FOUND AND NOT MOONLIT_PHONE)
    pkg_search_module(MOONLIT_PKG_WEBP IMPORTED_TARGET GLOBAL libwebpdecoder libwebp)
  endif()
  if(MOONLIT_PKG_WEBP_FOUND)
    add_library(moonlit::webp INTERFACE IMPORTED GLOBAL)
    target_link_libraries(moonlit::webp INTERFACE PkgConfig::MOONLIT_PKG_WEBP)
  elseif(MOONLIT_WEB)
    message(FATAL_ERROR "webp: no libwebpdecoder for the browser build (scripts/web-build makes one)")
  endif()
endfunction()
moonlit_find_dependencies()
