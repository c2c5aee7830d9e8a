# The source lists of the game's libraries, in one place for the main build and the fuzz build
# (fuzz/CMakeLists.txt), which compiles the same sources again with clang and libFuzzer.
set(ZX_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# The platform layer without a display: surfaces, pictures, timers, input, the application
# loop, the keys the game knows and the player's key map (no SDL: the page has them too), the
# screenshots' PNG writer, the sound clips and their mixer.
set(ZX_PLATFORM_SOURCES)
foreach(name Surface Bitmap PictureCollection Display Timers Input Pad KeyTable InputDevices Application ClientArea TilePresenter ShownTiles
             StagedPresenter Png SoundMixer)
  list(APPEND ZX_PLATFORM_SOURCES ${ZX_SOURCE_ROOT}/src/platform/${name}.cpp)
endforeach()
# The one door for files (base/Files.h) stands under the platform layer, which writes the
# screenshots through it. Its system calls are in one file per system (base/FileSystem.h).
set(ZX_FILES_SOURCES)
foreach(name FilesErrors FilesTemporary FilesWhole FilesBinary FilesText)
  list(APPEND ZX_FILES_SOURCES ${ZX_SOURCE_ROOT}/src/base/${name}.cpp)
endforeach()
if(WIN32)
  list(APPEND ZX_FILES_SOURCES ${ZX_SOURCE_ROOT}/src/base/FileSystemWindows.cpp)
else()
  list(APPEND ZX_FILES_SOURCES ${ZX_SOURCE_ROOT}/src/base/FileSystemPosix.cpp)
endif()
list(APPEND ZX_PLATFORM_SOURCES ${ZX_FILES_SOURCES})
# HTTP for zolbarix --submit (base/HttpClient.h): libcurl on Linux, loaded at the first request;
# no network in the Windows, the browser and the cross-compiled builds, whose answer to every
# request the header itself gives (ZOLBARIX_NO_NETWORK, for every target of the build).
if(WIN32 OR EMSCRIPTEN OR CMAKE_CROSSCOMPILING)
  add_compile_definitions(ZOLBARIX_NO_NETWORK)
else()
  list(APPEND ZX_PLATFORM_SOURCES ${ZX_SOURCE_ROOT}/src/base/HttpClientCurl.cpp)
endif()
# The off-screen platform, a library of its own for the tests, the fuzz targets, the benchmarks,
# the off-screen tools and headless playback.
set(ZX_OFFSCREEN_SOURCES ${ZX_SOURCE_ROOT}/src/platform/Offscreen.cpp)
# The window: SDL2 (the window and its events, its presenters, its input) and SDL's audio; on X11
# the shared-memory presenter, on Windows the system's message box and no X11 at all.
set(ZX_WINDOW_SOURCES)
foreach(name WindowBackend Presenters WindowInput KeyMap WindowAudio)
  list(APPEND ZX_WINDOW_SOURCES ${ZX_SOURCE_ROOT}/src/platform/${name}.cpp)
endforeach()
set(ZX_WINDOW_X11_SOURCES ${ZX_SOURCE_ROOT}/src/platform/X11Present.cpp)
set(ZX_WINDOW_WIN32_SOURCES ${ZX_SOURCE_ROOT}/src/platform/WindowsBox.cpp ${ZX_SOURCE_ROOT}/src/platform/NoX11.cpp)
# What stands in for the window in a build without one: headless playback only.
set(ZX_NOWINDOW_SOURCES ${ZX_SOURCE_ROOT}/src/platform/NoWindow.cpp)
# The game (the window object's files, its field and its screen), the formats it shares, the
# shell around it and the player's own screens.
file(GLOB ZX_GAME_SOURCES CONFIGURE_DEPENDS
  ${ZX_SOURCE_ROOT}/src/game/*.cpp ${ZX_SOURCE_ROOT}/src/game/field/*.cpp
  ${ZX_SOURCE_ROOT}/src/game/screen/*.cpp
  ${ZX_SOURCE_ROOT}/src/formats/*.cpp ${ZX_SOURCE_ROOT}/src/shell/*.cpp ${ZX_SOURCE_ROOT}/src/screens/*.cpp)
# The game's string helpers and the level file's reader stand alone: the level checker uses them
# too.
set(ZX_STRINGS_SOURCES ${ZX_SOURCE_ROOT}/src/formats/Strings.cpp ${ZX_SOURCE_ROOT}/src/formats/LevelFile.cpp)
list(REMOVE_ITEM ZX_GAME_SOURCES ${ZX_STRINGS_SOURCES})
file(GLOB ZX_EDITOR_SOURCES CONFIGURE_DEPENDS ${ZX_SOURCE_ROOT}/src/editor/*.cpp)
set(ZX_LEVELCHECK_SOURCES ${ZX_SOURCE_ROOT}/src/levelcheck/LevelCheck.cpp)
