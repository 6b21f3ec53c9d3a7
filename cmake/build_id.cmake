# build_id.cmake — writes the header naming this build, which --version prints; run at every build:
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../build_id.h -DVERSION=1.0 -P build_id.cmake
# The build is git's name for the checkout ("a1b2c3d4e5f6", "-dirty" with changes not committed)
# and its commit's day. A tarball made by git archive has both in cmake/archived_build.txt (git
# fills its placeholder in: .gitattributes); a copy without either says "unknown".
cmake_minimum_required(VERSION 3.25)

set(build "")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  # Only reads: no index refresh, so a build never holds git's lock while someone commits.
  set(ENV{GIT_OPTIONAL_LOCKS} 0)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%cs
                  OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND id)
    set(build "${id}, ${day}")
  endif()
endif()
if(NOT build AND EXISTS "${SOURCE_DIR}/cmake/archived_build.txt")
  file(READ "${SOURCE_DIR}/cmake/archived_build.txt" archived)
  string(STRIP "${archived}" archived)
  # Anywhere but in git archive's output the file holds its placeholder, not a build.
  if(archived AND NOT archived MATCHES "Format:")
    set(build "${archived}")
  endif()
endif()
if(NOT build)
  set(build "unknown")
endif()

set(text "// Written by cmake/build_id.cmake.\n#define MOONLIT_VERSION \"${VERSION}\"\n#define MOONLIT_BUILD \"${build}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
# Rewritten only when it changes: an unchanged build compiles nothing again.
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
