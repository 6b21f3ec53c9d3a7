# Runs cmake/build_id.cmake on copies of the source that are no git checkout: one with the
# placeholder git archive fills in (any copy but git archive's) says "unknown", one with it filled
# in names that build.
cmake_minimum_required(VERSION 3.25)
set(placeholder_expected "unknown")
set(filled_expected "0123456789ab, 2027-01-05")
foreach(copy placeholder filled)
  set(dir "${WORK}/${copy}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}/cmake")
  if(copy STREQUAL "placeholder")
    file(COPY "${SOURCE_DIR}/cmake/archived_build.txt" DESTINATION "${dir}/cmake")
  else()
    file(WRITE "${dir}/cmake/archived_build.txt" "${filled_expected}\n")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${dir} -DOUTPUT=${dir}/build_id.h -DVERSION=9.8
                          -P "${SOURCE_DIR}/cmake/build_id.cmake"
                  RESULT_VARIABLE failed)
  file(READ "${dir}/build_id.h" header)
  set(wanted "#define MOONLIT_VERSION \"9.8\"\n#define MOONLIT_BUILD \"${${copy}_expected}\"\n")
  string(FIND "${header}" "${wanted}" at)
  if(failed OR at LESS 0)
    message(FATAL_ERROR "a copy with the ${copy}: wanted\n${wanted}got\n${header}")
  endif()
  message(STATUS "a copy with the ${copy}: ${${copy}_expected}")
endforeach()
