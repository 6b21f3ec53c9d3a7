# libdeflate from its source tree: the tree's own CMake build where it has one (1.15 and later),
# else its library sources compiled here (1.14, Debian 12's, builds with a plain Makefile).
if(EXISTS "${dir}/CMakeLists.txt")
  set(LIBDEFLATE_BUILD_SHARED_LIB OFF)
  set(LIBDEFLATE_BUILD_GZIP OFF)
  add_subdirectory("${dir}" "${CMAKE_BINARY_DIR}/deps/${name}" EXCLUDE_FROM_ALL)
else()
  file(GLOB moonlit_deflate_sources "${dir}/lib/*.c" "${dir}/lib/*/cpu_features.c")
  add_library(moonlit_deflate STATIC ${moonlit_deflate_sources})
  target_include_directories(moonlit_deflate SYSTEM PUBLIC "${dir}")
  set_target_properties(moonlit_deflate PROPERTIES C_VISIBILITY_PRESET hidden)
endif()
