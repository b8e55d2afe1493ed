# The browser build's dependencies, under the target names the desktop build finds on the system:
# SDL2 and Bullet built by scripts/web into SKYBUS_WEB_DEPS, the SQLite amalgamation and Dear
# ImGui compiled here from the sources scripts/web copied there, GLM, nlohmann-json and stb from
# Debian's headers through folders that hold only them. GL is WebGL 2 through emscripten's GLES 3.
if(NOT SKYBUS_WEB_DEPS OR NOT EXISTS "${SKYBUS_WEB_DEPS}/.done")
  message(FATAL_ERROR "SKYBUS_WEB_DEPS must name the folder scripts/web builds the dependencies into")
endif()
set(_deps "${SKYBUS_WEB_DEPS}")

# Header-only libraries, each through a folder of its own (never all of /usr/include).
set(_sysinc "${CMAKE_BINARY_DIR}/sysinc")
file(MAKE_DIRECTORY "${_sysinc}")
foreach(lib glm nlohmann)
  if(NOT EXISTS "${_sysinc}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${_sysinc}/${lib}" SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${_sysinc}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_sysinc}")

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${_deps}/include/SDL2")
target_link_libraries(SDL2::SDL2 INTERFACE "${_deps}/lib/libSDL2.a")

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_deps}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${_deps}/lib/libBulletDynamics.a"
                      "${_deps}/lib/libBulletCollision.a" "${_deps}/lib/libLinearMath.a")

# Third-party sources build without our warning flags.
add_library(web_sqlite STATIC "${_deps}/src/sqlite/sqlite3.c")
# The store runs a few statements per commit: SQLite is compiled for size (it is the largest part of
# the code every player downloads) and without what the store never calls (none of these changes
# the SQL grammar, which the amalgamation's parser is generated for).
target_compile_definitions(
  web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_PROGRESS_CALLBACK SQLITE_OMIT_SHARED_CACHE SQLITE_OMIT_DECLTYPE SQLITE_OMIT_JSON SQLITE_OMIT_UTF16
  SQLITE_OMIT_COMPLETE SQLITE_OMIT_GET_TABLE SQLITE_OMIT_TCL_VARIABLE SQLITE_OMIT_AUTHORIZATION
  SQLITE_OMIT_DESERIALIZE SQLITE_OMIT_COMPILEOPTION_DIAGS SQLITE_OMIT_TRACE SQLITE_UNTESTABLE SQLITE_MAX_EXPR_DEPTH=0)
target_compile_options(web_sqlite PRIVATE -w -Oz)
target_include_directories(web_sqlite SYSTEM INTERFACE "${_deps}/src/sqlite")
add_library(SQLite::SQLite3 ALIAS web_sqlite)

set(_imgui "${_deps}/src/imgui")
add_library(web_imgui STATIC "${_imgui}/imgui.cpp" "${_imgui}/imgui_draw.cpp" "${_imgui}/imgui_tables.cpp"
                             "${_imgui}/imgui_widgets.cpp" "${_imgui}/backends/imgui_impl_sdl.cpp"
                             "${_imgui}/backends/imgui_impl_opengl3.cpp")
target_compile_options(web_imgui PRIVATE -w)
# Without it this ImGui picks OpenGL ES 2 for emscripten.
target_compile_definitions(web_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_include_directories(web_imgui SYSTEM PUBLIC "${_imgui}")
target_link_libraries(web_imgui PUBLIC SDL2::SDL2)
add_library(PkgConfig::IMGUI ALIAS web_imgui)
# stb: its folder only; stb_image_write's code is compiled by the app (web/stb_impl.cpp).
target_include_directories(web_imgui SYSTEM PUBLIC /usr/include/stb)

# GL comes from emscripten itself.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)

# C++ exceptions as on the desktop (the loaders report bad data by throwing), as WebAssembly's own
# exceptions: the toolchain's older JavaScript ones send every call that may throw past a cleanup
# through a JavaScript trampoline, which cost the game's CPU frame about an eighth and the wasm
# 0.4 MB (every browser with wasm SIMD has them: Chrome 95, Firefox 100, Safari 15.2). This toolchain's
# coroutines are its experimental ones (engine/core/std_compat.h), which it calls deprecated.
# Clang reports private fields only some builds read (GCC, the desktop compiler, never does).
# The game's own code uses wasm's 128-bit SIMD where the compiler finds loops for it (the game's CPU
# frame about a tenth shorter; the browsers that run WebGL 2 on phones have it); it changes no
# result: nothing is built with fast-math, so a recording plays to the same state hash either way.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine -Wno-unused-private-field -msimd128)
add_link_options(-fwasm-exceptions)
