# The browser build (emcmake cmake ... in build-web/, started by `make web`): the same game
# libraries compiled to WebAssembly (twice: see zx_web_libraries), and two programs of them.
#   zolbarix-page.js/.wasm   the page's program: the web backend (WebBackend.cpp) on the HTML5
#                            canvas, Web Audio and a folder in IndexedDB; its loop sleeps with
#                            ASYNCIFY, so the game's blocking loop and error box run unchanged
#   zolbarix.js/.wasm        the node flavour: headless replays (--verify, --play --headless)
#                            on the real files of the working directory
# Nothing here is fetched: no emscripten port (SDL2, zlib, libpng) is used. The archive comes
# from the native build's mkwad (ZOLBARIX_WEB_WAD).
include(${CMAKE_CURRENT_LIST_DIR}/Sources.cmake)

# Headers of Linux that emscripten lacks (src/platform/webcompat/).
include_directories(SYSTEM ${ZX_SOURCE_ROOT}/src/platform/webcompat)
add_link_options(-sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)
set_property(SOURCE ${ZX_SOURCE_ROOT}/src/shell/Options.cpp ${ZX_SOURCE_ROOT}/src/formats/ReplayFile.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             ZOLBARIX_VERSION="${PROJECT_VERSION}")
# libpng is not there: the screenshots' PNG files are written by PngStored.cpp instead.
list(REMOVE_ITEM ZX_PLATFORM_SOURCES ${ZX_SOURCE_ROOT}/src/platform/Png.cpp)
set_property(SOURCE ${ZX_SOURCE_ROOT}/src/platform/Png.cpp APPEND PROPERTY COMPILE_DEFINITIONS ZOLBARIX_NO_LIBPNG)

# The game's libraries, compiled once for each program, as its way of raising errors needs
# (zx_game${SUFFIX}, ...; the options FLAGS given to their compiling and to the program's link):
#   the page's program: exceptions of emscripten's own, through the script (-fexceptions), the
#     only kind its ASYNCIFY can unwind and rewind through;
#   the node flavour: WebAssembly's own exceptions (-fwasm-exceptions), which cost nothing until
#     one is thrown (with the other kind every call that may throw goes out to the script and
#     back), its code optimised across the files (-flto) and its pixel loops in SIMD
#     (-msimd128), as the native build's are in SSE2. Integer loops only: no floating-point
#     operation of the rules is fused or reordered by it (-ffp-contract=off holds here too).
function(zx_web_libraries SUFFIX)
  set(flags ${ARGN})
  add_library(zx_platform${SUFFIX} STATIC ${ZX_PLATFORM_SOURCES} ${ZX_SOURCE_ROOT}/src/platform/Png.cpp
                                          ${ZX_SOURCE_ROOT}/src/platform/PngStored.cpp
                                          ${ZX_SOURCE_ROOT}/src/platform/WebPosix.cpp)
  target_include_directories(zx_platform${SUFFIX} PUBLIC ${ZX_SOURCE_ROOT}/src)
  add_library(zx_offscreen${SUFFIX} STATIC ${ZX_OFFSCREEN_SOURCES})
  target_link_libraries(zx_offscreen${SUFFIX} PUBLIC zx_platform${SUFFIX})
  add_library(zx_strings${SUFFIX} STATIC ${ZX_STRINGS_SOURCES})
  target_include_directories(zx_strings${SUFFIX} PUBLIC ${ZX_SOURCE_ROOT}/src)
  add_library(zx_game${SUFFIX} STATIC ${ZX_GAME_SOURCES})
  target_link_libraries(zx_game${SUFFIX} PUBLIC zx_platform${SUFFIX} zx_strings${SUFFIX})
  add_library(zx_levelcheck${SUFFIX} STATIC ${ZX_LEVELCHECK_SOURCES})
  target_include_directories(zx_levelcheck${SUFFIX} PUBLIC ${ZX_SOURCE_ROOT}/src)
  target_link_libraries(zx_levelcheck${SUFFIX} PUBLIC zx_strings${SUFFIX})
  add_library(zx_editor${SUFFIX} STATIC ${ZX_EDITOR_SOURCES})
  target_link_libraries(zx_editor${SUFFIX} PUBLIC zx_game${SUFFIX} zx_levelcheck${SUFFIX})
  foreach(part platform offscreen strings game levelcheck editor)
    target_compile_options(zx_${part}${SUFFIX} PUBLIC ${flags})
  endforeach()
  target_link_options(zx_platform${SUFFIX} INTERFACE ${flags})
endfunction()
zx_web_libraries(_page -fexceptions)
zx_web_libraries(_node -fwasm-exceptions -flto -msimd128)
# The node flavour plays replays on the files of its working directory: it has no page's folder
# and reads no preferences (shell/Preferences.cpp).
target_compile_definitions(zx_game_node PUBLIC ZOLBARIX_NODE_FLAVOUR)

# The node flavour: node build-web/zolbarix.js --verify FILE. It reads the working directory's
# files straight through node (NODERAWFS) and loads its wasm without fetch; its window is the
# windowless build's (NoWindow.cpp).
add_executable(zolbarix ${ZX_SOURCE_ROOT}/src/main.cpp ${ZX_NOWINDOW_SOURCES})
target_link_libraries(zolbarix PRIVATE zx_editor_node zx_game_node zx_offscreen_node)
target_link_options(zolbarix PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sWASM_ASYNC_COMPILATION=0)

# The page's program: started by web/page.js, which prepares the folder and calls main.
# main() of src/main.cpp runs under the page's own main (WebMain.cpp), which tells the page how
# the program ended.
add_library(zx_page_main OBJECT ${ZX_SOURCE_ROOT}/src/main.cpp)
target_compile_definitions(zx_page_main PRIVATE main=ZolbarixMain)
target_link_libraries(zx_page_main PRIVATE zx_editor_page zx_game_page zx_offscreen_page)
add_executable(zolbarix-page $<TARGET_OBJECTS:zx_page_main> ${ZX_SOURCE_ROOT}/src/platform/WebBackend.cpp
                             ${ZX_SOURCE_ROOT}/src/platform/WebKeys.cpp ${ZX_SOURCE_ROOT}/src/platform/WebMain.cpp)
target_link_libraries(zolbarix-page PRIVATE zx_editor_page zx_game_page zx_offscreen_page)
target_link_options(zolbarix-page PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=ZolbarixProgram
                    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576
                    -sFORCE_FILESYSTEM=1 -lidbfs.js
                    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']")

# The archive the page's folder takes (scripts/web-site.sh makes build-web/site/ of it, the
# program and the page's own files of web/).
if(ZOLBARIX_WEB_WAD)
  configure_file(${ZOLBARIX_WEB_WAD} ${CMAKE_BINARY_DIR}/ZOLBA_PC.WAD COPYONLY)
endif()
