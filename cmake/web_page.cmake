# The browser build's page: skybus.js + skybus.wasm, the game's data in two parts (skybus.data: what
# the loading screens need and the UI fonts, fetched before the game starts; skybus-rest.data: the
# rest of assets/, fetched while the loading screen shows, web/pack_data.py and web/pre.js), our own
# index.html, the web-app manifest, the offline cache and the icon.
set(_web "${CMAKE_SOURCE_DIR}/web")
set(_font_dir /usr/share/fonts/truetype/dejavu) # where the game looks for them, in the page too
file(GLOB_RECURSE _assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
# The UI fonts cut down to the characters the UI draws (the ranges in engine/render/ui_painter.cpp:
# keep the two the same) and without hinting, which the UI's rasteriser does not read: 2 x 0.3 MB
# less to download, the same letters. Debian's fontTools does it; without it the whole fonts go.
set(_fonts "${_font_dir}/DejaVuSans.ttf" "${_font_dir}/DejaVuSans-Bold.ttf")
execute_process(COMMAND /usr/bin/python3 -c "import fontTools.subset" RESULT_VARIABLE _no_subset OUTPUT_QUIET ERROR_QUIET)
if(_no_subset EQUAL 0)
  set(_fonts "")
  foreach(f DejaVuSans DejaVuSans-Bold)
    set(_out "${CMAKE_BINARY_DIR}/fonts/${f}.ttf")
    add_custom_command(OUTPUT "${_out}" COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/fonts"
      COMMAND /usr/bin/python3 -m fontTools.subset "${_font_dir}/${f}.ttf" --unicodes=U+0020-00FF,U+2010-2027
              --no-hinting --drop-tables+=FFTM "--output-file=${_out}"
      DEPENDS "${_font_dir}/${f}.ttf" VERBATIM)
    list(APPEND _fonts "${_out}")
  endforeach()
  add_custom_target(web_fonts DEPENDS ${_fonts})
  add_dependencies(skybus web_fonts)
endif()
list(GET _fonts 0 _font_regular)
list(GET _fonts 1 _font_bold)
set_target_properties(skybus PROPERTIES SUFFIX ".js" LINK_DEPENDS "${_web}/pre.js")
target_sources(skybus PRIVATE "${_web}/stb_image_write.cpp")
target_link_options(
  skybus PRIVATE
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sFULL_ES3
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864 # grows as a level needs it (docs/performance.md: the peak)
  -sMAXIMUM_MEMORY=536870912 # never past what a phone browser gives one page
  -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  # SDL's audio calls it; a self-built SDL does not bring it along.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library_funcs.json" # names with "$": kept out of the shell
  "SHELL:--pre-js ${_web}/pre.js")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_data "${CMAKE_BINARY_DIR}/skybus.data" "${CMAKE_BINARY_DIR}/skybus-rest.data")
add_custom_command(
  OUTPUT ${_data}
  COMMAND ${Python3_EXECUTABLE} "${_web}/pack_data.py" "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_BINARY_DIR}"
          "${_font_regular}@${_font_dir}/DejaVuSans.ttf" "${_font_bold}@${_font_dir}/DejaVuSans-Bold.ttf"
  DEPENDS "${_web}/pack_data.py" ${_assets} ${_fonts}
  COMMENT "Packing the game's data (the loading screens' part and the rest)" VERBATIM)
# The page's files, then pre-compressed copies of every file the page loads (FILE.gz always, FILE.br
# where the machine has Brotli), which the server sends to a browser that accepts them
# (tests/web/serve.py); the page learns the sizes for its progress bar.
set(_page_files index.html manifest.webmanifest offline.js icon.svg)
set(_copies "")
set(_page_sources "")
foreach(f ${_page_files})
  list(APPEND _copies COMMAND ${CMAKE_COMMAND} -E copy "${_web}/${f}" "${CMAKE_BINARY_DIR}/${f}")
  list(APPEND _page_sources "${_web}/${f}")
endforeach()
set(_stamp "${CMAKE_BINARY_DIR}/web_files.stamp")
add_custom_command(
  OUTPUT "${_stamp}"
  ${_copies}
  COMMAND ${Python3_EXECUTABLE} "${_web}/compress.py" "${CMAKE_BINARY_DIR}" skybus.js skybus.wasm skybus.data
          skybus-rest.data ${_page_files}
  COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
  DEPENDS skybus ${_data} ${_page_sources} "${_web}/compress.py"
  COMMENT "Compressing the page's files" VERBATIM)
add_custom_target(web_files ALL DEPENDS "${_stamp}")
set_source_files_properties("${_web}/stb_image_write.cpp" PROPERTIES COMPILE_OPTIONS -w)

# Code that runs once or seldom (start-up, reading scenes and settings, the type registrations, the
# store, the bot and replays, screenshots) is compiled for size: every player downloads it, and it
# is not in the frame. The frame's code (the components' updates, physics, traffic, drawing, the
# UI) keeps the build's own optimisation.
file(GLOB _cold CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/autoplay/*.cpp" "${CMAKE_SOURCE_DIR}/engine/*/*_types.cpp"
     "${CMAKE_SOURCE_DIR}/*/register_*.cpp" "${CMAKE_SOURCE_DIR}/engine/store/*.cpp")
list(APPEND _cold "${CMAKE_SOURCE_DIR}/app/headless.cpp" "${CMAKE_SOURCE_DIR}/app/main.cpp"
     "${CMAKE_SOURCE_DIR}/app/options.cpp" "${CMAKE_SOURCE_DIR}/app/replay.cpp"
     "${CMAKE_SOURCE_DIR}/app/scenario_bridge.cpp" "${CMAKE_SOURCE_DIR}/app/window_panels.cpp"
     "${CMAKE_SOURCE_DIR}/engine/core/json_file.cpp" "${CMAKE_SOURCE_DIR}/engine/core/scene_loader.cpp"
     "${CMAKE_SOURCE_DIR}/engine/core/codec.cpp" "${CMAKE_SOURCE_DIR}/engine/core/build_list.cpp"
     "${CMAKE_SOURCE_DIR}/engine/core/registry.cpp" "${_web}/stb_image_write.cpp")
set_property(SOURCE ${_cold} APPEND PROPERTY COMPILE_OPTIONS -Oz)
