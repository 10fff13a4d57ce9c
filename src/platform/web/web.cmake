# The web build's libraries and page, for tools/web. GAME_WEB_PREFIX holds what tools/web built
# with emscripten from Debian's source packages: SQLite, libsodium, FreeType, SDL2, SDL2_ttf,
# SDL2_mixer (WAV only),
# and the header-only JSON and stb headers.
set(prefix ${GAME_WEB_PREFIX})
if(NOT prefix)
  message(FATAL_ERROR "GAME_WEB_PREFIX is not set: build the web page with tools/web")
endif()

function(web_library name)
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
                                           INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
web_library(PkgConfig::SQLITE ${prefix}/lib/libsqlite3.a)
web_library(PkgConfig::SODIUM ${prefix}/lib/libsodium.a)
web_library(PkgConfig::SDL2 ${prefix}/lib/libSDL2_ttf.a ${prefix}/lib/libSDL2.a
            ${prefix}/lib/libfreetype.a)
web_library(PkgConfig::SDL2_MIXER ${prefix}/lib/libSDL2_mixer.a ${prefix}/lib/libSDL2.a)
set_property(TARGET PkgConfig::SDL2_MIXER APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                                                          "${prefix}/include/SDL2")
set_property(TARGET PkgConfig::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                                                    "${prefix}/include/SDL2")
web_library(OpenGL::GL)
web_library(OpenGL::EGL)
web_library(Threads::Threads)
web_library(nlohmann_json::nlohmann_json)
set(GAME_STB_INCLUDE_DIR ${prefix}/include/stb)

# C++ exceptions are caught (bad data and bad flags are reported through them).
add_compile_options(-fexceptions)
# The coroutine names come from the Coroutines TS there (platform/core/coroutine_compat.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(game_web_page target)
  set(web ${CMAKE_SOURCE_DIR}/src/platform/web)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 -sEXIT_RUNTIME=1
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sFORCE_FILESYSTEM=1 -lidbfs.js
    # In a response file, as CMake would mangle their '$' and '*' on the command line:
    # - the two library functions SDL's audio calls from its own JavaScript, which the linker
    #   does not see;
    # - asyncify for the frame loop's wait for the next animation frame (engine::RunFrames), on
    #   the functions that are on the stack while it waits and no others.
    "@${web}/link_flags.rsp"
    "SHELL:--pre-js ${web}/page.js" "SHELL:--js-library ${web}/library.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${web}/page.js ${web}/link_flags.rsp
                                                          ${web}/library.js)
endfunction()
