# The web build (emcmake cmake): the program, the timeline and the runtime's platform-free
# parts compiled to WebAssembly over the fixed-function layer (runtime/glcompat/), with the
# browser's platform layer (runtime/platform/web/) and the web show (runtime/web/). Nothing
# is downloaded: no Emscripten port is used. What needs FreeType or libopenmpt comes made by
# the native build (tools/web): BRIMSEL_WEB_ASSETS holds fonts/font12.bin, fonts/font18.bin
# and music.ogg.
set(BRIMSEL_WEB_ASSETS "" CACHE PATH "the native build's assets for the page (tools/web)")
if(NOT EXISTS "${BRIMSEL_WEB_ASSETS}/fonts/font12.bin")
  message(FATAL_ERROR "BRIMSEL_WEB_ASSETS must name the folder tools/web fills")
endif()
if(NOT EXISTS /usr/include/stb/stb_image.h)
  message(FATAL_ERROR "the web build decodes pictures with stb_image (libstb-dev)")
endif()

set(web ${CMAKE_SOURCE_DIR}/runtime/platform/web)
file(GLOB BRIMSEL_GLCOMPAT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/runtime/glcompat/*.cpp)
if(NOT BRIMSEL_GLCOMPAT_SOURCES)
  message(FATAL_ERROR "the web build draws through runtime/glcompat/, which is missing")
endif()
add_library(brimsel_glcompat STATIC ${BRIMSEL_GLCOMPAT_SOURCES})
target_include_directories(brimsel_glcompat PUBLIC ${CMAKE_SOURCE_DIR}/runtime/glcompat/include
                           PRIVATE ${CMAKE_SOURCE_DIR}/runtime/glcompat)
target_compile_options(brimsel_glcompat PRIVATE ${BRIMSEL_WARNINGS})
target_compile_definitions(brimsel_glcompat PRIVATE GLCOMPAT_NO_MACROS)

file(GLOB_RECURSE BRIMSEL_PROGRAM_SOURCES CONFIGURE_DEPENDS
     geometry/*.cpp data/*.cpp effects/*.cpp)
file(GLOB BRIMSEL_TIMELINE_SOURCES CONFIGURE_DEPENDS runtime/timeline/*.cpp)
file(GLOB BRIMSEL_WEB_SOURCES CONFIGURE_DEPENDS runtime/web/*.cpp ${web}/*.cpp)
add_executable(show
  ${BRIMSEL_PROGRAM_SOURCES} ${BRIMSEL_TIMELINE_SOURCES} ${BRIMSEL_WEB_SOURCES}
  host/Effect.cpp host/Entry.cpp host/EffectParams.cpp host/EffectPictures.cpp
  runtime/platform/BoundedFile.cpp runtime/Runtime.cpp runtime/Console.cpp runtime/Font.cpp
  runtime/FontAtlas.cpp runtime/FrameBuffer.cpp runtime/HostEffectParams.cpp
  runtime/Resources.cpp runtime/textures/Textures.cpp runtime/show/LoadingScreen.cpp
  runtime/edit/Seek.cpp)
target_include_directories(show PRIVATE host geometry . effects runtime runtime/platform
  runtime/timeline runtime/textures runtime/show runtime/edit runtime/audio runtime/video
  runtime/web ${web})
# stb_image alone: /usr/include itself would put the system's headers before Emscripten's.
target_include_directories(show SYSTEM PRIVATE /usr/include/stb)
target_compile_options(show PRIVATE ${BRIMSEL_WARNINGS})
target_link_libraries(show PRIVATE brimsel_glcompat)

# The page's data, packed by Emscripten's file packager into show.data: the script, the
# pictures and the console font, under /data.
set(BRIMSEL_WEB_DATA ${CMAKE_BINARY_DIR}/data)
file(MAKE_DIRECTORY ${BRIMSEL_WEB_DATA}/fonts ${BRIMSEL_WEB_DATA}/textures)
file(GLOB BRIMSEL_WEB_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/textures/*.jpg)
set(BRIMSEL_WEB_DATA_FILES ${CMAKE_SOURCE_DIR}/brimsel.zaplex ${BRIMSEL_WEB_PICTURES}
    ${BRIMSEL_WEB_ASSETS}/fonts/font12.bin ${BRIMSEL_WEB_ASSETS}/fonts/font18.bin)
add_custom_command(OUTPUT ${BRIMSEL_WEB_DATA}/brimsel.zaplex
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/brimsel.zaplex ${BRIMSEL_WEB_DATA}/
  COMMAND ${CMAKE_COMMAND} -E copy ${BRIMSEL_WEB_PICTURES} ${BRIMSEL_WEB_DATA}/textures/
  COMMAND ${CMAKE_COMMAND} -E copy ${BRIMSEL_WEB_ASSETS}/fonts/font12.bin
          ${BRIMSEL_WEB_ASSETS}/fonts/font18.bin ${BRIMSEL_WEB_DATA}/fonts/
  DEPENDS ${BRIMSEL_WEB_DATA_FILES})
add_custom_target(brimsel_web_data DEPENDS ${BRIMSEL_WEB_DATA}/brimsel.zaplex)
add_dependencies(show brimsel_web_data)

set(BRIMSEL_SITE ${CMAKE_BINARY_DIR}/site)
set_target_properties(show PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${BRIMSEL_SITE})
target_link_options(show PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728 -sENVIRONMENT=web -sEXIT_RUNTIME=0
  --preload-file ${BRIMSEL_WEB_DATA}@/data)
set_property(TARGET show APPEND PROPERTY LINK_DEPENDS ${BRIMSEL_WEB_DATA_FILES})

# The page and the music beside the program.
add_custom_command(TARGET show POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${web}/page/index.html ${web}/page/page.js ${BRIMSEL_SITE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${BRIMSEL_WEB_ASSETS}/music.ogg ${BRIMSEL_SITE}/)
