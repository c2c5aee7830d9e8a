# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need). Used by the Windows build (make windows) and for the
# libraries it builds from source (scripts/setup-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZX_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZX_MINGW}-windres)
set(PKG_CONFIG_EXECUTABLE ${ZX_MINGW}-pkg-config CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${ZX_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries scripts/setup-windows.sh built from source: SDL2 and libpng.
if(ZOLBARIX_WIN_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZOLBARIX_WIN_DEPS}/sdl2 ${ZOLBARIX_WIN_DEPS}/libpng)
endif()
