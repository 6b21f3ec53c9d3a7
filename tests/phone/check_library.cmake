# What the phone's libmain.so must be: run as
#   cmake -DLIBRARY=libmain.so -DNM=nm -DREADELF=readelf -P check_library.cmake
# It exports SDL_main (SDL's activity calls it), JNI_OnLoad and the host's callCppMethod entry
# (the JVM looks them up) and nothing of its own besides; it links SDL2; and it carries nothing
# of the tests or the desktop program.
foreach(tool NM READELF LIBRARY)
  if(NOT ${tool})
    message(FATAL_ERROR "check_library: ${tool} not given")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE exported RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "check_library: ${NM} -D failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${exported}")
set(names "")
foreach(line IN LISTS lines)
  # "address type name"; the version node the script defines is no symbol of ours.
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  if(NOT name MATCHES "^(_init|_fini|__bss_start|_edata|_end)$" AND NOT line MATCHES " A ")
    list(APPEND names "${name}")
  endif()
endforeach()
list(SORT names)
set(expected JNI_OnLoad JNI_OnUnload Java_org_moonlit_styleshow_AppActivity_callCppMethod SDL_main)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "check_library: exports are [${names}], want [${expected}]")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "NEEDED[^\n]*libSDL2")
  message(FATAL_ERROR "check_library: libSDL2 is not among the libraries it needs:\n${dynamic}")
endif()
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE imported)
if(NOT imported MATCHES "SDL_CreateWindow" OR NOT imported MATCHES "IMG_Load" OR
   NOT imported MATCHES "TTF_OpenFont" OR NOT imported MATCHES "Mix_OpenAudio")
  message(FATAL_ERROR "check_library: it does not call into SDL2, SDL2_image, SDL2_ttf and SDL2_mixer")
endif()

# Every symbol it carries, exported or not.
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE all RESULT_VARIABLE failed)
if(failed OR all STREQUAL "")
  message(FATAL_ERROR "check_library: ${NM} found no symbol table in ${LIBRARY}")
endif()
foreach(pattern "testing::" "gtest" "benchmark::" "resetGameForTest" "eng::NullRenderBackend"
                "eng::NullAudioBackend" "DesktopHost" "HostCards" "DevTools" "ImGui" "runLive"
                "parseScript" "JNI_CreateJavaVM")
  string(FIND "${all}" "${pattern}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "check_library: ${LIBRARY} carries ${pattern}")
  endif()
endforeach()
message(STATUS "check_library: ${LIBRARY} exports [${names}], links SDL2, carries no test or desktop code")
